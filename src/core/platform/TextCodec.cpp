/*
 * Converts text between UTF-8, UTF-16 and Windows code pages, and maps Simplified to Traditional
 * Chinese. The UTF-8/UTF-16 pair is hand-written: Utf8ToUtf16 decodes strictly with
 * DecodeUtf8Sequence and escapes each ill-formed byte as a lone low surrogate, and Utf16ToUtf8
 * turns that surrogate back into the byte. Code-page conversion opens a new ICU converter on each
 * call. The code page is the atomic configured value when it is positive, otherwise the one chosen
 * by the language. ToTraditional builds one shared transliterator on first use and serialises
 * calls to it.
 */
#include "core/platform/TextCodec.h"

#include <unicode/translit.h>
#include <unicode/ucnv.h>
#include <unicode/unistr.h>

#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>

#include "core/platform/Language.h"

namespace orvix {

namespace {

// A byte that is not part of well-formed UTF-8 (0x80..0xFF) travels as the lone surrogate
// U+DC00 + byte, so that a file name in no valid encoding still names the same file afterwards.
constexpr char16_t kEscapedByteBase = 0xDC00;
// Only U+DC80..U+DCFF are escapes, because bytes below 0x80 always decode as ASCII. A lone
// U+DC00..U+DC7F becomes U+FFFD on the way back.
constexpr char16_t kFirstEscapedByte = 0xDC80;
constexpr char16_t kLastEscapedByte = 0xDCFF;
constexpr char32_t kReplacementCharacter = 0xFFFD;

struct Utf8Sequence {
    char32_t codePoint = 0;
    // A length of 0 makes the caller escape only the first byte and retry at the next one, so one
    // bad byte never swallows the valid bytes after it.
    size_t length = 0;  // 0: no well-formed sequence starts here
};

// The well-formed sequences of the Unicode standard only: no overlong forms, no encoded
// surrogates, nothing above U+10FFFF.
Utf8Sequence DecodeUtf8Sequence(std::string_view text) {
    const auto byteAt = [text](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byteAt(0);
    if (lead < 0x80) {
        return {lead, 1};
    }
    size_t length = 0;
    char32_t codePoint = 0;
    unsigned char secondMin = 0x80;
    unsigned char secondMax = 0xBF;
    // 0xC0 and 0xC1 are left out because they could only start overlong two-byte forms of ASCII.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        codePoint = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        codePoint = lead & 0x0Fu;
        // The narrower second-byte range rejects overlong forms after E0 and encoded surrogates
        // after ED. Example: ED A0 80 fails because A0 > 9F, so its bytes become U+DCED U+DCA0
        // U+DC80.
        secondMin = lead == 0xE0 ? 0xA0 : 0x80;
        secondMax = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        codePoint = lead & 0x07u;
        // After F0 the second byte must be at least 0x90, which rules out overlong forms. After F4
        // it must be at most 0x8F, which rules out anything above U+10FFFF. Leads F5..FF fall
        // through to the else branch.
        secondMin = lead == 0xF0 ? 0x90 : 0x80;
        secondMax = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return {};
    }
    // A sequence cut off by the end of the text counts as ill-formed, so its lead byte gets
    // escaped.
    if (text.size() < length) {
        return {};
    }
    for (size_t i = 1; i < length; ++i) {
        const unsigned char b = byteAt(i);
        if (b < (i == 1 ? secondMin : 0x80) || b > (i == 1 ? secondMax : 0xBF)) {
            return {};
        }
        // Each continuation byte adds six bits. Example: E4 B8 AD gives 0x4, then 0x4<<6|0x38 =
        // 0x138, then 0x138<<6|0x2D = 0x4E2D.
        codePoint = (codePoint << 6) | (b & 0x3Fu);
    }
    return {codePoint, length};
}

bool IsHighSurrogate(char16_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool IsLowSurrogate(char16_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

void AppendUtf8(std::string& out, char32_t codePoint) {
    const auto put = [&out](char32_t bits) { out.push_back(static_cast<char>(bits)); };
    if (codePoint < 0x80) {
        put(codePoint);
    } else if (codePoint < 0x800) {
        put(0xC0 | (codePoint >> 6));
        put(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        put(0xE0 | (codePoint >> 12));
        put(0x80 | ((codePoint >> 6) & 0x3F));
        put(0x80 | (codePoint & 0x3F));
    } else {
        put(0xF0 | (codePoint >> 18));
        put(0x80 | ((codePoint >> 12) & 0x3F));
        put(0x80 | ((codePoint >> 6) & 0x3F));
        put(0x80 | (codePoint & 0x3F));
    }
}

}  // namespace

std::u16string Utf8ToUtf16(std::string_view utf8) {
    std::u16string out;
    // The byte count is an upper bound on the result, since each byte yields at most one UTF-16
    // unit and four bytes yield two.
    out.reserve(utf8.size());
    while (!utf8.empty()) {
        const Utf8Sequence sequence = DecodeUtf8Sequence(utf8);
        if (sequence.length == 0) {
            out.push_back(
                static_cast<char16_t>(kEscapedByteBase + static_cast<unsigned char>(utf8.front())));
            utf8.remove_prefix(1);
            continue;
        }
        const char32_t codePoint = sequence.codePoint;
        if (codePoint < 0x10000) {
            out.push_back(static_cast<char16_t>(codePoint));
        } else {
            // Example: U+1F600 gives offset 0xF600, so the high unit is 0xD800+0x3D = 0xD83D and
            // the low unit is 0xDC00+0x200 = 0xDE00.
            const char32_t offset = codePoint - 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (offset >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (offset & 0x3FF)));
        }
        utf8.remove_prefix(sequence.length);
    }
    return out;
}

std::string Utf16ToUtf8(std::u16string_view utf16) {
    std::string out;
    out.reserve(utf16.size());
    for (size_t i = 0; i < utf16.size(); ++i) {
        const char16_t unit = utf16[i];
        // A valid pair is checked first, so a real low surrogate that follows a high one is never
        // mistaken for an escaped byte.
        if (IsHighSurrogate(unit) && i + 1 < utf16.size() && IsLowSurrogate(utf16[i + 1])) {
            const char16_t low = utf16[++i];
            AppendUtf8(out, 0x10000 + ((char32_t{unit} - 0xD800) << 10) + (low - 0xDC00u));
        } else if (unit >= kFirstEscapedByte && unit <= kLastEscapedByte) {
            // Subtracting the base gives back 0x80..0xFF, the original byte.
            out.push_back(static_cast<char>(unit - kEscapedByteBase));
        } else if (IsHighSurrogate(unit) || IsLowSurrogate(unit)) {
            AppendUtf8(out, kReplacementCharacter);
        } else {
            AppendUtf8(out, unit);
        }
    }
    return out;
}

namespace {

// Any page not listed here is tried as "windows-<n>"; for example, 1256 becomes "windows-1256".
std::string IcuConverterName(int codePage) {
    switch (codePage) {
        case 936:
            return "windows-936-2000";
        case 950:
            return "windows-950-2000";
        case 65001:
            return "UTF-8";
        default:
            return "windows-" + std::to_string(codePage);
    }
}

// A value of 0 means unset. It is read without a lock from any thread.
std::atomic<int> gConfiguredAnsiCodePage{0};

struct ConverterCloser {
    void operator()(UConverter* c) const { ucnv_close(c); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

Converter OpenConverter(int codePage) {
    UErrorCode status = U_ZERO_ERROR;
    // If windows-1252 cannot be opened either, the pointer stays null and both callers return
    // their input unchanged.
    Converter conv(ucnv_open(IcuConverterName(codePage).c_str(), &status));
    if (U_FAILURE(status)) {
        // Unknown page: fall back to Latin-1 style single bytes rather than losing the text.
        status = U_ZERO_ERROR;
        conv.reset(ucnv_open("windows-1252", &status));
    }
    return conv;
}

}  // namespace

std::string DecodeCodePage(std::string_view bytes, int codePage) {
    Converter conv = OpenConverter(codePage);
    if (!conv) {
        return std::string(bytes);
    }
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString s(bytes.data(), static_cast<int32_t>(bytes.size()), conv.get(), status);
    std::string out;
    s.toUTF8String(out);
    return out;
}

std::string EncodeCodePage(std::string_view utf8, int codePage) {
    Converter conv = OpenConverter(codePage);
    if (!conv) {
        return std::string(utf8);
    }
    UErrorCode status = U_ZERO_ERROR;
    // ICU calls do nothing when the status they are given already holds a failure. The status is
    // therefore reset, so a failure to set '?' does not stop the conversion.
    ucnv_setSubstChars(conv.get(), "?", 1, &status);
    status = U_ZERO_ERROR;
    icu::UnicodeString s = icu::UnicodeString::fromUTF8(
        icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
    // Preflighting with a null buffer returns the number of bytes needed and reports an overflow.
    // That is why the status is reset before extracting into a string of exactly that size.
    int32_t needed = s.extract(nullptr, 0, conv.get(), status);
    std::string out(static_cast<size_t>(needed), '\0');
    status = U_ZERO_ERROR;
    s.extract(out.data(), needed, conv.get(), status);
    return out;
}

void SetConfiguredAnsiCodePage(int codePage) {
    gConfiguredAnsiCodePage.store(codePage);
}

int AnsiCodePageFor(int language) {
    const int configured = gConfiguredAnsiCodePage.load();
    // A configured page wins whatever the language. Without one, any language not listed gets
    // 1252.
    if (configured > 0) {
        return configured;
    }
    switch (language) {
        case kSimplified:
            return 936;
        case kTraditional:
            return 950;
        case kArabic:
            return 1256;
        default:
            return 1252;
    }
}

int SystemAnsiCodePage() {
    return AnsiCodePageFor(CurrentLanguage());
}

std::string DecodeAnsi(std::string_view bytes) {
    return DecodeCodePage(bytes, SystemAnsiCodePage());
}

std::string EncodeAnsi(std::string_view utf8) {
    return EncodeCodePage(utf8, SystemAnsiCodePage());
}

std::string ToTraditional(std::string_view utf8) {
    // These statics are shared by every caller. If creation fails once, every later call returns
    // its input unchanged.
    static std::once_flag once;
    static std::unique_ptr<icu::Transliterator> hansToHant;
    static std::mutex useMutex;
    std::call_once(once, [] {
        UErrorCode status = U_ZERO_ERROR;
        hansToHant.reset(icu::Transliterator::createInstance("Hans-Hant", UTRANS_FORWARD, status));
        if (U_FAILURE(status)) {
            // Resetting on failure makes a null pointer the only sign of a missing transliterator,
            // which is checked on every call.
            hansToHant.reset();
        }
    });
    if (!hansToHant) {
        return std::string(utf8);
    }
    icu::UnicodeString s = icu::UnicodeString::fromUTF8(
        icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
    {
        std::lock_guard lock(useMutex);  // a Transliterator instance is not thread-safe
        hansToHant->transliterate(s);
    }
    std::string out;
    s.toUTF8String(out);
    return out;
}

}  // namespace orvix
