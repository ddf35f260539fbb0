#include "core/platform/TextCodec.h"

#include <gtest/gtest.h>

#include "core/platform/Language.h"

namespace orvix {
namespace {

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

TEST(TextCodec, UnmappableCharactersBecomeQuestionMarks) {
    EXPECT_EQ(EncodeCodePage("a\xE4\xB8\xAD"
                             "b",
                             1252),
              "a?b");
}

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
        SetCurrentLanguage(c.language);
        EXPECT_EQ(SystemAnsiCodePage(), c.codePage) << c.language << " " << c.configured;
    }
    // The card's text bytes follow the current language's page.
    SetConfiguredAnsiCodePage(0);
    SetCurrentLanguage(kSimplified);
    EXPECT_EQ(DecodeAnsi("\xD6\xD0\xCE\xC4"), "\xE4\xB8\xAD\xE6\x96\x87");
    EXPECT_EQ(EncodeAnsi("\xE4\xB8\xAD\xE6\x96\x87"), "\xD6\xD0\xCE\xC4");
    SetCurrentLanguage(kEnglish);
    EXPECT_EQ(DecodeAnsi("\xD6\xD0"), "\xC3\x96\xC3\x90");  // ÖÐ
    SetCurrentLanguage(savedLanguage);
}

TEST(TextCodec, Utf16RoundTrip) {
    std::string text = "Call \xE4\xB8\xAD \xF0\x9F\x93\x9E";
    std::u16string wide = Utf8ToUtf16(text);
    EXPECT_EQ(wide.size(), 9u);  // the emoji is a surrogate pair
    EXPECT_EQ(Utf16ToUtf8(wide), text);
}

TEST(TextCodec, SimplifiedToTraditional) {
    // 电话录音 -> 電話錄音; Latin text is unchanged.
    EXPECT_EQ(ToTraditional("\xE7\x94\xB5\xE8\xAF\x9D\xE5\xBD\x95\xE9\x9F\xB3 OK"),
              "\xE9\x9B\xBB\xE8\xA9\xB1\xE9\x8C\x84\xE9\x9F\xB3 OK");
}

}  // namespace
}  // namespace orvix
