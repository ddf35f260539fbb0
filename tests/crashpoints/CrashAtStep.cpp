// Linked into orvix-cli-crashpoints only: ends the process, as a kill -9 would, at the step
// ORVIX_CRASH_AT names (counting from 1) of whatever command runs. Exit status 86 says it did.
#include <unistd.h>

#include <cstdlib>

#include "core/platform/CrashPoint.h"

namespace {

long crashAt = 0;
long stepsSeen = 0;

void CrashHere(const char* /*step*/) {
    if (++stepsSeen == crashAt) {
        ::_exit(86);
    }
}

const bool installed = [] {
    if (const char* at = std::getenv("ORVIX_CRASH_AT")) {
        crashAt = std::strtol(at, nullptr, 10);
        orvix::SetCrashPointHook(CrashHere);
    }
    return true;
}();

}  // namespace
