/*
 * Implements the word filter: the typed text is split at white space into words, each kept
 * case-folded and, when it is a number, also as dialled digits, and a record passes when every
 * word is found in its folded text or its digits. Records are matched on one of two paths: against
 * a RecordSearchText built once by MakeRecordSearchText, or against the raw RecordTexts, folding
 * as it scans and asking for the remark and start only when needed. Both paths share Folded and
 * the digit rules, so they give the same answer. Narrows compares two matchers so that a longer
 * query can search only the rows the shorter one left.
 */
#include "core/store/RecordMatcher.h"

#include <unicode/uchar.h>

#include <array>

#include "core/platform/TextCodec.h"

namespace orvix {

namespace {

// The word breaks: ASCII tab through carriage return, the space, and the few characters beyond
// ASCII listed here; every other unit belongs to a word.
bool IsSpace(char16_t c) {
    return c == u' ' || (c >= u'\t' && c <= u'\r') || c == 0x00A0 || c == 0x3000 ||
           (c >= 0x2000 && c <= 0x200A);
}

// Surrogate halves are never folded on their own; FoldedBeyondAscii returns them unchanged.
bool IsSurrogate(char16_t c) {
    return c >= 0xD800 && c <= 0xDFFF;
}

char16_t FoldedBeyondAscii(char16_t c) {
    if (IsSurrogate(c)) {
        return c;
    }
    // A fold that would leave the Basic Multilingual Plane keeps the original unit, so folding
    // never changes the length and ContainsFolded can compare text[i + k] with folded[k] position
    // by position.
    const UChar32 folded = u_foldCase(c, U_FOLD_CASE_DEFAULT);
    return folded <= 0xFFFF ? static_cast<char16_t>(folded) : c;
}

// Simple case folding of the Basic Multilingual Plane, one unit for one; other characters
// compare as they are.
inline char16_t Folded(char16_t c) {
    // ASCII is folded without ICU: 'A' (0x41) plus 32 gives 'a' (0x61).
    if (c < 0x80) {
        return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c;
    }
    return FoldedBeyondAscii(c);
}

void AppendFolded(std::u16string& out, std::u16string_view text) {
    for (char16_t c : text) {
        out.push_back(Folded(c));
    }
}

// Whether `text`, folded, holds `folded`; folds as it goes, so nothing is allocated.
bool ContainsFolded(std::u16string_view text, std::u16string_view folded) {
    if (folded.size() > text.size()) {
        return false;
    }
    // A plain scan that folds each text unit as it is compared: text "ANNA" and folded "nn" match
    // at i = 1.
    for (size_t i = 0; i + folded.size() <= text.size(); ++i) {
        size_t k = 0;
        while (k < folded.size() && Folded(text[i + k]) == folded[k]) {
            ++k;
        }
        if (k == folded.size()) {
            return true;
        }
    }
    return false;
}

// A word's digits when it is a number once dashes and a leading "+" / "00" are gone; else empty.
std::u16string WordDigits(std::u16string_view word) {
    // "+49-30" gives "4930", which is kept; "a-b" gives "ab", which holds letters, so the word is
    // searched only as text.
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

bool IsNumberSeparator(char16_t c) {
    return c == u' ' || c == u'-';
}

// One leading "+" or "00" dropped.
std::u16string_view WithoutDialPrefix(std::u16string_view digits) {
    // Only one prefix is dropped: "+0049" becomes "0049", and "0049301" becomes "49301".
    if (digits.starts_with(u'+')) {
        digits.remove_prefix(1);
    } else if (digits.starts_with(u"00")) {
        digits.remove_prefix(2);
    }
    return digits;
}

// DialledDigits written into `buffer`, without allocating; a number longer than the buffer is cut
// (a recorder's number field is shorter).
template <size_t N>
std::u16string_view DialledDigitsInto(std::u16string_view number, std::array<char16_t, N>& buffer) {
    // Units beyond N are dropped silently, so only the first N kept units take part in the digit
    // match.
    size_t n = 0;
    for (char16_t c : number) {
        if (!IsNumberSeparator(c) && n < N) {
            buffer[n++] = c;
        }
    }
    // The view points into `buffer` and is valid only while the caller's buffer lives.
    return WithoutDialPrefix(std::u16string_view(buffer.data(), n));
}

}  // namespace

std::u16string DialledDigits(std::u16string_view number) {
    std::u16string digits;
    digits.reserve(number.size());
    for (char16_t c : number) {
        if (!IsNumberSeparator(c)) {
            digits.push_back(c);
        }
    }
    // The prefix length is the size difference: "+4930" has 5 units and "4930" has 4, so 1 unit is
    // erased.
    digits.erase(0, digits.size() - WithoutDialPrefix(digits).size());
    return digits;
}

RecordSearchText MakeRecordSearchText(const CallRecord& record, std::u16string_view startText,
                                      std::u16string_view remark) {
    RecordSearchText text;
    const std::u16string_view number = FieldText(record.number);
    // A label number gets no digits, so a digit word is searched only in its folded text;
    // Matches(RecordTexts&) keeps the same rule through `labelNumber`.
    if (!HasLabelNumber(record.callType)) {
        text.digits = DialledDigits(number);
    }
    const std::u16string_view name = FieldText(record.name);
    // The +3 covers at most three line breaks between the four parts; an empty leading part adds
    // none.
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

// Runs of white space yield no empty words: "  anna 030-12 " gives "anna" (no digits) and "030-12"
// (digits "03012").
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
    // Every word must be found; with no words the loop is skipped and every record passes.
    for (const Word& word : words_) {
        if (!Contains(text.folded, word.folded) &&
            (word.digits.empty() || !Contains(text.digits, word.digits))) {
            return false;
        }
    }
    return true;
}

bool RecordMatcher::Matches(RecordTexts& texts,
                            const std::function<void(RecordTexts&)>& fillRest) const {
    std::array<char16_t, 128> digitBuffer;
    std::u16string_view digits;
    bool digitsMade = false;
    bool restFilled = false;
    for (const Word& word : words_) {
        // The number and the name are always supplied, so they are tried first; fillRest runs at
        // most once, and only for a record that misses some word in both.
        if (ContainsFolded(texts.number, word.folded) || ContainsFolded(texts.name, word.folded)) {
            continue;
        }
        if (!restFilled) {
            fillRest(texts);
            restFilled = true;
        }
        if (ContainsFolded(texts.remark, word.folded) ||
            ContainsFolded(texts.startParts[0], word.folded) ||
            ContainsFolded(texts.startParts[1], word.folded)) {
            continue;
        }
        if (word.digits.empty() || texts.labelNumber) {
            return false;
        }
        // The digits are made at most once per call and reused for later words.
        if (!digitsMade) {
            digits = DialledDigitsInto(texts.number, digitBuffer);
            digitsMade = true;
        }
        if (!Contains(digits, word.digits)) {
            return false;
        }
    }
    return true;
}

bool RecordMatcher::Narrows(const RecordMatcher& wider) const {
    for (const Word& w : wider.words_) {
        bool covered = false;
        // A v with digits may pass a record by its digits alone, so it covers w only when w's
        // digits lie within v's. A v without digits passes only through its text, and text holding
        // v holds w. For example, "0301" (digits "301") covers "30" (digits "30").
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
