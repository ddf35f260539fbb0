#include "core/store/RecordMatcher.h"

#include <gtest/gtest.h>

namespace orvix {
namespace {

struct Fields {
    int32_t callType = kCallIncoming;
    std::u16string number;
    std::u16string name;
    std::u16string remark;
    std::u16string start = u"2026-03-14 09:05:07";
};

RecordSearchText SearchText(const Fields& f) {
    CallRecord r{};
    r.callType = f.callType;
    SetFieldText(r.number, f.number);
    SetFieldText(r.name, f.name);
    return MakeRecordSearchText(r, f.start, f.remark);
}

TEST(RecordMatcherTest, EveryWordMustBeFoundInOneOfTheTexts) {
    const Fields berlin{kCallIncoming, u"+49 30-1234", u"Jörg Weiß", u"Rückruf morgen"};
    struct Case {
        std::u16string filter;
        Fields record;
        bool expected;
    };
    const Case cases[] = {
        {u"", berlin, true},
        {u"  \t ", berlin, true},
        // digits ignore spaces, dashes and a leading + or 00, in the word and in the number
        {u"0049301234", berlin, true},
        {u"+49301234", berlin, true},
        {u"30-12", berlin, true},
        {u"301234", berlin, true},
        {u"49 1234", berlin, true},
        {u"+4930 8", berlin, false},
        {u"0049", {kCallOutgoing, u"0049 30 1", {}, {}}, true},
        {u"+49", {kCallOutgoing, u"0049 30 1", {}, {}}, true},
        // "00" alone leaves no digits: it is looked for as text
        {u"00", berlin, false},
        {u"00", {kCallOutgoing, u"0049 30 1", {}, {}}, true},
        // case is ignored, beyond ASCII too
        {u"jörg", berlin, true},
        {u"JÖRG weiß", berlin, true},
        {u"rückruf", berlin, true},
        {u"weiss", berlin, false},
        // the start as shown
        {u"2026-03-14", berlin, true},
        {u"09:05", berlin, true},
        {u"03-14 jörg", berlin, true},
        // one word never spans two texts
        {u"1234jörg", berlin, false},
        {u"weißrückruf", berlin, false},
        {u"jörg anna", berlin, false},
        // a note's label is text, not digits
        {u"123", {kCallNote, u"Memo 1-23", {}, {}}, false},
        {u"memo", {kCallNote, u"Memo 1-23", {}, {}}, true},
        {u"1-23", {kCallNote, u"Memo 1-23", {}, {}}, true},
        // other scripts
        {u"张", {kCallIncoming, u"138", u"张伟", {}}, true},
        {u"محمد", {kCallIncoming, u"966", u"محمد علي", {}}, true},
        {u"محمد\u3000966", {kCallIncoming, u"966", u"محمد علي", {}}, true},
    };
    for (const Case& c : cases) {
        const RecordMatcher matcher(c.filter);
        EXPECT_EQ(matcher.Matches(SearchText(c.record)), c.expected)
            << FieldUtf8(c.filter) << " in " << FieldUtf8(c.record.number);
        // Read in place, with the start in the two parts a list shows it in: the same answer.
        const size_t space = c.record.start.find(u' ');
        RecordTexts texts;
        texts.number = c.record.number;
        texts.name = c.record.name;
        texts.labelNumber = HasLabelNumber(c.record.callType);
        EXPECT_EQ(matcher.Matches(texts,
                                  [&](RecordTexts& rest) {
                                      rest.remark = c.record.remark;
                                      rest.startParts[0] =
                                          std::u16string_view(c.record.start).substr(0, space + 1);
                                      rest.startParts[1] =
                                          std::u16string_view(c.record.start).substr(space + 1);
                                  }),
                  c.expected)
            << "in place: " << FieldUtf8(c.filter) << " in " << FieldUtf8(c.record.number);
    }
}

TEST(RecordMatcherTest, InPlaceTheRemarkAndStartAreAskedForOnlyWhenNumberAndNameDoNotDecide) {
    struct Case {
        std::u16string filter;
        bool restAsked;
    };
    const Case cases[] = {{u"30", false},
                          {u"jörg 1234", false},
                          {u"rückruf", true},
                          {u"jörg 09:05", true},
                          {u"+49301234", true}};
    for (const Case& c : cases) {
        RecordTexts texts;
        texts.number = u"+49 30-1234";
        texts.name = u"Jörg Weiß";
        int asked = 0;
        RecordMatcher(c.filter).Matches(texts, [&](RecordTexts&) { ++asked; });
        EXPECT_EQ(asked, c.restAsked ? 1 : 0) << FieldUtf8(c.filter);
    }
}

TEST(RecordMatcherTest, Utf8TextGivesTheSameWords) {
    const RecordSearchText text = SearchText({kCallIncoming, u"0301234", u"Jörg", {}});
    EXPECT_TRUE(RecordMatcher::FromUtf8("JÖRG 030-1234").Matches(text));
    EXPECT_FALSE(RecordMatcher::FromUtf8("Jörgen").Matches(text));
    EXPECT_TRUE(RecordMatcher::FromUtf8(" \n").Empty());
}

TEST(RecordMatcherTest, DialledDigitsDropsSeparatorsAndOnePrefix) {
    EXPECT_EQ(DialledDigits(u"+49 30-1"), u"49301");
    EXPECT_EQ(DialledDigits(u"00 49 30"), u"4930");
    EXPECT_EQ(DialledDigits(u"0030"), u"30");
    EXPECT_EQ(DialledDigits(u"000"), u"0");
    EXPECT_EQ(DialledDigits(u"++1"), u"+1");
    EXPECT_EQ(DialledDigits(u""), u"");
}

// Narrows lets the list look only at the rows it shows already: it must never claim a narrowing
// that would keep a row away which the new words let pass.
TEST(RecordMatcherTest, NarrowsOnlyWhenEveryRowItPassesPassedBefore) {
    const Fields records[] = {
        {kCallIncoming, u"+49 30 1234", u"Anna", {}},
        {kCallIncoming, u"0049 30 555", u"Ben", u"call 004"},
        {kCallOutgoing, u"030 777", u"Anna Berg", {}},
        {kCallMissed, u"4", u"", {}},
        {kCallNote, u"Memo 0", u"", {}},
    };
    struct Case {
        std::u16string wider;
        std::u16string narrower;
        bool narrows;
    };
    const Case cases[] = {
        {u"", u"a", true},
        {u"a", u"an", true},
        {u"an", u"an b", true},
        {u"an b", u"b", false},
        {u"030", u"0301", true},
        {u"0", u"00", true},
        // "004" finds "+4…" through its digits, which "00" as text does not
        {u"00", u"004", false},
        // "0049" may be found as text in a remark whose record has no 49 in its number
        {u"+49", u"0049", false},
        {u"ann", u"an", false},
        {u"anna", u"ANNA", true},
    };
    for (const Case& c : cases) {
        const RecordMatcher wider(c.wider);
        const RecordMatcher narrower(c.narrower);
        EXPECT_EQ(narrower.Narrows(wider), c.narrows)
            << FieldUtf8(c.wider) << " -> " << FieldUtf8(c.narrower);
        if (narrower.Narrows(wider)) {
            for (const Fields& f : records) {
                const RecordSearchText text = SearchText(f);
                EXPECT_TRUE(!narrower.Matches(text) || wider.Matches(text))
                    << FieldUtf8(c.wider) << " -> " << FieldUtf8(c.narrower) << " at "
                    << FieldUtf8(f.number);
            }
        }
    }
}

}  // namespace
}  // namespace orvix
