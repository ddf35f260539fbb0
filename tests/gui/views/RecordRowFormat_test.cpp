/*
 * Checks the texts a RowFormatter gives for a record's cells: the start column against what
 * QLocale itself builds for several locales and times, and fixed rules for durations, unknown call
 * types, impossible dates, numbers and remarks. Each test makes its own formatter, so no state is
 * shared between them.
 */
#include "gui/views/RecordRowFormat.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QTime>

#include "core/settings/Settings.h"

namespace orvix::gui {
namespace {

TEST(RecordRowFormatTest, StartTextIsTheLocalesDateAndTimeWithSeconds) {
    const char* locales[] = {"C", "en_US", "de_DE", "zh_CN", "zh_TW", "ar_EG", "ko_KR", "fr_FR"};
    // The times cover a one-digit hour, mid-morning, noon and the last second of a day, so
    // twelve-hour locales meet both halves of the day.
    const int times[][3] = {{0, 5, 9}, {9, 30, 15}, {12, 0, 0}, {23, 59, 59}};
    for (const char* name : locales) {
        const QLocale locale(QString::fromLatin1(name));
        const RowFormatter formatter(0, kEnglish, locale);
        for (const auto& t : times) {
            const SystemTime st{2011,
                                8,
                                0,
                                10,
                                static_cast<uint16_t>(t[0]),
                                static_cast<uint16_t>(t[1]),
                                static_cast<uint16_t>(t[2]),
                                0};
            // The expected text is built from the locale's short date format and
            // RowFormatter::TimeFormat joined by one space, so the test pins that joining rule and
            // not any locale's spelling.
            const QString expected =
                locale.toString(QDate(2011, 8, 10), locale.dateFormat(QLocale::ShortFormat)) +
                QLatin1Char(' ') +
                locale.toString(QTime(t[0], t[1], t[2]), RowFormatter::TimeFormat(locale));
            EXPECT_EQ(formatter.StartText(st), expected) << name << " " << t[0] << ":" << t[1];
        }
    }
}

TEST(RecordRowFormatTest, CellRules) {
    EXPECT_EQ(DurationText(0), QStringLiteral("00:00:00"));
    // 3725 seconds is 1 h 2 min 5 s, so 01:02:05. 360000 seconds is 100 hours, so the hour field
    // widens past two digits and does not wrap.
    EXPECT_EQ(DurationText(3725), QStringLiteral("01:02:05"));
    EXPECT_EQ(DurationText(360000), QStringLiteral("100:00:00"));

    CallRecord r{};
    r.callType = 9;                                 // an unknown type: no type text or image
    r.startTime = {2011, 13, 0, 40, 10, 20, 0, 0};  // impossible date: raw values
    SetFieldText(r.number, u"123");
    const RowFormatter formatter(1, kEnglish, QLocale::c());
    SortListRowInit row = formatter.Format(r);
    EXPECT_EQ(row.cells[kColType].text, QString());
    EXPECT_EQ(row.cells[kColType].image, -1);
    EXPECT_EQ(row.cells[kColStart].text, QStringLiteral("2011-13-40 10:20:00"));
    EXPECT_FALSE(row.cells[kColStart].hasDateValue);
    EXPECT_EQ(row.cells[kColNumber].text, QStringLiteral("123 "));
    // A stored remark (device type 1) of letters and digits.
    r.rawRecord[5] = 'R';
    r.rawRecord[6] = 'M';
    r.rawRecord[7] = ':';
    // Twelve bytes are copied without a terminator, so the remark must end where the zero bytes of
    // the value-initialised record begin.
    std::memcpy(r.rawRecord + 8, "Call back 42", 12);
    row = formatter.Format(r);
    EXPECT_EQ(row.cells[kColRemark].text, QStringLiteral("Call back 42"));
}

}  // namespace
}  // namespace orvix::gui
