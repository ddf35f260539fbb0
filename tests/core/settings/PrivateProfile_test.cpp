/*
 * Exercises PrivateProfile against INI files in a temporary folder. On read it covers case-blind
 * lookup, trimming, quotes, break styles and byte order marks, plus integer parsing. Other tests
 * cover writes that touch only the target line, UTF-16 kept as UTF-16, edits made between calls,
 * the value length limit and concurrent writers. Results are checked through the same or a fresh
 * profile, or by comparing the file's raw bytes after a write.
 */
#include "core/settings/PrivateProfile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "support/TempDir.h"

namespace orvix {
namespace {

struct ReadCase {
    const char* name;
    std::string file;
    const char* section;
    const char* key;
    const char* expected;
};

// gtest finds this PrintTo by argument-dependent lookup and uses it to name a failing case instead
// of dumping its bytes.
void PrintTo(const ReadCase& c, std::ostream* os) {
    *os << c.name;
}

class PrivateProfileRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(PrivateProfileRead, FindsTheValue) {
    const ReadCase& c = GetParam();
    test::TempDir dir;
    auto path = dir.Write("a.ini", c.file);
    PrivateProfile profile(path);
    EXPECT_EQ(profile.GetString(c.section, c.key, "<missing>"), c.expected);
}

// The last argument names each test after its case, so names must be unique identifiers. The
// UTF-16 file is 18 bytes, a two-byte mark and eight two-byte units, and a repeated header in
// other case continues the earlier section.
INSTANTIATE_TEST_SUITE_P(
    Cases, PrivateProfileRead,
    ::testing::Values(
        ReadCase{"plain", "[Setting]\nLanguage=English\n", "Setting", "Language", "English"},
        ReadCase{"sectionAndKeyIgnoreCase", "[setting]\nLANGUAGE=2\n", "SETTING", "language", "2"},
        ReadCase{"valueTrimmed", "[S]\n  Key  =   a value  \t\n", "S", "Key", "a value"},
        ReadCase{"crlf", "[S]\r\nKey=v\r\nOther=w\r\n", "S", "Other", "w"},
        ReadCase{"quotesDropped", "[S]\nKey=\"quoted text\"\n", "S", "Key", "quoted text"},
        ReadCase{"firstOfDuplicateKeys", "[S]\nKey=1\nKey=2\n", "S", "Key", "1"},
        ReadCase{"keyInOtherSection", "[A]\nKey=1\n[B]\nOther=2\n", "B", "Key", "<missing>"},
        ReadCase{"missingSection", "[A]\nKey=1\n", "B", "Key", "<missing>"},
        ReadCase{"commentNotAKey", "[S]\n;Key=1\n", "S", ";Key", "<missing>"},
        ReadCase{"equalsInValue", "[S]\nUrl=http://x/?a=b\n", "S", "Url", "http://x/?a=b"},
        ReadCase{"emptyValue", "[S]\nKey=\n", "S", "Key", ""},
        ReadCase{"utf8Bom", "\xEF\xBB\xBF[S]\nName=\xE4\xB8\xAD\n", "S", "Name", "\xE4\xB8\xAD"},
        ReadCase{"utf16LeBom", std::string("\xFF\xFE[\0S\0]\0\n\0K\0=\0\x2D\x4E\n\0", 18), "S", "K",
                 "\xE4\xB8\xAD"},
        ReadCase{"repeatedSectionContinues", "[S]\nA=1\n[T]\nB=2\n[s]\nC=3\n", "S", "C", "3"}),
    [](const auto& info) { return std::string(info.param.name); });

// Reading a missing file, even in a missing Config folder, gives the defaults; the first write
// creates both with line feeds and is read back at once.
TEST(PrivateProfile, MissingFileReadsAsDefaultsAndWriteCreatesIt) {
    test::TempDir dir;
    PrivateProfile profile(dir.Path() / "Config/VeskSet.ini");
    EXPECT_EQ(profile.GetString("Setting", "Software", "def"), "def");
    EXPECT_EQ(profile.GetInt("Setting", "AutoBackup", -1), -1);
    ASSERT_TRUE(profile.WriteString("Setting", "AutoBackup", "1"));
    EXPECT_EQ(dir.Read("Config/VeskSet.ini"), "[Setting]\nAutoBackup=1\n");
    EXPECT_EQ(profile.GetInt("Setting", "AutoBackup", -1), 1);
}

// Leading spaces are trimmed and leading digits read, with the rest ignored; text with no digits
// gives 0, and only an empty or missing value gives the default.
TEST(PrivateProfile, IntegersReadLikeTheWindowsReader) {
    test::TempDir dir;
    auto path = dir.Write("a.ini", "[S]\nNeg=-12\nText=abc\nMixed=42abc\nEmpty=\nBlank= 7 \n");
    PrivateProfile profile(path);
    EXPECT_EQ(profile.GetInt("S", "Neg", -1), -12);
    EXPECT_EQ(profile.GetInt("S", "Text", -1), 0);
    EXPECT_EQ(profile.GetInt("S", "Mixed", -1), 42);
    EXPECT_EQ(profile.GetInt("S", "Empty", -1), -1);
    EXPECT_EQ(profile.GetInt("S", "Blank", -1), 7);
    EXPECT_EQ(profile.GetInt("S", "Missing", -1), -1);
}

// The key is matched case-blind and rewritten with the caller's spelling, and a new key goes after
// its section's last key line, before the blank one. A new section is appended after a blank line,
// every added line uses the file's CRLF, and comments stay in place.
TEST(PrivateProfile, WriteKeepsEverythingElseOfTheFile) {
    test::TempDir dir;
    const std::string original =
        "; vendor settings\r\n[Setting]\r\nlanguage=0\r\n; keep me\r\nDevType=1\r\n\r\n"
        "[Other]\r\nX=1\r\n";
    auto path = dir.Write("a.ini", original);
    PrivateProfile profile(path);

    ASSERT_TRUE(profile.WriteString("SETTING", "Language", "3"));
    ASSERT_TRUE(profile.WriteString("Setting", "AutoBackup", "1"));
    ASSERT_TRUE(profile.WriteString("New", "K", "v"));

    EXPECT_EQ(dir.Read("a.ini"),
              "; vendor settings\r\n[Setting]\r\nLanguage=3\r\n; keep me\r\nDevType=1\r\n"
              "AutoBackup=1\r\n\r\n[Other]\r\nX=1\r\n\r\n[New]\r\nK=v\r\n");
}

// A rewritten line keeps its own break, stray '\r' lines and a trailing '\r' stay, and appended
// lines use the break seen before them; a file without a final break still lacks one.
TEST(PrivateProfile, WriteKeepsEachLinesOwnBreakAndTheFileEnd) {
    struct Case {
        const char* original;
        const char* section;
        const char* key;
        const char* expected;
    } cases[] = {
        {"[A]\nk=1\r\nj=2\n", "A", "k", "[A]\nk=v\r\nj=2\n"},
        {"[A]\nx\r\r\nk=1\n", "A", "k", "[A]\nx\r\r\nk=v\n"},
        {"[A]\nk=1\n\r", "A", "k", "[A]\nk=v\n\r"},
        {"[A]\nk=1", "A", "j", "[A]\nk=1\nj=v"},
        {"[A]\r\nk=1", "B", "j", "[A]\r\nk=1\r\n\r\n[B]\r\nj=v"},
    };
    for (const auto& c : cases) {
        test::TempDir dir;
        auto path = dir.Write("a.ini", c.original);
        PrivateProfile profile(path);
        ASSERT_TRUE(profile.WriteString(c.section, c.key, "v"));
        EXPECT_EQ(dir.Read("a.ini"), c.expected) << c.original;
    }
}

// The new line is written as UTF-16LE after the kept FF FE mark, with the value's one unit in
// place of its three UTF-8 bytes.
TEST(PrivateProfile, WriteKeepsUtf16Encoding) {
    test::TempDir dir;
    auto path = dir.Write("a.ini", std::string("\xFF\xFE[\0S\0]\0\n\0", 10));
    PrivateProfile profile(path);
    ASSERT_TRUE(profile.WriteString("S", "K", "\xE4\xB8\xAD"));
    EXPECT_EQ(dir.Read("a.ini"), std::string("\xFF\xFE[\0S\0]\0\n\0K\0=\0\x2D\x4E\n\0", 18));
}

TEST(PrivateProfile, SeesEditsMadeBetweenTwoCalls) {
    test::TempDir dir;
    auto path = dir.Write("a.ini", "[S]\nK=first\n");
    PrivateProfile profile(path);
    EXPECT_EQ(profile.GetString("S", "K"), "first");
    // Same size, written within the same clock tick: the inode or change time still differs.
    dir.Write("a.ini.new", "[S]\nK=later\n");
    std::filesystem::rename(dir.Path() / "a.ini.new", path);
    EXPECT_EQ(profile.GetString("S", "K"), "later");
    // An in-place rewrite of another length is seen too, and once the file is gone the default
    // returns.
    dir.Write("a.ini", "[S]\nK=in place, longer\n");
    EXPECT_EQ(profile.GetString("S", "K"), "in place, longer");
    std::filesystem::remove(path);
    EXPECT_EQ(profile.GetString("S", "K", "gone"), "gone");
}

// The limit counts UTF-16 units, not bytes: 2000 ASCII characters keep 1023 bytes, while 1100
// three-byte characters keep 1023 characters, or 3069 bytes.
TEST(PrivateProfile, LongValuesAreCutAt1023Characters) {
    test::TempDir dir;
    std::string chinese;
    for (int i = 0; i < 1100; ++i) {
        chinese += "\xE4\xB8\xAD";  // one UTF-16 unit, three UTF-8 bytes
    }
    auto path = dir.Write("a.ini", "[S]\nA=" + std::string(2000, 'x') + "\nC=" + chinese + "\n");
    PrivateProfile profile(path);
    EXPECT_EQ(profile.GetString("S", "A"), std::string(1023, 'x'));
    EXPECT_EQ(profile.GetString("S", "C").size(), 1023u * 3);
}

TEST(PrivateProfile, ConcurrentReadersAndWriterAgree) {
    test::TempDir dir;
    PrivateProfile profile(dir.Path() / "a.ini");
    // std::jthread joins on destruction, in reverse order, so both threads end before the profile
    // and the folder go away.
    std::jthread writer([&] {
        for (int i = 0; i < 200; ++i) {
            profile.WriteString("S", "K", std::to_string(i));
        }
    });
    std::jthread reader([&] {
        for (int i = 0; i < 2000; ++i) {
            int v = profile.GetInt("S", "K", -1);
            // Every read must give the default -1 or a value the writer stored, 0 to 199.
            ASSERT_GE(v, -1);
            ASSERT_LT(v, 200);
        }
    });
}

// Two writers of one file, each with its own profile object as two processes have: every key
// written by either is there at the end.
TEST(PrivateProfile, TwoWritersOfOneFileLoseNoKey) {
    test::TempDir dir;
    const auto path = dir.Write("Config/VeskSet.ini", "[Setting]\nLanguage=English\n");
    constexpr int kKeys = 150;
    auto writeKeys = [&path](const char* prefix) {
        PrivateProfile profile(path);
        for (int i = 0; i < kKeys; ++i) {
            ASSERT_TRUE(profile.WriteString("Setting", prefix + std::to_string(i), "v"));
        }
    };
    {
        // The inner scope joins both threads before the reader opens the file.
        std::jthread a(writeKeys, "A");
        std::jthread b(writeKeys, "B");
    }
    const PrivateProfile reader(path);
    int missing = 0;
    for (const char* prefix : {"A", "B"}) {
        for (int i = 0; i < kKeys; ++i) {
            missing += reader.GetString("Setting", prefix + std::to_string(i)) == "v" ? 0 : 1;
        }
    }
    EXPECT_EQ(missing, 0);
    // The key that was there before both writers began must survive their rewrites.
    EXPECT_EQ(reader.GetString("Setting", "Language"), "English");
}

}  // namespace
}  // namespace orvix
