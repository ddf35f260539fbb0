// orvix-cli list --contacts, run as a program: the card's callers take their names from an
// address book as in the desktop program, and an address book that cannot be used says so.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/CliRun.h"
#include "support/TempDir.h"
#include "support/store/CardLogWriter.h"

namespace orvix {
namespace {

namespace fs = std::filesystem;

// A type-0 card of the four calls in kCalls; only the third has a name stored on the card, so the
// others can get a name only from an address book.
class ContactsCliTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::vector<std::vector<uint8_t>> records;
        for (const auto& [number, name] : kCalls) {
            test::CardEntry e;
            e.number = number;
            e.name = name;
            // Every record has the same path; these tests look only at names.
            e.path = "x";
            records.push_back(test::Type0Record(e));
        }
        dir.Write("card/CallLog.dat", test::Concat(records));
    }

    // Prepends list, the card and --json, so a test passes only the contact options and reads the
    // result through Names.
    test::CliResult Run(std::vector<std::string> args) {
        args.insert(args.begin(), {"list", card().string(), "--json"});
        return test::RunCli(args, dir.Path() / "home");
    }

    // The name of each listed record in card order; parse throws on output that is not JSON, which
    // fails the test.
    static std::vector<std::string> Names(const std::string& json) {
        std::vector<std::string> names;
        const nlohmann::json parsed = nlohmann::json::parse(json);
        for (const auto& record : parsed["records"]) {
            names.push_back(record["name"]);
        }
        return names;
    }

    fs::path card() const { return dir.Path() / "card"; }

    // The order here is the order of the card's records and so of the names Names returns.
    static constexpr std::pair<const char*, const char*> kCalls[] = {
        {"00861012345678", ""}, {"1839", ""}, {"0123456789", "Known"}, {"555666", ""}};
    test::TempDir dir;
};

TEST_F(ContactsCliTest, CallersTakeTheNamesOfMatchingContacts) {
    // Plus matches 00861012345678 through +86 10 12345678 even though TEL:x and TEL:y come first,
    // Desk matches 1839, and Other does not replace Known, the name the card already holds; 555666
    // matches nobody. No country code is set in this test.
    const fs::path book =
        dir.Write("book.vcf",
                  "BEGIN:VCARD\nFN:Plus\nTEL:x\nTEL:y\nTEL:+86 10 12345678\n"
                  "END:VCARD\nBEGIN:VCARD\nFN:Desk\nTEL:01839\nTEL:1839\n"
                  "END:VCARD\nBEGIN:VCARD\nFN:Other\nTEL:0123456789\nEND:VCARD\n");
    const test::CliResult r = Run({"--contacts", book.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Names(r.out), (std::vector<std::string>{"Plus", "Desk", "Known", ""}));
    // Without --contacts only the card's own name is shown.
    EXPECT_EQ(Names(Run({}).out), (std::vector<std::string>{"", "", "Known", ""}));
}

TEST_F(ContactsCliTest, AddressBookThatCannotBeUsedIsAFailure) {
    // A missing file is exit 1 with nothing listed.
    const test::CliResult missing = Run({"--contacts", (dir.Path() / "none.vcf").string()});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.out, "");
    EXPECT_NE(missing.err.find("none.vcf: cannot be read"), std::string::npos) << missing.err;

    // A folder whose files partly fail: the names of the others, and exit status 2.
    dir.Write("books/a.vcf", "BEGIN:VCARD\nFN:Desk\nTEL:1839\nEND:VCARD\n");
    dir.Write("books/b.csv", "Date,Amount\n");
    const test::CliResult partly = Run({"--contacts", (dir.Path() / "books").string()});
    // Partly usable: exit 2, the failing file named on stderr, and Desk from a.vcf still applied.
    EXPECT_EQ(partly.status, 2);
    EXPECT_NE(partly.err.find("b.csv: is not an address book"), std::string::npos) << partly.err;
    EXPECT_EQ(Names(partly.out), (std::vector<std::string>{"", "Desk", "Known", ""}));
}

// With the calling code of the recorder's line, numbers written in other forms match, from the
// option or else from CountryCode in the settings; a code that cannot be used is never silent.
TEST_F(ContactsCliTest, CountryCodeMatchesNumbersWrittenInOtherForms) {
    // Beijing's 010 1234 5678 matches 00861012345678 and Service's 555-666 matches 555666 only
    // with calling code 86; Long never matches 1839 although it ends in those digits.
    const fs::path book = dir.Write("book.vcf",
                                    "BEGIN:VCARD\nFN:Beijing\nTEL:010 1234 5678\nEND:VCARD\n"
                                    "BEGIN:VCARD\nFN:Long\nTEL:13900001839\nEND:VCARD\n"
                                    "BEGIN:VCARD\nFN:Service\nTEL:555-666\nEND:VCARD\n");
    const std::vector<std::string> exact = {"", "", "Known", ""};
    const std::vector<std::string> tolerant = {"Beijing", "", "Known", "Service"};
    // Writes CountryCode into the settings file under the home folder that every run is given.
    auto settings = [&](const std::string& countryCode) {
        dir.Write("home/Config/VeskSet.ini", "[Setting]\nCountryCode=" + countryCode + "\n");
    };

    test::CliResult r = Run({"--contacts", book.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Names(r.out), exact);
    // The option alone turns on the tolerant matching.
    r = Run({"--contacts", book.string(), "--country-code", "86"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Names(r.out), tolerant);

    // With no option the setting applies, +86 counting as 86.
    settings("+86");
    r = Run({"--contacts", book.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Names(r.out), tolerant);
    // An empty option overrides the setting and goes back to exact matching.
    r = Run({"--contacts", book.string(), "--country-code", ""});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Names(r.out), exact);

    // An option that is not a calling code stops the run: exit 1 and nothing listed.
    r = Run({"--contacts", book.string(), "--country-code", "999"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("--country-code: not a country calling code: 999"), std::string::npos)
        << r.err;

    // A setting that cannot be used only warns: exit 2, and the list is still printed with exact
    // matching.
    settings("China");
    r = Run({"--contacts", book.string()});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("numbers are compared exactly"), std::string::npos) << r.err;
    EXPECT_EQ(Names(r.out), exact);
}

}  // namespace
}  // namespace orvix
