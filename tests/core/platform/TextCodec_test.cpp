/*
 * Checks text conversions against fixed byte strings: code pages both ways, the ANSI page chosen
 * from the language or a configured override, UTF-8 to UTF-16 and back with stray bytes escaped,
 * and simplified to traditional Chinese. Table rows are run through a decoder and then the
 * matching encoder, so each row checks both directions. The language test changes process-wide
 * settings, so it saves the current language and restores it at the end, leaving the configured
 * page at 0.
 */
#include "core/platform/TextCodec.h"

#include <gtest/gtest.h>

#include "core/platform/Language.h"

namespace orvix {
namespace {

// Every row must round-trip byte for byte, and the last row checks that plain ASCII passes through
// a double-byte page unchanged.
TEST(TextCodec, CodePageBytesToText) {
    struct Case {
        int codePage;
        std::string bytes;
        std::string utf8;
    } cases[] = {
        {936, "\xD6\xD0\xCE\xC4", "\xE4\xB8\xAD\xE6\x96\x87"},  // 中文 in GBK
        {950, "\xA4\xA4\xA4\xE5", "\xE4\xB8\xAD\xE6\x96\x87"},  // 中文 in Big5
        {1252, "Caf\xE9 \x80", "Caf\xC3\xA9 \xE2\x82\xAC"},     // é and the euro sign
        {1256, "\xE3\xD1\xCD\xC8\xC7", "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7"},  // مرحبا
        {936, "Tel 123", "Tel 123"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DecodeCodePage(c.bytes, c.codePage), c.utf8) << c.codePage;
        EXPECT_EQ(EncodeCodePage(c.utf8, c.codePage), c.bytes) << c.codePage;
    }
}

// One '?' stands for the whole character, not for each of its three UTF-8 bytes.
TEST(TextCodec, UnmappableCharactersBecomeQuestionMarks) {
    EXPECT_EQ(EncodeCodePage("a\xE4\xB8\xAD"
                             "b",
                             1252),
              "a?b");
}

// A configured page of 0 or -1 leaves the language's own page, the bare language number 9 gets
// 1252, and a positive configured page overrides the language in both lookups.
TEST(TextCodec, AnsiCodePageOfTheLanguageUnlessOneIsConfigured) {
    struct Case {
        int language;
        int configured;
        int codePage;
    } cases[] = {
        {kSimplified, 0, 936}, {kTraditional, 0, 950},
        {kEnglish, 0, 1252},   {kArabic, 0, 1256},
        {9, 0, 1252},          {kSimplified, -1, 936},
        {kEnglish, 936, 936},  {kSimplified, 1256, 1256},
    };
    const int savedLanguage = CurrentLanguage();
    for (const auto& c : cases) {
        SetConfiguredAnsiCodePage(c.configured);
        EXPECT_EQ(AnsiCodePageFor(c.language), c.codePage) << c.language << " " << c.configured;
        // SystemAnsiCodePage takes no language, so the current one must be set before asking; the
        // configured page still wins over it.
        SetCurrentLanguage(c.language);
        EXPECT_EQ(SystemAnsiCodePage(), c.codePage) << c.language << " " << c.configured;
    }
    // The card's text bytes follow the current language's page.
    SetConfiguredAnsiCodePage(0);
    SetCurrentLanguage(kSimplified);
    EXPECT_EQ(DecodeAnsi("\xD6\xD0\xCE\xC4"), "\xE4\xB8\xAD\xE6\x96\x87");
    EXPECT_EQ(EncodeAnsi("\xE4\xB8\xAD\xE6\x96\x87"), "\xD6\xD0\xCE\xC4");
    SetCurrentLanguage(kEnglish);
    // Under English the same lead bytes read as two Latin characters of page 1252, so DecodeAnsi
    // follows the current language.
    EXPECT_EQ(DecodeAnsi("\xD6\xD0"), "\xC3\x96\xC3\x90");  // ÖÐ
    SetCurrentLanguage(savedLanguage);
}

TEST(TextCodec, Utf16RoundTrip) {
    std::string text = "Call \xE4\xB8\xAD \xF0\x9F\x93\x9E";
    std::u16string wide = Utf8ToUtf16(text);
    // The seven characters before the emoji take one unit each and the emoji takes two, giving 9.
    EXPECT_EQ(wide.size(), 9u);  // the emoji is a surrogate pair
    EXPECT_EQ(Utf16ToUtf8(wide), text);
}

// Bytes that are not UTF-8 (a file name from another system) travel as U+DC80..U+DCFF and come
// back unchanged; well-formed text converts as usual.
TEST(TextCodec, Utf8BytesRoundTripExactly) {
    // An invalid byte becomes U+DC00 plus its value, so 0x80 gives U+DC80; truncated, overlong,
    // surrogate and out-of-range sequences are escaped byte by byte, and valid bytes after them
    // decode normally.
    struct Case {
        const char* what;
        std::string bytes;
        std::u16string wide;
    } cases[] = {
        {"ascii", "20110801120000-I-123.wav", u"20110801120000-I-123.wav"},
        {"valid text", "\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x93\x9E", u"\u00E9\u4E2D\U0001F4DE"},
        {"highest code point", "\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
        {"NUL inside", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
        {"lone continuation", "a\x80z", u"a\xDC80z"},
        {"truncated sequence", "\xE4\xB8-", u"\xDCE4\xDCB8-"},
        {"truncated at the end", "x\xF0\x9F\x93", u"x\xDCF0\xDC9F\xDC93"},
        {"overlong", "\xC0\xAF\xE0\x80\xAF", u"\xDCC0\xDCAF\xDCE0\xDC80\xDCAF"},
        {"surrogate encoded in UTF-8", "\xED\xA0\x80", u"\xDCED\xDCA0\xDC80"},
        {"above U+10FFFF", "\xF4\x90\x80\x80", u"\xDCF4\xDC90\xDC80\xDC80"},
        {"bytes FE and FF", "-I-123\xFE\xFF.wav", u"-I-123\xDCFE\xDCFF.wav"},
        {"invalid then valid", "\xFF\xC3\xA9", u"\xDCFF\u00E9"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Utf8ToUtf16(c.bytes), c.wide) << c.what;
        EXPECT_EQ(Utf16ToUtf8(c.wide), c.bytes) << c.what;
    }
}

// A lone surrogate other than an escaped byte is not text; it becomes U+FFFD.
TEST(TextCodec, OtherLoneSurrogatesBecomeReplacementCharacters) {
    // Only U+DC80..U+DCFF count as escaped bytes; U+DC7F and U+DD00 just outside that range, and
    // each unpaired surrogate, give one U+FFFD apiece.
    const std::string replacement = "\xEF\xBF\xBD";
    struct Case {
        std::u16string wide;
        std::string utf8;
    } cases[] = {
        {u"a\xD800"
         u"b",
         "a" + replacement + "b"},
        {std::u16string(1, char16_t{0xDBFF}), replacement},  // a pair cut at the end
        {u"\xDC7F", replacement},
        {u"\xDD00", replacement},
        {u"\xDFFF\xD800", replacement + replacement},  // in the wrong order
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Utf16ToUtf8(c.wide), c.utf8);
    }
}

TEST(TextCodec, SimplifiedToTraditional) {
    // 电话录音 -> 電話錄音; Latin text is unchanged.
    EXPECT_EQ(ToTraditional("\xE7\x94\xB5\xE8\xAF\x9D\xE5\xBD\x95\xE9\x9F\xB3 OK"),
              "\xE9\x9B\xBB\xE8\xA9\xB1\xE9\x8C\x84\xE9\x9F\xB3 OK");
}

}  // namespace
}  // namespace orvix
