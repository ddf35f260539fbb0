/*
 * Keeps the one test hook in an atomic pointer; each mark loads it with acquire and calls it only
 * when set.
 */
#include "core/platform/CrashPoint.h"

#include <atomic>

namespace orvix {

namespace {

std::atomic<CrashPointHook> installedHook{nullptr};

}  // namespace

void CrashPoint(const char* step) {
    if (CrashPointHook hook = installedHook.load(std::memory_order_acquire)) {
        hook(step);
    }
}

void SetCrashPointHook(CrashPointHook hook) {
    installedHook.store(hook, std::memory_order_release);
}

}  // namespace orvix
