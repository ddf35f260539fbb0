#pragma once
// The word filter of the record lists' filter box and of `orvix-cli list --grep`: the text typed
// is split into words at white space and a record passes when every word is found in one of its
// texts: the number, the name, the remark or the recording's note, and the start as the caller
// shows it. Case is ignored. A word of digits (dashes allowed) is also looked for in the number's
// digits, where spaces and dashes are dropped and a leading "+" or "00" does not count: "0049301",
// "+4930-1" and "301" all find "+49 30 1234".
// The search text of a record is made once per record and language; matching only scans it, so
// a keystroke over a long list costs a few milliseconds. Pure values; any thread.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/store/CallRecord.h"

namespace orvix {

// What the filter looks at in one record.
struct RecordSearchText {
    std::u16string digits;  // the number without spaces, dashes and a leading "+" / "00"
    std::u16string folded;  // number, name, remark, start: case-folded, one per line
};

// `startText` and `remark` as the caller shows them; a label in the number field of a note is
// searched as text, never as digits.
RecordSearchText MakeRecordSearchText(const CallRecord& record, std::u16string_view startText,
                                      std::u16string_view remark);

// A record's texts as they are, for a match without its search text: matching them is the same
// as matching the search text MakeRecordSearchText would make. The start may come in two parts
// split at a space, as no word holds one.
struct RecordTexts {
    std::u16string_view number;
    std::u16string_view name;
    std::u16string_view remark;
    std::u16string_view startParts[2];
    bool labelNumber = false;  // the number field holds a label, never digits
};

// A dialled number as the filter compares digits: spaces and dashes removed, then one leading
// "+" or "00" dropped.
std::u16string DialledDigits(std::u16string_view number);

class RecordMatcher {
public:
    RecordMatcher() = default;
    explicit RecordMatcher(std::u16string_view text);
    static RecordMatcher FromUtf8(std::string_view text);

    // No words: every record passes.
    bool Empty() const { return words_.empty(); }
    bool Matches(const RecordSearchText& text) const;
    // The same answer without making the search text: for the first word typed over a long list.
    // `texts` needs the number and the name; `fillRest` adds the remark and the start, and is
    // called only when a word is not found in those two.
    bool Matches(RecordTexts& texts, const std::function<void(RecordTexts&)>& fillRest) const;
    // True when whatever this matcher lets pass, `wider` lets pass too, so that a word typed
    // further only needs to look at the rows `wider` left.
    bool Narrows(const RecordMatcher& wider) const;

private:
    struct Word {
        std::u16string folded;
        std::u16string digits;  // empty: the word is no number
    };
    std::vector<Word> words_;
};

}  // namespace orvix
