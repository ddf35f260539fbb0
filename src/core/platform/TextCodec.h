#pragma once
// Text conversions: UTF-8 <-> UTF-16, Windows code pages (936 GBK, 950 Big5, 1252, 1256, ...) via
// ICU, and the Simplified -> Traditional Chinese mapping. Thread-safe.
#include <string>
#include <string_view>

namespace orvix {

// A byte b that is not part of well-formed UTF-8 becomes the lone surrogate U+DC00 + b, and such a
// lone U+DC80..U+DCFF becomes the byte again, so any file name comes back byte for byte. Any other
// lone surrogate becomes U+FFFD.
std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);

// Bytes in `codePage` -> UTF-8. Unmappable bytes become U+FFFD.
std::string DecodeCodePage(std::string_view bytes, int codePage);
// UTF-8 -> bytes in `codePage`. Unmappable characters become '?'.
std::string EncodeCodePage(std::string_view utf8, int codePage);

// The code page the user configured (the program's `CodePage` setting), which wins over the
// language's; 0 or less: none (the start value). The front end hands it down at start-up.
void SetConfiguredAnsiCodePage(int codePage);
// The "system ANSI code page" of `language`: the configured one when set, else by the language
// (0 -> 936, 1 -> 950, 2 -> 1252, 3 -> 1256).
int AnsiCodePageFor(int language);
// The same for CurrentLanguage().
int SystemAnsiCodePage();
std::string DecodeAnsi(std::string_view bytes);
std::string EncodeAnsi(std::string_view utf8);

// Simplified Chinese characters -> Traditional ones; other text is unchanged.
std::string ToTraditional(std::string_view utf8);

}  // namespace orvix
