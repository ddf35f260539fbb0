#include "core/store/ContactNameMatch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/store/CardCallLog.h"
#include "support/store/CardLogWriter.h"

namespace orvix {
namespace {

OutlookContact Contact(const std::u16string& name, std::vector<std::u16string> numbers) {
    OutlookContact c{};
    SetFieldText(c.name, name);
    for (size_t i = 0; i < numbers.size() && i < kContactNumberFields; ++i) {
        SetFieldText(c.numbers[i], numbers[i]);
    }
    return c;
}

std::u16string Match(const std::u16string& number, const ContactList& contacts,
                     const std::u16string& name = u"") {
    CallRecord r{};
    SetFieldText(r.number, number);
    SetFieldText(r.name, name);
    MatchContactName(r, contacts);
    return std::u16string(FieldText(r.name));
}

TEST(ContactNameMatchTest, LongNumbersMatchByTheirLastSixCharacters) {
    const std::u16string international = u"00861012345678";  // 14 digits
    ContactList contacts = {Contact(u"Plus", {u"", u"", u"+86 10 12345678"})};
    EXPECT_EQ(Match(international, contacts), u"Plus");
    contacts = {Contact(u"National", {u"1012345678"})};
    EXPECT_EQ(Match(international, contacts), u"National");
    contacts = {Contact(u"Other", {u"1012345679", u"345678 "})};
    EXPECT_EQ(Match(international, contacts), u"");
    contacts = {Contact(u"Short", {u"45678"})};  // fewer than six characters never match
    EXPECT_EQ(Match(u"1245678", contacts), u"");
}

TEST(ContactNameMatchTest, ShortNumbersMatchExactly) {
    ContactList contacts = {Contact(u"Almost", {u"12345", u" 1234"}),
                            Contact(u"Desk", {u"", u"", u"", u"", u"", u"", u"1234"})};
    EXPECT_EQ(Match(u"1234", contacts), u"Desk");
    EXPECT_EQ(Match(u"123", contacts), u"");
}

TEST(ContactNameMatchTest, LaterContactsWinAsTheRuleSays) {
    // Two first-number matches: the later contact.
    ContactList contacts = {Contact(u"A", {u"0101234567"}), Contact(u"B", {u"9991234567"})};
    EXPECT_EQ(Match(u"5551234567", contacts), u"B");
    // A by its second number, then B by its first: B.
    contacts = {Contact(u"A", {u"x", u"0101234567"}), Contact(u"B", {u"9991234567"})};
    EXPECT_EQ(Match(u"5551234567", contacts), u"B");
    // A by its first number, then B only by its second: numbers 2..7 are not tried once named.
    contacts = {Contact(u"A", {u"0101234567"}), Contact(u"B", {u"x", u"9991234567"})};
    EXPECT_EQ(Match(u"5551234567", contacts), u"A");
    // Short numbers: a later match overwrites.
    contacts = {Contact(u"A", {u"x", u"777"}), Contact(u"B", {u"777"})};
    EXPECT_EQ(Match(u"777", contacts), u"B");
}

TEST(ContactNameMatchTest, KeepsAGivenNameAndCutsLongNames) {
    ContactList contacts = {Contact(std::u16string(150, u'L'), {u"1234"})};
    EXPECT_EQ(Match(u"1234", contacts, u"Known"), u"Known");
    EXPECT_EQ(Match(u"1234", contacts), std::u16string(63, u'L'));
    EXPECT_EQ(Match(u"", contacts), u"");
}

TEST(ContactNameMatchTest, UnterminatedContactFieldsStayInside) {
    OutlookContact c{};
    std::fill(std::begin(c.name), std::end(c.name), u'N');
    for (auto& field : c.numbers) {
        std::fill(std::begin(field), std::end(field), u'5');
    }
    ContactList contacts = {c};
    EXPECT_EQ(Match(u"555555555", contacts), std::u16string(63, u'N'));
}

TEST(ContactNameMatchTest, CardParsersMatchOnlyRecordsWithoutName) {
    ContactList contacts = {Contact(u"Alice", {u"0123456789"})};
    test::CardEntry e;
    e.path = "x";
    CallRecord r{};
    ASSERT_EQ(ParseType0Record(test::Type0Record(e), &r, 'G', &contacts), 1);
    EXPECT_EQ(FieldText(r.name), u"Alice");
    e.name = "Bob";
    CallRecord named{};
    ASSERT_EQ(ParseType0Record(test::Type0Record(e), &named, 'G', &contacts), 1);
    EXPECT_EQ(FieldText(named.name), u"Bob");
    CallRecord type1{};
    ASSERT_EQ(ParseType1Record(test::Type1Record(e), &type1, 'G', &contacts), 1);
    EXPECT_EQ(FieldText(type1.name), u"Alice");
}

}  // namespace
}  // namespace orvix
