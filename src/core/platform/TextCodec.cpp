#include "core/platform/TextCodec.h"

#include <unicode/translit.h>
#include <unicode/ucnv.h>
#include <unicode/unistr.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "core/platform/Language.h"

namespace orvix {

std::u16string Utf8ToUtf16(std::string_view utf8) {
    icu::UnicodeString s = icu::UnicodeString::fromUTF8(
        icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
    return std::u16string(s.getBuffer(), static_cast<size_t>(s.length()));
}

std::string Utf16ToUtf8(std::u16string_view utf16) {
    icu::UnicodeString s(false, utf16.data(), static_cast<int32_t>(utf16.size()));
    std::string out;
    s.toUTF8String(out);
    return out;
}

namespace {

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

std::atomic<int> gConfiguredAnsiCodePage{0};

struct ConverterCloser {
    void operator()(UConverter* c) const { ucnv_close(c); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

Converter OpenConverter(int codePage) {
    UErrorCode status = U_ZERO_ERROR;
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
    ucnv_setSubstChars(conv.get(), "?", 1, &status);
    status = U_ZERO_ERROR;
    icu::UnicodeString s = icu::UnicodeString::fromUTF8(
        icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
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
    static std::once_flag once;
    static std::unique_ptr<icu::Transliterator> hansToHant;
    static std::mutex useMutex;
    std::call_once(once, [] {
        UErrorCode status = U_ZERO_ERROR;
        hansToHant.reset(icu::Transliterator::createInstance("Hans-Hant", UTRANS_FORWARD, status));
        if (U_FAILURE(status)) {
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
