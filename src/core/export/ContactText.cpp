/*
 * Turns address book bytes into UTF-16 and fits that text into the record's fixed fields.
 * DecodeContactText takes a direct path for valid UTF-8 under an empty or UTF-8 charset through
 * Utf8ToUtf16. Any other input goes through an ICU converter for the named charset, or UTF-8 when
 * ICU does not know the name, and NUL characters are removed afterwards. TrimContactText and
 * StoreContactText then prepare a value for a field: trimmed, cut to N - 1 units without splitting
 * a surrogate pair, and zero-padded.
 */
#include "core/export/ContactText.h"

#include <unicode/ucnv.h>

#include <memory>
#include <string>

#include "core/platform/TextCodec.h"

namespace orvix {

namespace {

struct ConverterCloser {
    void operator()(UConverter* c) const { ucnv_close(c); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

// If the fallback UTF-8 converter also fails to open, the result is null, and DecodeBytes then
// turns every byte into U+FFFD.
Converter OpenConverter(std::string_view charset) {
    UErrorCode status = U_ZERO_ERROR;
    const std::string name = charset.empty() ? std::string("UTF-8") : std::string(charset);
    Converter conv(ucnv_open(name.c_str(), &status));
    if (U_FAILURE(status) || !conv) {
        status = U_ZERO_ERROR;
        conv.reset(ucnv_open("UTF-8", &status));
    }
    return conv;
}

std::u16string DecodeBytes(std::string_view bytes, std::string_view charset);

bool IsHighSurrogate(char16_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}

}  // namespace

std::u16string DecodeContactText(std::string_view bytes, std::string_view charset) {
    return WithoutNul(DecodeBytes(bytes, charset));
}

std::u16string WithoutNul(std::u16string text) {
    std::erase(text, u'\0');
    return text;
}

namespace {

std::u16string DecodeBytes(std::string_view bytes, std::string_view charset) {
    if (bytes.empty()) {
        return {};
    }
    // The charset name is compared as ICU compares converter names. Bytes that are not valid UTF-8
    // under a UTF-8 label still reach ICU's UTF-8 converter, which substitutes U+FFFD.
    if ((charset.empty() || ucnv_compareNames(std::string(charset).c_str(), "UTF-8") == 0) &&
        IsValidUtf8(bytes)) {
        return Utf8ToUtf16(bytes);
    }
    Converter conv = OpenConverter(charset);
    if (!conv) {
        return std::u16string(bytes.size(), u'\uFFFD');
    }
    // A byte never gives more than two UTF-16 units in any character set ICU knows.
    std::u16string out(bytes.size() * 2 + 1, u'\0');
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length = ucnv_toUChars(conv.get(), reinterpret_cast<UChar*>(out.data()),
                                         static_cast<int32_t>(out.size()), bytes.data(),
                                         static_cast<int32_t>(bytes.size()), &status);
    // On a failure the whole text becomes one U+FFFD per input byte, never a partial result.
    if (U_FAILURE(status)) {
        return std::u16string(bytes.size(), u'\uFFFD');
    }
    // length excludes the terminator, so the resize drops the unused tail.
    out.resize(static_cast<size_t>(length));
    return out;
}

}  // namespace

bool IsValidUtf8(std::string_view bytes) {
    size_t i = 0;
    while (i < bytes.size()) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        size_t extra = 0;
        char32_t min = 0;
        if (c < 0x80) {
            ++i;
            continue;
        }
        // Lead bytes C0, C1, F5..FF and stray continuation bytes 80..BF fall to the final else and
        // are rejected.
        if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
            min = 0x80;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            min = 0x800;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            min = 0x10000;
        } else {
            return false;
        }
        // The lead byte needs `extra` bytes after it; E2 as the next-to-last byte leaves 2 <= 2
        // and fails.
        if (bytes.size() - i <= extra) {
            return false;
        }
        // The mask keeps the lead byte's payload bits: 0x1F, 0x0F or 0x07. E2 82 AC gives 0x02,
        // then 0x82, then 0x20AC.
        char32_t cp = c & (0x3F >> extra);
        for (size_t k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(bytes[i + k]);
            if ((next & 0xC0) != 0x80) {
                return false;
            }
            cp = (cp << 6) | (next & 0x3F);
        }
        // Rejects overlong forms (E0 80 80 gives 0 < 0x800), values past U+10FFFF and UTF-16
        // surrogates.
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            return false;
        }
        i += extra + 1;
    }
    return true;
}

std::u16string_view TrimContactText(std::u16string_view text) {
    constexpr std::u16string_view kSpace = u" \t\r\n";
    const size_t first = text.find_first_not_of(kSpace);
    if (first == std::u16string_view::npos) {
        return {};
    }
    const size_t last = text.find_last_not_of(kSpace);
    // The view points into the caller's text, which must outlive it.
    return text.substr(first, last - first + 1);
}

void StoreContactText(char16_t* field, size_t n, std::u16string_view text) {
    if (n == 0) {
        return;
    }
    size_t count = text.size() < n - 1 ? text.size() : n - 1;
    // This happens only when the text was cut. With n = 4 and "ab" plus a pair, count 3 ends on
    // the high half and drops to 2.
    if (count < text.size() && count > 0 && IsHighSurrogate(text[count - 1])) {
        --count;
    }
    for (size_t i = 0; i < n; ++i) {
        field[i] = i < count ? text[i] : u'\0';
    }
}

}  // namespace orvix
