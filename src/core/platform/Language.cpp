/*
 * One atomic int holds the current language, read and set from any thread.
 */
#include "core/platform/Language.h"

#include <atomic>

namespace orvix {

namespace {

std::atomic<int> gLanguage{kEnglish};

}  // namespace

int CurrentLanguage() {
    return gLanguage.load();
}

void SetCurrentLanguage(int language) {
    gLanguage.store(language);
}

}  // namespace orvix
