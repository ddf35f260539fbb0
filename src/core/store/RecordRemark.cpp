/*
 * Turns a record's remark into UTF-8 text. The bytes come either from the record itself, after an
 * "RM:" tag, or from the note of the recording file the record names. Bytes up to the first NUL
 * are decoded as GBK when they look like more than plain letters and digits, else in the ANSI code
 * page of the language. The result is cut to 64 characters.
 */
#include "core/store/RecordRemark.h"

#include <cstring>
#include <string_view>

#include "core/audio/RecordingNotes.h"
#include "core/platform/Language.h"
#include "core/platform/TextCodec.h"

namespace orvix {

namespace {

constexpr size_t kCodePageProbe = 32;
constexpr size_t kMaxRemarkCharacters = 64;
constexpr int kGbkCodePage = 936;

// A letter or digit when the byte value is read as a Unicode character (Latin-1 above 0x7F).
bool IsAlphaNumericValue(unsigned char b) {
    if ((b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z')) {
        return true;
    }
    return b == 0xAA || b == 0xB5 || b == 0xBA || (b >= 0xC0 && b != 0xD7 && b != 0xF7);
}

// Only the first 32 bytes are probed; any byte that is neither a space nor a letter or digit
// (punctuation included, so "Hi!") selects GBK.
bool LooksLikeGbk(std::string_view text) {
    for (size_t i = 0; i < text.size() && i < kCodePageProbe; ++i) {
        auto b = static_cast<unsigned char>(text[i]);
        if (b != ' ' && !IsAlphaNumericValue(b)) {
            return true;
        }
    }
    return false;
}

// The count is in UTF-16 units; text of at most `count` units is returned unchanged.
std::string CutToCharacters(const std::string& utf8, size_t count) {
    std::u16string wide = Utf8ToUtf16(utf8);
    if (wide.size() <= count) {
        return utf8;
    }
    return Utf16ToUtf8(std::u16string_view(wide).substr(0, count));
}

}  // namespace

std::string DecodeRemarkBytes(std::span<const char> bytes, int language) {
    size_t n = 0;
    // The text ends at the first NUL or at the end of the span, whichever comes first.
    while (n < bytes.size() && bytes[n] != 0) {
        ++n;
    }
    std::string_view text(bytes.data(), n);
    std::string utf8;
    if (LooksLikeGbk(text)) {
        utf8 = DecodeCodePage(text, kGbkCodePage);
        if (language == kTraditional) {
            utf8 = ToTraditional(utf8);
        }
    } else {
        utf8 = DecodeCodePage(text, AnsiCodePageFor(language));
    }
    return CutToCharacters(utf8, kMaxRemarkCharacters);
}

std::optional<std::string> ReadRemark(const CallRecord& record, const PathResolver& resolve) {
    // The buffer is zeroed so that bytes past what is copied or read count as NUL and end the
    // text.
    char buffer[kRemarkBufferSize] = {};
    // A record whose bytes from offset 5 read "RM:" holds its remark itself: 32 bytes from offset
    // 8.
    if (std::memcmp(record.rawRecord + 5, "RM:", 3) == 0) {
        std::memcpy(buffer, record.rawRecord + 8, 32);
    } else {
        auto native = resolve(FieldUtf8(record.filePath));
        // When the file path cannot be resolved or the note cannot be read, the result is nullopt,
        // unlike an empty remark.
        if (!native || !ReadRecordingNote(*native, buffer, sizeof buffer)) {
            return std::nullopt;
        }
    }
    return DecodeRemarkBytes(buffer, CurrentLanguage());
}

}  // namespace orvix
