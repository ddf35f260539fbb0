#include "core/store/RecordMatcher.h"

#include <unicode/uchar.h>

#include "core/platform/TextCodec.h"

namespace orvix {

namespace {

bool IsSpace(char16_t c) {
    return c == u' ' || (c >= u'\t' && c <= u'\r') || c == 0x00A0 || c == 0x3000 ||
           (c >= 0x2000 && c <= 0x200A);
}

bool IsSurrogate(char16_t c) {
    return c >= 0xD800 && c <= 0xDFFF;
}

// Simple case folding of the Basic Multilingual Plane; other characters compare as they are.
void AppendFolded(std::u16string& out, std::u16string_view text) {
    for (char16_t c : text) {
        if (c < 0x80) {
            out.push_back(c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c);
        } else if (IsSurrogate(c)) {
            out.push_back(c);
        } else {
            const UChar32 folded = u_foldCase(c, U_FOLD_CASE_DEFAULT);
            out.push_back(folded <= 0xFFFF ? static_cast<char16_t>(folded) : c);
        }
    }
}

// A word's digits when it is a number once dashes and a leading "+" / "00" are gone; else empty.
std::u16string WordDigits(std::u16string_view word) {
    std::u16string digits = DialledDigits(word);
    for (char16_t c : digits) {
        if (c < u'0' || c > u'9') {
            return {};
        }
    }
    return digits;
}

bool Contains(std::u16string_view text, std::u16string_view part) {
    return text.find(part) != std::u16string_view::npos;
}

}  // namespace

std::u16string DialledDigits(std::u16string_view number) {
    std::u16string digits;
    digits.reserve(number.size());
    for (char16_t c : number) {
        if (c != u' ' && c != u'-') {
            digits.push_back(c);
        }
    }
    if (digits.starts_with(u'+')) {
        digits.erase(0, 1);
    } else if (digits.starts_with(u"00")) {
        digits.erase(0, 2);
    }
    return digits;
}

RecordSearchText MakeRecordSearchText(const CallRecord& record, std::u16string_view startText,
                                      std::u16string_view remark) {
    RecordSearchText text;
    const std::u16string_view number = FieldText(record.number);
    if (!HasLabelNumber(record.callType)) {
        text.digits = DialledDigits(number);
    }
    const std::u16string_view name = FieldText(record.name);
    text.folded.reserve(number.size() + name.size() + startText.size() + remark.size() + 3);
    for (std::u16string_view part : {number, name, remark, startText}) {
        if (!text.folded.empty()) {
            // No word holds a line break, so none matches across two texts.
            text.folded.push_back(u'\n');
        }
        AppendFolded(text.folded, part);
    }
    return text;
}

RecordMatcher::RecordMatcher(std::u16string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && IsSpace(text[i])) {
            ++i;
        }
        size_t end = i;
        while (end < text.size() && !IsSpace(text[end])) {
            ++end;
        }
        if (end > i) {
            const std::u16string_view word = text.substr(i, end - i);
            Word w;
            AppendFolded(w.folded, word);
            w.digits = WordDigits(word);
            words_.push_back(std::move(w));
        }
        i = end;
    }
}

RecordMatcher RecordMatcher::FromUtf8(std::string_view text) {
    return RecordMatcher(Utf8ToUtf16(text));
}

bool RecordMatcher::Matches(const RecordSearchText& text) const {
    for (const Word& word : words_) {
        if (!Contains(text.folded, word.folded) &&
            (word.digits.empty() || !Contains(text.digits, word.digits))) {
            return false;
        }
    }
    return true;
}

bool RecordMatcher::Narrows(const RecordMatcher& wider) const {
    for (const Word& w : wider.words_) {
        bool covered = false;
        for (const Word& v : words_) {
            // Text that holds v holds w; digits that hold v's digits hold w's.
            if (Contains(v.folded, w.folded) &&
                (v.digits.empty() || (!w.digits.empty() && Contains(v.digits, w.digits)))) {
                covered = true;
                break;
            }
        }
        if (!covered) {
            return false;
        }
    }
    return true;
}

}  // namespace orvix
