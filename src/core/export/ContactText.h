#pragma once
// Texts of address book files as the contact record holds them: bytes in a named character set
// to UTF-16, and UTF-16 into a fixed field. Any thread.
#include <cstddef>
#include <string>
#include <string_view>

namespace orvix {

// `bytes` in `charset` ("UTF-8", "ISO-8859-1", "windows-1252", "GBK", "Big5", ...; empty or
// unknown: UTF-8). Bytes that do not decode become U+FFFD; NUL characters are left out.
std::u16string DecodeContactText(std::string_view bytes, std::string_view charset = {});

// `text` without NUL characters: a stray NUL in a file would end the field early.
std::u16string WithoutNul(std::u16string text);

// Whether `bytes` is well-formed UTF-8 throughout.
bool IsValidUtf8(std::string_view bytes);

// `text` without leading and trailing spaces, tabs and line breaks.
std::u16string_view TrimContactText(std::u16string_view text);

// Stores `text` in `field` of N characters, cut to N - 1 (never inside a surrogate pair),
// 0-terminated, the rest zeroed.
void StoreContactText(char16_t* field, size_t n, std::u16string_view text);
template <size_t N>
void StoreContactText(char16_t (&field)[N], std::u16string_view text) {
    StoreContactText(field, N, text);
}

}  // namespace orvix
