/*
 * Tests where contact lists come from. ContactLibrary uses a contact plug-in found in the folder
 * it is given when that plug-in can serve, and otherwise its own provider, which reads a named
 * address book file or folder. Fetch always empties the list first, then fills it and reports the
 * count, whether the source could be read and whether the plug-in supplied it. A source of more
 * than 100 000 contacts is refused whole, leaving the list empty.
 */
#include "core/export/ContactLibrary.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/store/CallRecord.h"
#include "support/TempDir.h"

namespace orvix {
namespace {

const std::filesystem::path kPlugins = ORVIX_TEST_PLUGIN_DIR;

std::vector<std::u16string> NamesListed(const ContactList& contacts) {
    std::vector<std::u16string> names;
    for (const OutlookContact& c : contacts) {
        names.emplace_back(FieldText(c.name));
    }
    return names;
}

// A contact placed in the list before each fetch, so that its absence afterwards proves the list
// was emptied.
OutlookContact Stale() {
    OutlookContact c{};
    SetFieldText(c.name, u"Stale");
    SetFieldText(c.numbers[0], u"0700");
    return c;
}

TEST(ContactLibraryTest, OwnProviderReadsTheNamedAddressBookIntoAnEmptiedList) {
    test::TempDir dir;
    const auto book = dir.Write("book.vcf",
                                "BEGIN:VCARD\nFN:Ann\nTEL:0701\nEND:VCARD\n"
                                "BEGIN:VCARD\nFN:Bea\nTEL:0702\nEND:VCARD\n");
    ContactLibrary library(dir.Path());  // no plug-in there
    EXPECT_FALSE(library.UsesPlugin());
    ContactList contacts{Stale()};
    ContactFetch fetch = library.Fetch(book.string(), contacts);
    EXPECT_FALSE(fetch.sourceUnreadable);
    EXPECT_EQ(fetch.count, 2U);
    EXPECT_EQ(NamesListed(contacts), (std::vector<std::u16string>{u"Ann", u"Bea"}));
    EXPECT_NE(contacts.NameSourceFor(u"0702"), nullptr);
    // Lookup by number finds Bea's 0702 but no longer finds the stale 0700.
    EXPECT_EQ(contacts.NameSourceFor(u"0700"), nullptr);  // the old contacts are gone

    contacts = ContactList{Stale()};
    // Both an empty source and a missing file are unreadable for the own provider, and both still
    // empty the list.
    for (const std::string& source : {std::string(), (dir.Path() / "missing.vcf").string()}) {
        fetch = library.Fetch(source, contacts);
        EXPECT_TRUE(fetch.sourceUnreadable) << source;
        EXPECT_TRUE(contacts.empty()) << source;
    }
}

// Each contact takes a 2176-byte record in the list: an address book of more than 100 000
// contacts is refused whole rather than taking gigabytes, in one file or spread over a folder.
TEST(ContactLibraryTest, AnAddressBookOfTooManyContactsIsRefusedWhole) {
    const auto cards = [](int count) {
        std::string vcf;
        for (int i = 0; i < count; ++i) {
            vcf += "BEGIN:VCARD\nFN:N" + std::to_string(i) + "\nTEL:" + std::to_string(i) +
                   "\nEND:VCARD\n";
        }
        return vcf;
    };
    test::TempDir dir;
    // One file holds 100 001 contacts. A folder holds two files of 60 000 and 40 001, which
    // together are also one more than the limit.
    const auto tooMany = dir.Write("one/book.vcf", cards(100001));
    dir.Write("two/a.vcf", cards(60000));
    std::string rows = "Name,Mobile Phone\n";
    for (int i = 0; i < 40001; ++i) {
        rows += "M" + std::to_string(i) + "," + std::to_string(i) + "\n";
    }
    dir.Write("two/b.csv", rows);
    // Exactly 100 000 contacts in one file are accepted.
    const auto enough = dir.Write("three/book.vcf", cards(100000));
    ContactLibrary library(dir.Path());
    for (const std::filesystem::path& source : {tooMany, dir.Path() / "two"}) {
        ContactList contacts{Stale()};
        const ContactFetch fetch = library.Fetch(source.string(), contacts);
        EXPECT_TRUE(fetch.sourceUnreadable) << source;
        EXPECT_EQ(fetch.count, 0U) << source;
        EXPECT_TRUE(contacts.empty()) << source;
    }
    ContactList contacts;
    const ContactFetch fetch = library.Fetch(enough.string(), contacts);
    EXPECT_FALSE(fetch.sourceUnreadable);
    EXPECT_EQ(fetch.count, 100000U);
}

TEST(ContactLibraryTest, PluginBesideTheProgramTakesPrecedence) {
    ContactLibrary library(kPlugins / "delivers");
    ASSERT_TRUE(library.UsesPlugin());
    ContactList contacts{Stale()};
    // The plug-in is used even when the source is empty.
    const ContactFetch fetch = library.Fetch("", contacts);
    EXPECT_TRUE(fetch.fromPlugin);
    EXPECT_FALSE(fetch.sourceUnreadable);
    EXPECT_EQ(NamesListed(contacts), (std::vector<std::u16string>{u"Plug One", u"Plug Two"}));
}

TEST(ContactLibraryTest, PluginThatCannotServeLeavesOurOwnProvider) {
    test::TempDir dir;
    dir.Write(kContactPluginName, "not a shared library");
    // The test plug-in folder named nosymbol, and a file with the plug-in's name that is not a
    // shared library, both fall back to the own provider, which then reads the CSV.
    for (const auto& folder : {kPlugins / "nosymbol", dir.Path()}) {
        ContactLibrary library(folder);
        EXPECT_FALSE(library.UsesPlugin()) << folder;
        ContactList contacts;
        const auto book = dir.Write("book.csv", "Name,Home Phone\nAnn,0701\n");
        EXPECT_EQ(library.Fetch(book.string(), contacts).count, 1U) << folder;
    }
}

}  // namespace
}  // namespace orvix
