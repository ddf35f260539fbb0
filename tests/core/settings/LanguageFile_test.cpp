// Content checks of the shipped language file Config/VeskLang.ini and its companion table
// docs/language-texts.md.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "core/settings/PrivateProfile.h"

namespace orvix {
namespace {

// ORVIX_SOURCE_DIR must expand to a string literal, since it is pasted next to the path literal to
// form a single string.
constexpr const char* kLanguageFile = ORVIX_SOURCE_DIR "/Config/VeskLang.ini";
constexpr const char* kTextTable = ORVIX_SOURCE_DIR "/docs/language-texts.md";
// The file must hold exactly these sections in this order, and every test below walks them in the
// same order.
constexpr const char* kSections[] = {"Simplified", "Traditional", "English", "Arabic"};

// 2..224 without the numbers no window uses, 270..289, and the later ones listed.
std::set<int> UsedNumbers() {
    // The range 2..224 gives 223 numbers, and less these 11 that is 212; the later groups add 20,
    // 7, 2, 5, 2, 1 and 3, reaching the 252 the first test asserts. The set keeps them ascending,
    // which the key-order comparison relies on.
    const std::set<int> unused = {10, 87, 104, 108, 110, 114, 124, 133, 145, 161, 187};
    std::set<int> numbers;
    for (int n = 2; n <= 224; ++n) {
        if (unused.count(n) == 0) {
            numbers.insert(n);
        }
    }
    for (int n = 270; n <= 289; ++n) {  // the statistics page
        numbers.insert(n);
    }
    for (int n = 230; n <= 236; ++n) {  // the player's speed box and keys
        numbers.insert(n);
    }
    numbers.insert({250, 251});         // the record lists' filter box
    for (int n = 340; n <= 344; ++n) {  // why a delete or a mark was not done
        numbers.insert(n);
    }
    numbers.insert({350, 351});       // the settings page's refused write
    numbers.insert(296);              // the repair's folders that could not be scanned
    numbers.insert({225, 226, 227});  // WAV export and mail failures
    return numbers;
}

std::string Key(int number) {
    char key[16];
    // Keys are zero-padded to four digits, so 2 becomes "0002" and 289 becomes "0289"; the buffer
    // also fits any wider int.
    std::snprintf(key, sizeof key, "%04d", number);
    return key;
}

std::string ReadFile(const char* path) {
    // Binary mode keeps carriage returns and a byte order mark for the first test to see; a
    // missing file reads as an empty string.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    // getline splits on line feeds only, so a '\r' would stay on the line; a last line without a
    // break is still returned.
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// The printf conversions of `text` in order ("%s %d/%d" gives "%s%d%d"); "%%" is no conversion.
std::string Conversions(std::string_view text) {
    // After each '%', flags, widths, precisions and length letters are skipped and the next
    // character is the conversion. '%%' is skipped only when the two signs touch, and a trailing
    // '%' records '?'. So "%-5.2f%%" gives "%f", while "%5%" gives "%%".
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            continue;
        }
        size_t j = i + 1;
        while (j < text.size() && std::string_view("-+ #0123456789.*hlLqjzt").find(text[j]) !=
                                      std::string_view::npos) {
            ++j;
        }
        if (j < text.size() && text[j] == '%' && j == i + 1) {
            i = j;
            continue;
        }
        out += '%';
        out += j < text.size() ? text[j] : '?';
        i = j;
    }
    return out;
}

std::vector<char32_t> CodePoints(std::string_view utf8) {
    std::vector<char32_t> out;
    for (size_t i = 0; i < utf8.size();) {
        unsigned char c = static_cast<unsigned char>(utf8[i]);
        // The lead byte alone sets the length: below 0x80 one byte, below 0xE0 two, below 0xF0
        // three, otherwise four; 0x3F shifted right by the extra count masks its payload. For C3
        // A9: extra is 1, 0xC3 & 0x1F = 3, then (3 << 6) | 0x29 = 0xE9. A sequence cut at the end
        // keeps the bits read so far.
        int extra = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
        char32_t cp = extra == 0 ? c : c & (0x3F >> extra);
        for (int k = 1; k <= extra && i + k < utf8.size(); ++k) {
            cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        }
        out.push_back(cp);
        i += extra + 1;
    }
    return out;
}

bool EndsWithColon(std::string_view text) {
    return text.ends_with(":") || text.ends_with("\xEF\xBC\x9A");  // ':' or fullwidth U+FF1A
}

TEST(LanguageFile, HoldsEveryUsedNumberOnceInEverySectionAndNoOther) {
    const std::string raw = ReadFile(kLanguageFile);
    ASSERT_FALSE(raw.empty()) << kLanguageFile;
    EXPECT_FALSE(raw.starts_with("\xEF\xBB\xBF")) << "written without a byte order mark";
    EXPECT_EQ(raw.find('\r'), std::string::npos) << "line feeds only";

    // The reader has no key listing, so the keys are collected from the lines themselves.
    std::vector<std::string> sectionOrder;
    std::map<std::string, std::vector<std::string>> keys;
    // Blank lines and ';' comments are skipped before a key is taken, and the key is everything
    // before the first '='.
    for (const std::string& line : Lines(raw)) {
        if (line.empty() || line.front() == ';') {
            continue;
        }
        if (line.front() == '[') {
            // find(']') - 1 is the name's length after the '['; with no ']' find gives npos and
            // substr runs to the line end.
            sectionOrder.push_back(line.substr(1, line.find(']') - 1));
            continue;
        }
        ASSERT_FALSE(sectionOrder.empty()) << "key before any section: " << line;
        size_t eq = line.find('=');
        ASSERT_NE(eq, std::string::npos) << line;
        keys[sectionOrder.back()].push_back(line.substr(0, eq));
    }
    EXPECT_EQ(sectionOrder, std::vector<std::string>(std::begin(kSections), std::end(kSections)));

    std::vector<std::string> expectedKeys;
    for (int n : UsedNumbers()) {
        expectedKeys.push_back(Key(n));
    }
    ASSERT_EQ(expectedKeys.size(), 252u);

    PrivateProfile file(kLanguageFile);
    for (const char* section : kSections) {
        // Comparing whole vectors catches a missing key, an extra one, a repeat and keys out of
        // ascending order in one check.
        std::vector<std::string> found = keys[section];
        EXPECT_EQ(found, expectedKeys) << "keys of [" << section << "], ascending, each once";
        for (const std::string& key : expectedKeys) {
            // The first read proves PrivateProfile finds the key, and the second that its value is
            // not empty.
            EXPECT_NE(file.GetString(section, key, "<missing>"), "<missing>")
                << section << " " << key;
            EXPECT_NE(file.GetString(section, key), "") << section << " " << key;
        }
    }

    // The companion table lists the same numbers.
    std::set<int> documented;
    for (const std::string& line : Lines(ReadFile(kTextTable))) {
        int number = 0;
        // Only rows whose first cell is a number match, so the header and separator rows are
        // skipped.
        if (std::sscanf(line.c_str(), "| %d |", &number) == 1) {
            EXPECT_TRUE(documented.insert(number).second) << "listed twice: " << number;
        }
    }
    EXPECT_EQ(documented, UsedNumbers());
}

// No text is itself a printf format: windows put texts into fixed formats as %s arguments. A
// format that writes a colon after the text needs a text without one; a text followed by a space
// and a value is a label and ends in a colon.
TEST(LanguageFile, TextsFitTheFixedFormatsTheyAreShownIn) {
    // kOther uses are listed with their format but held to neither colon rule.
    enum Follow { kColonFollows, kValueFollows, kOther };
    struct Use {
        int number;
        const char* format;  // the fixed format the text is an argument of
        Follow follow;
    };
    const Use uses[] = {
        {2, "%s:  %d", kColonFollows},
        {3, "%s:  %d", kColonFollows},
        {4, "%s:  %d", kColonFollows},
        {5, "%s:  %d", kColonFollows},
        {25, "%s:  %d", kColonFollows},
        {105, "%s:  %d", kColonFollows},
        {106, "%s:  %d", kColonFollows},
        {156, "%s:  %d", kColonFollows},
        {163, "%s:  %d", kColonFollows},
        {215, "%s:  %d", kColonFollows},
        {11, "%s:%04d/%02d/%02d %02d:%02d:%02d", kColonFollows},
        {12, "\r\n%s:%s %s", kColonFollows},
        {13, "\r\n%s:%02d:%02d:%02d", kColonFollows},
        {16, "\r\n%s:%s", kColonFollows},
        {142, "%s: %s(%s: %.2f%s, %s: %.2f%s)", kColonFollows},
        {146, "%s: %s(%s: %.2f%s, %s: %.2f%s)", kColonFollows},
        {147, "%s: %s(%s: %.2f%s, %s: %.2f%s)", kColonFollows},
        {143, "%s: %s(%s: %.2f%s, %s: %.2f%s)", kOther},
        {144, "%s: %s(%s: %.2f%s, %s: %.2f%s)", kOther},
        {148, "%s: %s(%s: %.2f%s, %s: %.2f%s)", kOther},
        {95, "%s %d\r\n%s", kValueFollows},
        {92, "%s %d\r\n%s", kOther},
        {93, "%s %d\r\n%s %d", kValueFollows},
        {94, "%s %d\r\n%s %d", kValueFollows},
        {165, "%s %02d:%02d:%02d", kValueFollows},
        {166, "%s %02d:%02d:%02d", kValueFollows},
        {167, "%s %02d:%02d:%02d", kValueFollows},
        {168, "%s %02d:%02d:%02d", kValueFollows},
        {193, "%s %02d:%02d:%02d", kValueFollows},
        {222, "%s  %d", kValueFollows},
        {221, "%s - %d", kOther},
        {172, "%c: %s", kOther},
        {151, "%s(%s)", kOther},
        {204, "%s (%s)", kOther},
        {210, "%s (%s)", kOther},
        {211, "%s (%s)", kOther},
        {212, "%s (%s)", kOther},
        {213, "%s (%s)", kOther},
        {79, "%s (5-99)", kOther},
        {277, "%s %d", kValueFollows},
        {278, "%s %s", kValueFollows},
        {279, "%s %s", kValueFollows},
        {287, "%s %d", kValueFollows},
        {80, "%s (5-55)", kOther},
        {340, "\r\n%s %d", kValueFollows},
        {341, "\r\n%s %d", kValueFollows},
        {342, "\r\n%s %d", kValueFollows},
    };
    // Message box texts; every other text is one line (caption, menu item, label, heading).
    const std::set<int> messages = {92, 107, 109, 113, 115, 116, 140, 159, 164, 169, 185, 188, 207};

    PrivateProfile file(kLanguageFile);
    for (const char* section : kSections) {
        for (int n : UsedNumbers()) {
            std::string text = file.GetString(section, Key(n));
            EXPECT_EQ(Conversions(text), "") << section << " " << Key(n) << ": " << text;
            if (messages.count(n) == 0) {
                // The search is for the two characters backslash and n, the way a line break is
                // written inside a single file line.
                EXPECT_EQ(text.find("\\n"), std::string::npos)
                    << section << " " << Key(n) << " must be one line: " << text;
            }
        }
        for (const Use& use : uses) {
            std::string text = file.GetString(section, Key(use.number));
            SCOPED_TRACE(std::string(section) + " " + Key(use.number) + " in \"" + use.format +
                         "\": " + text);
            if (use.follow == kColonFollows) {
                // EndsWithColon accepts the ASCII colon and the fullwidth one, so the Chinese
                // sections are held to the same rule.
                EXPECT_FALSE(EndsWithColon(text));
            } else if (use.follow == kValueFollows) {
                EXPECT_TRUE(EndsWithColon(text));
            }
        }
    }
}

// Catches a section filled with another language's texts.
TEST(LanguageFile, EverySectionIsWrittenInItsOwnScript) {
    // Each text must contain at least one letter of its section's script, so a text of only digits
    // and punctuation also fails; the Arabic range covers letters only, not marks or digits.
    auto isHan = [](char32_t c) { return c >= 0x4E00 && c <= 0x9FFF; };
    auto isArabic = [](char32_t c) { return c >= 0x0620 && c <= 0x064A; };
    auto isLatin = [](char32_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    struct Script {
        const char* section;
        bool (*letter)(char32_t);
    };
    // The unary plus turns each captureless lambda into a plain function pointer, the type the
    // letter field holds.
    const Script scripts[] = {{"Simplified", +isHan},
                              {"Traditional", +isHan},
                              {"English", +isLatin},
                              {"Arabic", +isArabic}};

    PrivateProfile file(kLanguageFile);
    for (const Script& script : scripts) {
        for (int n : UsedNumbers()) {
            std::string text = file.GetString(script.section, Key(n));
            bool hasLetter = false;
            for (char32_t c : CodePoints(text)) {
                hasLetter = hasLetter || script.letter(c);
            }
            EXPECT_TRUE(hasLetter) << script.section << " " << Key(n) << ": " << text;
        }
    }
}

}  // namespace
}  // namespace orvix
