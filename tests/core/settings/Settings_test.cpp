/*
 * Tests the settings layer: country codes and language names read from text, language texts looked
 * up by number in the current language's section, integer and string settings kept in the settings
 * file, and the folder picker's path rules. The fixture points ORVIX_HOME at a fresh temporary
 * folder and saves the current language before each test. It restores both afterwards, because the
 * language is process-wide state that later tests read. The plain TEST cases touch no files and
 * need no fixture.
 */
#include "core/settings/Settings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "core/settings/ConfigFolder.h"
#include "support/TempDir.h"

namespace orvix {
namespace {

// Points the config folder at a temporary one for the test and restores the language after it.
class SettingsTest : public ::testing::Test {
protected:
    // ORVIX_HOME is set before anything reads the config folder, so every settings and language
    // path in the test resolves inside home_. The language is captured here so TearDown can put it
    // back after tests that change it.
    void SetUp() override {
        setenv("ORVIX_HOME", home_.Path().c_str(), 1);
        savedLanguage_ = CurrentLanguage();
    }
    void TearDown() override {
        // Unsetting ORVIX_HOME keeps later tests from using this folder, which is removed along
        // with home_.
        unsetenv("ORVIX_HOME");
        SetCurrentLanguage(savedLanguage_);
    }
    void WriteLanguageFile(const std::string& text) { home_.Write("Config/VeskLang.ini", text); }
    void WriteSettingsFile(const std::string& text) { home_.Write("Config/VeskSet.ini", text); }

    test::TempDir home_;
    int savedLanguage_ = kEnglish;
};

// Blank text, whether empty or only spaces, reads as 0, and one leading plus and surrounding
// spaces are allowed. More than three digits, a sign other than one plus, an inner space or
// trailing letters give no value: " +44 " gives 44 but "++44" gives nothing.
TEST(CountryCodeSetting, ReadsOneToThreeDigits) {
    struct Case {
        const char* text;
        std::optional<int> code;
    } cases[] = {{"", 0},      {"  ", 0}, {"86", 86},  {" +44 ", 44}, {"1", 1},     {"0", 0},
                 {"1234", {}}, {"+", {}}, {"86a", {}}, {"-44", {}},   {"++44", {}}, {"4 4", {}}};
    for (const Case& c : cases) {
        EXPECT_EQ(CountryCodeFromText(c.text), c.code) << '"' << c.text << '"';
    }
}

// Only the exact section names and the single digits 0 to 3 map. Anything else falls back to 2,
// the English value, including lower-case "arabic", "4", "-1" and " 3" with its leading space.
TEST(LanguageSetting, MapsNamesAndDigits) {
    struct Case {
        const char* value;
        int language;
    } cases[] = {{"Simplified", 0}, {"0", 0},      {"Traditional", 1}, {"1", 1}, {"English", 2},
                 {"2", 2},          {"Arabic", 3}, {"3", 3},           {"", 2},  {"arabic", 2},
                 {"French", 2},     {"4", 2},      {"-1", 2},          {" 3", 2}};
    for (const auto& c : cases) {
        EXPECT_EQ(LanguageFromSetting(c.value), c.language) << '"' << c.value << '"';
    }
}

// Indexes outside 0..3 fall back to "Simplified", unlike LanguageFromSetting, whose fallback is
// English.
TEST(LanguageSetting, SectionNames) {
    EXPECT_STREQ(LanguageSection(0), "Simplified");
    EXPECT_STREQ(LanguageSection(1), "Traditional");
    EXPECT_STREQ(LanguageSection(2), "English");
    EXPECT_STREQ(LanguageSection(3), "Arabic");
    EXPECT_STREQ(LanguageSection(7), "Simplified");
    EXPECT_STREQ(LanguageSection(-1), "Simplified");
}

// Keys in the file are four digits, so number 7 is found under "0007" and 1234 under "1234". A
// backslash followed by n in a value becomes a line feed, and an absent key gives an empty string.
TEST_F(SettingsTest, LanguageTextsByFourDigitKeyAndCurrentLanguage) {
    WriteLanguageFile(
        "[English]\n0007=All calls\n1234=Big number\n0020=First line\\nSecond line\n"
        "[Arabic]\n0007=\xD9\x83\xD9\x84\n"
        "[Simplified]\n0007=\xE5\x85\xA8\n");
    SetCurrentLanguage(kEnglish);
    EXPECT_EQ(GetLangString(7), "All calls");
    EXPECT_EQ(GetLangString(1234), "Big number");
    EXPECT_EQ(GetLangString(20), "First line\nSecond line");
    EXPECT_EQ(GetLangString(8), "");
    SetCurrentLanguage(kArabic);
    EXPECT_EQ(GetLangString(7), "\xD9\x83\xD9\x84");
    SetCurrentLanguage(9);  // out of range reads the Simplified section
    EXPECT_EQ(GetLangString(7), "\xE5\x85\xA8");
}

// An absent integer setting reads as -1 and an absent string as empty, even though the file and
// its section exist.
TEST_F(SettingsTest, MissingSettingsReadAsDefaults) {
    WriteSettingsFile("[Setting]\nLanguage=English\n");
    EXPECT_EQ(GetSettingInt("AutoBackup"), -1);
    EXPECT_EQ(GetSettingString("Software"), "");
}

// Each written value is read straight back, and the Software key that was already in the file
// survives the writes.
TEST_F(SettingsTest, WritesAreSeenByTheNextRead) {
    WriteSettingsFile("[Setting]\nSoftware=Orvix\n");
    WriteSettingInt("DevType", 1);
    WriteSettingInt("Offset", -5);
    WriteSettingString("BackupPath", "/home/u/Backups/");
    EXPECT_EQ(GetSettingInt("DevType"), 1);
    EXPECT_EQ(GetSettingInt("Offset"), -5);
    EXPECT_EQ(GetSettingString("BackupPath"), "/home/u/Backups/");
    EXPECT_EQ(GetSettingString("Software"), "Orvix");
}

TEST_F(SettingsTest, SettingStringsExpandLineFeedEscapes) {
    WriteSettingsFile("[Setting]\nAddress=Line 1\\nLine 2\n");
    EXPECT_EQ(GetSettingString("Address"), "Line 1\nLine 2");
    // Escapes are expanded only on reading: the line feed is stored raw, so the file text shows
    // the Note value split over two lines.
    WriteSettingString("Note", "a\nb");  // written as is
    EXPECT_EQ(home_.Read("Config/VeskSet.ini"), "[Setting]\nAddress=Line 1\\nLine 2\nNote=a\nb\n");
}

TEST_F(SettingsTest, ConfigFolderFollowsOrvixHome) {
    EXPECT_EQ(SettingsFilePath(), home_.Path() / "Config/VeskSet.ini");
    // A language file is created in the home folder first, so that the language path has a file
    // there to find.
    WriteLanguageFile("[English]\n");
    EXPECT_EQ(LanguageFilePath(), home_.Path() / "Config/VeskLang.ini");
}

// The start path drops one trailing slash or backslash, and the result gets a trailing slash when
// it has none. Empty text stays empty both ways, so "/home/u/Backups" becomes "/home/u/Backups/"
// and back.
TEST(FolderPicker, PathRules) {
    EXPECT_EQ(FolderPickerStartPath("/home/u/Backups/"), "/home/u/Backups");
    EXPECT_EQ(FolderPickerStartPath("D:\\Backup\\"), "D:\\Backup");
    EXPECT_EQ(FolderPickerStartPath("/home/u"), "/home/u");
    EXPECT_EQ(FolderPickerStartPath(""), "");
    EXPECT_EQ(FolderPickerResult("/home/u/Backups"), "/home/u/Backups/");
    EXPECT_EQ(FolderPickerResult("/home/u/Backups/"), "/home/u/Backups/");
    EXPECT_EQ(FolderPickerResult(""), "");
}

}  // namespace
}  // namespace orvix
