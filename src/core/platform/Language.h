#pragma once
// The program's languages and the process-wide current one. The front end sets it (from its
// settings, or when the user picks another); texts and the ANSI code page follow it. Any thread.

namespace orvix {

enum Language : int { kSimplified = 0, kTraditional = 1, kEnglish = 2, kArabic = 3 };

// The current language, kEnglish until set. Out-of-range values are kept as they are.
int CurrentLanguage();
void SetCurrentLanguage(int language);

}  // namespace orvix
