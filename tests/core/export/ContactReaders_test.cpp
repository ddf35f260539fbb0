#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/export/ContactFiles.h"
#include "core/export/OutlookCsvReader.h"
#include "core/export/VCardReader.h"
#include "core/platform/TextCodec.h"
#include "core/store/CallRecord.h"

namespace orvix {
namespace {

using namespace std::string_literals;

struct Expected {
    std::u16string name;
    std::vector<std::u16string> numbers;
};

std::vector<Expected> Simplified(const std::vector<OutlookContact>& contacts) {
    std::vector<Expected> out;
    for (const OutlookContact& c : contacts) {
        Expected e{std::u16string(FieldText(c.name)), {}};
        for (const auto& number : c.numbers) {
            if (number[0] != 0) {
                e.numbers.emplace_back(FieldText(number));
            }
        }
        out.push_back(e);
    }
    return out;
}

void ExpectContacts(const std::vector<OutlookContact>& contacts,
                    const std::vector<Expected>& expected) {
    const std::vector<Expected> got = Simplified(contacts);
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(Utf16ToUtf8(got[i].name), Utf16ToUtf8(expected[i].name)) << "contact " << i;
        EXPECT_EQ(got[i].numbers, expected[i].numbers) << "contact " << i;
    }
}

std::filesystem::path Fixture(const char* name) {
    return std::filesystem::path(ORVIX_TEST_DATA_DIR) / "contacts" / name;
}

struct FixtureCase {
    const char* file;
    std::vector<Expected> contacts;
};

class ContactFixtureTest : public testing::TestWithParam<FixtureCase> {};

TEST_P(ContactFixtureTest, GivesTheContactsWithTheirNumbersInFileOrder) {
    const ContactFilesRead read = ReadContactFiles(Fixture(GetParam().file));
    ASSERT_TRUE(read.sourceRead);
    EXPECT_TRUE(read.problems.empty());
    ExpectContacts(read.contacts, GetParam().contacts);
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, ContactFixtureTest,
    testing::Values(
        // Quoted-printable with a soft line break in three character sets; N without FN; a
        // nested card (AGENT) adds nothing of its own.
        FixtureCase{"v21.vcf",
                    {{u"Jürgen Müller", {u"+49 30 1234567", u"0171 7654321"}},
                     {u"张三", {u"13800138000"}},
                     {u"Dr. John Q. Smith", {u"8001"}}}},
        // Folded lines, escapes, group prefixes; ORG as the only name keeps seven numbers; a
        // card without a number gives no contact.
        FixtureCase{"v30.vcf",
                    {{u"Siobhan O'Brien, Sales", {u"+353 1 555 0123", u"01 555 0456"}},
                     {u"Vesk Support", {u"1", u"2", u"3", u"4", u"5", u"6", u"7"}}}},
        FixtureCase{"v40.vcf", {{u"Zoë Ångström", {u"+1-555-555-0100", u"+44 20 7946 0000"}}}},
        // The four main phone columns first, then the others in file order; a quoted field
        // spanning lines; Company when there is no personal name; a row without a number is left
        // out.
        FixtureCase{"outlook.csv",
                    {{u"Ada Lovelace",
                      {u"020 7000 0001", u"020 7000 0002", u"07700 900001", u"020 7000 0009"}},
                     {u"Vesk Support", {u"0800 123 456"}},
                     {u"Zoë A. Öberg", {u"+46 8 123 456"}}}}));

TEST(OutlookCsvTest, HeaderWithoutContactColumnsIsNoAddressBook) {
    EXPECT_FALSE(ReadOutlookCsv("Date,Amount\n2024-01-01,12\n").hasContactColumns);
    EXPECT_FALSE(ReadOutlookCsv("First Name,E-mail Address\nAda,a@x\n").hasContactColumns);
    // "Phone 1 - Type" holds a word: only the value column counts.
    const CsvContacts other =
        ReadOutlookCsv("Name,Phone 1 - Type,Phone 1 - Value\nBo,Mobile,0701\n");
    ExpectContacts(other.contacts, {{u"Bo", {u"0701"}}});
}

TEST(OutlookCsvTest, TextThatIsNotUtf8IsReadInTheAnsiCodePage) {
    SetConfiguredAnsiCodePage(1252);
    const CsvContacts csv = ReadOutlookCsv("First Name,Mobile Phone\nZo\xEB,0701\n");
    SetConfiguredAnsiCodePage(0);
    ExpectContacts(csv.contacts, {{u"Zoë", {u"0701"}}});
}

TEST(VCardTest, Utf16FileWithBomIsRead) {
    const std::u16string text = u"BEGIN:VCARD\r\nFN:Zoë\r\nTEL:0701\r\nEND:VCARD\r\n";
    std::string bytes = "\xFF\xFE";
    for (char16_t c : text) {
        bytes.push_back(static_cast<char>(c & 0xFF));
        bytes.push_back(static_cast<char>(c >> 8));
    }
    ASSERT_TRUE(LooksLikeVCard(bytes));
    ExpectContacts(ReadVCards(bytes), {{u"Zoë", {u"0701"}}});
}

// A backslash escapes the next character; one that ends a value escapes nothing and stays.
TEST(VCardTest, BackslashEndingAStructuredValueIsKept) {
    struct Case {
        const char* what;
        const char* lines;
        std::u16string name;
    };
    const Case cases[] = {
        {"organisation of one backslash", "ORG:\\\n", u"\\"},
        {"organisation ending in a backslash", "ORG:Vesk\\\n", u"Vesk\\"},
        {"unit ending in a backslash", "ORG:Vesk;Sales\\\n", u"Vesk"},
        {"escaped separator, then a backslash", "ORG:Vesk\\;Sales\\\n", u"Vesk;Sales\\"},
        {"family name ending in a backslash", "N:Doe\\\n", u"Doe\\"},
        {"full name ending in a backslash", "FN:Ann\\\n", u"Ann\\"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string bytes =
            std::string("BEGIN:VCARD\nVERSION:3.0\n") + c.lines + "TEL:0701\nEND:VCARD\n";
        ExpectContacts(ReadVCards(bytes), {{c.name, {u"0701"}}});
    }
}

// Whatever a file holds, every field stays inside its record and ends in a terminator.
void ExpectBounded(const std::vector<OutlookContact>& contacts) {
    for (const OutlookContact& c : contacts) {
        EXPECT_EQ(c.name[std::size(c.name) - 1], 0);
        for (const auto& number : c.numbers) {
            EXPECT_EQ(number[std::size(number) - 1], 0);
        }
    }
}

TEST(ContactReadersTest, HostileInputStaysBounded) {
    const std::string huge(3 << 20, '7');
    const std::string longName = std::string(300, 'x') + "\xF0\x9F\x98\x80";  // U+1F600 at 300
    struct Case {
        const char* what;
        std::string bytes;
        size_t expectedContacts;
    };
    const Case cases[] = {
        {"huge unbroken line", "BEGIN:VCARD\nFN:" + huge + "\nTEL:" + huge + "\nEND:VCARD", 1},
        {"broken quoted-printable", "BEGIN:VCARD\nFN;QUOTED-PRINTABLE:=ZZ=4=\n=\nTEL:1\nEND:VCARD",
         0},
        {"invalid UTF-8", "BEGIN:VCARD\nFN:\xC3\x28\xFF\xE2\x82\nTEL:\x80\x81\nEND:VCARD\n", 1},
        {"no END", "BEGIN:VCARD\nFN:A\nTEL:1\n", 0},
        {"END missing before the next card",
         "BEGIN:VCARD\nFN:A\nTEL:1\nBEGIN:VCARD\nFN:B\nTEL:2\nEND:VCARD", 2},
        // A NUL would end the field early: it is left out, and a name of NULs is no name.
        {"NUL characters", "BEGIN:VCARD\nFN:\0\nTEL:1\0002\nEND:VCARD\n"s, 0},
        {"END without BEGIN", "END:VCARD\nEND:VCARD\nBEGIN:VCARD\nFN:A\nTEL:1\nEND:VCARD", 1},
        {"name cut before a surrogate pair",
         "BEGIN:VCARD\nFN:" + std::string(190, 'x') + "\xF0\x9F\x98\x80\nTEL:1\nEND:VCARD", 1},
        {"long name", "BEGIN:VCARD\nFN:" + longName + "\nTEL:1\nEND:VCARD", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<OutlookContact> contacts = ReadVCards(c.bytes);
        EXPECT_EQ(contacts.size(), c.expectedContacts);
        ExpectBounded(contacts);
    }
    const auto nul = ReadVCards("BEGIN:VCARD\nFN:A\0B\nTEL:1\0002\nEND:VCARD\n"s);
    ExpectContacts(nul, {{u"AB", {u"12"}}});
    // The pair would need the last two places of the field: it is left out whole.
    const auto cut = ReadVCards("BEGIN:VCARD\nFN:" + std::string(190, 'x') +
                                "\xF0\x9F\x98\x80\nTEL:1\nEND:VCARD");
    ASSERT_EQ(cut.size(), 1U);
    EXPECT_EQ(FieldText(cut[0].name), std::u16string(190, u'x'));

    const Case csvCases[] = {
        {"unterminated quote", "First Name,Home Phone\n\"Ada,0701\n" + huge, 0},
        {"huge field", "First Name,Home Phone\n" + huge + "," + huge + "\n", 1},
        {"more fields than the header", "First Name,Home Phone\nAda,1,2,3,4\n", 1},
        {"fewer fields than the header", "First Name,Home Phone\nAda\n", 0},
    };
    for (const Case& c : csvCases) {
        SCOPED_TRACE(c.what);
        const CsvContacts csv = ReadOutlookCsv(c.bytes);
        EXPECT_EQ(csv.contacts.size(), c.expectedContacts);
        ExpectBounded(csv.contacts);
    }
}

}  // namespace
}  // namespace orvix
