#include "core/store/ContactNameMatch.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "core/platform/TextCodec.h"
#include "core/store/CardCallLog.h"
#include "core/store/PhoneNumberKey.h"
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

// Pairs of a contact's number and a call's number as they are written, under the calling code of
// the recorder's line; 0 is the exact comparison used when CountryCode is empty.
TEST(ContactNameMatchTest, CountryCodeMatchesNumbersWrittenInOtherForms) {
    struct Case {
        int country;
        const char16_t* contact;
        const char16_t* call;
        bool matches;
    } cases[] = {
        // China: mobile and Beijing numbers, national and international.
        {86, u"+86 139 1234 5678", u"13912345678", true},
        {86, u"+86 139 1234 5678", u"008613912345678", true},
        {86, u"139-1234-5678", u"+8613912345678", true},
        {86, u"139 1234 5678", u"8613912345678", true},
        {86,
         u"\uff0b\uff18\uff16 \uff11\uff13\uff19 \uff11\uff12\uff13\uff14 \uff15\uff16\uff17\uff18",
         u"13912345678", true},  // full-width, as a Chinese input method writes it
        {86, u"(010) 1234-5678", u"00861012345678", true},
        {86, u"0086 010 12345678", u"01012345678", true},
        {86, u"13912345678", u"13912345679", false},
        {86, u"010 1234 5678", u"02112345678", false},  // same last digits, other city
        {86, u"+44 20 7946 0000", u"00442079460000", true},
        {86, u"020 7946 0000", u"+442079460000", false},  // national means Chinese here
        // China: short numbers stand for themselves only.
        {86, u"10086", u"10086", true},
        {86, u"10086", u"+86 10086", true},
        {86, u"10086", u"13900010086", false},
        {86, u"13900010086", u"10086", false},
        {86, u"110", u"13900000110", false},
        // China: extensions.
        {86, u"010 1234 5678 ext. 88", u"+86 10 1234 5678 x88", true},
        {86, u"010 1234 5678 ext. 88", u"01012345678", false},
        {86, u"88", u"01012345678", false},
        // United Kingdom.
        {44, u"+44 20 7946 0000", u"02079460000", true},
        {44, u"+44 20 7946 0000", u"00442079460000", true},
        {44, u"020-7946-0000", u"+44 (0)20 7946 0000", true},
        {44, u"07700 900123", u"+447700900123", true},
        {44, u"+86 139 1234 5678", u"008613912345678", true},
        {44, u"02079460000", u"02079460001", false},
        {44, u"020 7946 0000 x123", u"02079460000", false},
        {44, u"020 7946 0000 x123", u"020 7946 0000 ext 123", true},
        {44, u"999", u"999", true},
        {44, u"999", u"+44 20 7946 0999", false},
        {44, u"7946 0999", u"020 7946 0999", false},
        // Numbers the dialling rules cannot read compare by their characters.
        {44, u"*86#", u"*86#", true},
        {44, u"*86#", u"86", false},
        // Exact comparison: the last six characters of long numbers, whole short numbers.
        {0, u"+86 139 1234 5678", u"13912345678", false},
        {0, u"01012345678", u"02112345678", true},
        {0, u"110", u"110", true},
        {0, u"110", u"13900000110", false},
    };
    for (const Case& c : cases) {
        ContactList contacts;
        ASSERT_TRUE(contacts.SetCountryCode(c.country));
        contacts.push_back(Contact(u"Name", {u"", c.contact}));
        EXPECT_EQ(Match(c.call, contacts), c.matches ? u"Name" : u"")
            << c.country << ": contact " << Utf16ToUtf8(c.contact) << ", call "
            << Utf16ToUtf8(c.call);
    }
}

// The walk's order rule holds with either comparison: number 1 of a later contact overwrites,
// numbers 2 to 7 name only a record still without a name.
TEST(ContactNameMatchTest, LaterContactsWinWithACountryCodeToo) {
    ContactList contacts;
    ASSERT_TRUE(contacts.SetCountryCode(86));
    contacts.push_back(Contact(u"A", {u"+86 139 1234 5678"}));
    contacts.push_back(Contact(u"B", {u"139-1234-5678"}));
    EXPECT_EQ(Match(u"13912345678", contacts), u"B");
    contacts.clear();
    contacts.push_back(Contact(u"A", {u"+86 139 1234 5678"}));
    contacts.push_back(Contact(u"B", {u"x", u"13912345678"}));
    EXPECT_EQ(Match(u"008613912345678", contacts), u"A");
}

TEST(ContactNameMatchTest, ChangingTheCountryCodeReindexesTheContacts) {
    ContactList contacts = {Contact(u"Mobile", {u"+86 139 1234 5678"}),
                            Contact(u"Service", {u"10086"})};
    EXPECT_EQ(Match(u"13912345678", contacts), u"");
    ASSERT_TRUE(contacts.SetCountryCode(86));
    EXPECT_EQ(Match(u"13912345678", contacts), u"Mobile");
    EXPECT_EQ(Match(u"10086", contacts), u"Service");

    // A code no country has is refused and leaves the exact comparison.
    for (int refused : {999, -1, 800, 1000}) {
        EXPECT_FALSE(contacts.SetCountryCode(refused)) << refused;
        EXPECT_EQ(contacts.CountryCode(), 0) << refused;
        EXPECT_EQ(Match(u"13912345678", contacts), u"") << refused;
    }

    // Emptied and refilled, as a new fetch does: the code stays.
    ASSERT_TRUE(contacts.SetCountryCode(44));
    contacts.clear();
    contacts.push_back(Contact(u"London", {u"+44 20 7946 0000"}));
    EXPECT_EQ(Match(u"02079460000", contacts), u"London");
}

// The plain digit forms are reduced without the full parser; a leading '#' sends the same number
// through the parser, which drops it. Both must give one key for real-looking numbers.
TEST(PhoneNumberKeysTest, ShortcutAgreesWithTheParser) {
    std::mt19937 random(16);
    auto digits = [&](size_t count) {
        std::string d;
        for (size_t i = 0; i < count; ++i) {
            d += static_cast<char>('0' + random() % 10);
        }
        return d;
    };
    struct Country {
        int code;
        std::vector<std::string> leads;  // national significant number starts, and its length
        size_t length;
    } countries[] = {{86, {"139", "186", "150", "10", "21", "755", "571"}, 11},
                     {86, {"10", "21"}, 10},
                     {44, {"20", "7700", "161", "1632", "113"}, 10},
                     {49, {"30", "89", "151", "176"}, 11},
                     {1, {"201", "650", "415"}, 10}};
    for (const Country& country : countries) {
        const std::optional<PhoneNumberKeys> keys = PhoneNumberKeys::ForCallingCode(country.code);
        ASSERT_TRUE(keys.has_value()) << country.code;
        const std::string cc = std::to_string(country.code);
        const std::string trunk = country.code == 1 ? "1" : "0";
        const std::string idd = country.code == 1 ? "011" : "00";
        for (int i = 0; i < 300; ++i) {
            const std::string& lead = country.leads[random() % country.leads.size()];
            const std::string nsn = lead + digits(country.length - lead.size());
            const std::string expected = "+" + cc + nsn;
            for (const std::string& form :
                 {"+" + cc + nsn, idd + cc + nsn, trunk + nsn, idd + cc + trunk + nsn}) {
                const std::u16string number(form.begin(), form.end());
                EXPECT_EQ(keys->KeyOf(number), expected) << form;
                EXPECT_EQ(keys->KeyOf(u"#" + number), expected) << form;
            }
        }
    }
}

}  // namespace
}  // namespace orvix
