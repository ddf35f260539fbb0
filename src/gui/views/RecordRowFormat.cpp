/*
 * Turns a call record into the texts, images and date values of its list row without reading any
 * file. The constructor reads the locale and language texts once: the date format, a time format
 * forced to show seconds, the AM/PM texts and the call-type texts. When the locale uses ASCII
 * digits, the time format is parsed into TimeParts, so times are written directly with
 * AppendNumber instead of through QLocale. StartDayText caches each valid day's text in dayTexts_
 * and appends the time separately. Format walks every column through CellText, CellImage and
 * CellDateValue, which RecordRowSource also calls one column at a time.
 */
#include "gui/views/RecordRowFormat.h"

#include <QDate>
#include <QTime>
#include <algorithm>
#include <span>

#include "core/store/AutomationDate.h"
#include "core/store/RecordRemark.h"
#include "gui/base/LangText.h"

namespace orvix::gui {

namespace {

// Wraps a UTF-16 view as a QString; the length is passed, so the view need not be null-terminated.
QString FieldQString(std::u16string_view text) {
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

// The locale's time with seconds: the short format when it shows them, else with ":ss" added.
QString TimeFormatWithSeconds(const QLocale& locale) {
    QString format = locale.timeFormat(QLocale::ShortFormat);
    // For example "h:mm AP" has no 's', "mm" starts at index 2, and ":ss" is inserted at index 4,
    // giving "h:mm:ss AP"; a format without "mm" is returned unchanged.
    if (!format.contains(QLatin1Char('s'))) {
        const qsizetype minutes = format.indexOf(QLatin1String("mm"));
        if (minutes >= 0) {
            format.insert(minutes + 2, QLatin1String(":ss"));
        }
    }
    return format;
}

}  // namespace

// Maps a call type to its text id and image; any type not listed gets the default look (text id 0,
// image -1), which CellText turns into an empty cell.
CallTypeLook CallTypeLookOf(int32_t callType) {
    switch (callType) {
        case kCallIncoming:
            return {18, 0};
        case kCallMissed:
            return {19, 21};
        case kCallOutgoing:
            return {20, 1};
        case kCallNote:
            return {21, 2};
        case kCallNoteOther:
            return {22, 14};
        case kCallTriggered:
            return {23, 2};
        case kCallMessage:
            return {24, 10};
        default:
            return {};
    }
}

namespace {

// Digits of `value`, zero-padded to `width`; `Text` is a QString or a std::u16string.
template <class Text>
void AppendNumber(Text& out, int64_t value, int width) {
    // Digits are produced lowest first into the buffer, then written back in reverse; the do-while
    // writes a single '0' for a zero value. Padding only goes in front and never truncates: 7 at
    // width 2 gives "07", while 123 at width 2 gives "123".
    char16_t digits[24];
    int n = 0;
    do {
        digits[n++] = static_cast<char16_t>(u'0' + value % 10);
        value /= 10;
    } while (value > 0);
    for (int i = n; i < width; ++i) {
        out.push_back(u'0');
    }
    while (n > 0) {
        out.push_back(digits[--n]);
    }
}

}  // namespace

QString DurationText(int64_t seconds) {
    // Negative durations show as 00:00:00. For example 3725 s gives 3725/3600 = 1 hour, 125/60 = 2
    // minutes and 5 seconds, so "01:02:05"; hours are not capped, so 360000 s gives "100:00:00".
    if (seconds < 0) {
        seconds = 0;
    }
    QString text;
    text.reserve(10);
    AppendNumber(text, seconds / 3600, 2);
    text.append(QChar(u':'));
    AppendNumber(text, seconds % 3600 / 60, 2);
    text.append(QChar(u':'));
    AppendNumber(text, seconds % 60, 2);
    return text;
}

RowFormatter::RowFormatter(int devType, int language)
    : RowFormatter(devType, language, QLocale::system()) {}

QString RowFormatter::TimeFormat(const QLocale& locale) {
    return TimeFormatWithSeconds(locale);
}

RowFormatter::RowFormatter(int devType, int language, const QLocale& locale)
    : devType_(devType),
      language_(language),
      locale_(locale),
      dateFormat_(locale_.dateFormat(QLocale::ShortFormat)),
      timeFormat_(TimeFormatWithSeconds(locale_)),
      amText_(locale_.amText()),
      pmText_(locale_.pmText()) {
    // Locales with digits of their own are left to format times themselves.
    if (locale_.zeroDigit() != QStringLiteral("0") || !ParseTimeFormat(timeFormat_, timeParts_)) {
        // A failed parse may already have pushed some parts, so the vector is cleared here: an
        // empty timeParts_ is what sends AppendTimeText to QLocale.
        timeParts_.clear();
    }
    // Each type text from 2 to 8 is looked up once here, so TypeText only indexes the array; any
    // other type gets an empty text from TypeText.
    for (int type = 2; type <= 8; ++type) {
        typeTexts_[type] = Lang(CallTypeLookOf(type).textId);
    }
}

QString RowFormatter::TypeText(int32_t callType) const {
    return callType >= 2 && callType <= 8 ? typeTexts_[callType] : QString();
}

std::optional<double> RowFormatter::StartValue(const SystemTime& t) {
    const QDate date(t.year, t.month, t.day);
    // QDate checks the calendar date, including month lengths and leap days, while the time fields
    // are checked by hand; for 24:00:00 or a leap second nothing is returned, and Format leaves
    // that cell without a date value.
    if (!date.isValid() || t.hour > 23 || t.minute > 59 || t.second > 59) {
        return std::nullopt;
    }
    return AutomationDate(t.year, t.month, t.day, t.hour, t.minute, t.second);
}

bool RowFormatter::ParseTimeFormat(const QString& format, std::vector<TimePart>& parts) {
    // The whole format is searched for the day-half marker first, because an 'h' can come before
    // the "AP" that decides its meaning.
    bool hasDayHalf = format.contains(QLatin1Char('a'), Qt::CaseInsensitive);
    qsizetype i = 0;
    while (i < format.size()) {
        const QChar c = format[i];
        qsizetype run = 1;
        // Each step takes one run of a repeated character: "HH:mm" gives H with width 2, the
        // literal ":", then m with width 2.
        while (i + run < format.size() && format[i + run] == c) {
            ++run;
        }
        TimePart part;
        if (c == u'H' || c == u'h' || c == u'm' || c == u's') {
            // Runs of three or more are not handled here, so the parse fails and the locale
            // formats the time instead.
            if (run > 2) {
                return false;
            }
            part.field = static_cast<char>(c.unicode());
            if (c == u'h' && !hasDayHalf) {
                part.field = 'H';  // without AM/PM an "h" shows the 24-hour clock
            }
            part.width = static_cast<int>(run);
            i += run;
        } else if (c == u'A' || c == u'a') {
            part.field = static_cast<char>(c.unicode());
            // An 'A' or 'a' also takes a following 'p' or 'P', so "AP" and "ap" each become a
            // single day-half part.
            i += (i + 1 < format.size() && format[i + 1].toLower() == u'p') ? 2 : 1;
        } else if (c == u'\'') {
            const qsizetype end = format.indexOf(QLatin1Char('\''), i + 1);
            if (end < 0) {
                return false;
            }
            // Two quotes in a row stand for one literal quote; otherwise the quoted text is kept
            // as written. An unclosed quote fails the parse.
            part.literal = end == i + 1 ? QStringLiteral("'") : format.mid(i + 1, end - i - 1);
            i = end + 1;
        } else if (c.isLetter()) {
            return false;  // zones, milliseconds: left to the locale
        } else {
            part.literal = format.mid(i, run);
            i += run;
        }
        parts.push_back(part);
    }
    return true;
}

QString RowFormatter::TimeText(int hour, int minute, int second) const {
    if (timeParts_.empty()) {
        return locale_.toString(QTime(hour, minute, second), timeFormat_);
    }
    std::u16string text;
    AppendTimeText(text, hour, minute, second);
    return QString::fromStdU16String(text);
}

void RowFormatter::AppendTimeText(std::u16string& out, int hour, int minute, int second) const {
    const auto append = [&out](const QString& text) {
        out.append(reinterpret_cast<const char16_t*>(text.utf16()),
                   static_cast<size_t>(text.size()));
    };
    if (timeParts_.empty()) {
        append(locale_.toString(QTime(hour, minute, second), timeFormat_));
        return;
    }
    for (const TimePart& p : timeParts_) {
        switch (p.field) {
            case 'H':
                AppendNumber(out, hour, p.width);
                break;
            case 'h':
                // The 12-hour clock shows hours 0 and 12 as 12: hour 0 gives 12, and hour 13 gives
                // 1.
                AppendNumber(out, hour % 12 == 0 ? 12 : hour % 12, p.width);
                break;
            case 'm':
                AppendNumber(out, minute, p.width);
                break;
            case 's':
                AppendNumber(out, second, p.width);
                break;
            case 'A':
                // 'A' writes the locale's AM or PM text in upper case and 'a' writes it in lower
                // case; hours 0 to 11 count as AM.
                append((hour < 12 ? amText_ : pmText_).toUpper());
                break;
            case 'a':
                append((hour < 12 ? amText_ : pmText_).toLower());
                break;
            // Literal parts have field 0 and land here.
            default:
                append(p.literal);
                break;
        }
    }
}

QString RowFormatter::StartText(const SystemTime& t) const {
    std::u16string time;
    const QString day = StartDayText(t, time);
    return day + QString::fromStdU16String(time);
}

QString RowFormatter::StartDayText(const SystemTime& t, std::u16string& time) const {
    // The time is cleared first because the fallback below returns the whole text as the day and
    // writes no time, so joining day and time still gives one correct string.
    time.clear();
    // The year goes in the high 16 bits, the month in bits 8 to 15 and the day in the low 8 bits.
    const uint32_t day = static_cast<uint32_t>(t.year) << 16 | t.month << 8 | t.day;
    // Only valid days are kept, and with month and day in range the key names one day.
    const bool inRange =
        t.month <= 12 && t.day <= 31 && t.hour < 24 && t.minute < 60 && t.second < 60;
    // A cached day is used only when every field is in range, so a bad time never reuses a valid
    // day's text and instead falls through to the checks below.
    if (auto known = dayTexts_.constFind(day); inRange && known != dayTexts_.constEnd()) {
        AppendTimeText(time, t.hour, t.minute, t.second);
        return known.value();
    }
    const QDate date(t.year, t.month, t.day);
    if (!date.isValid() || !QTime::isValid(t.hour, t.minute, t.second)) {
        // A card record with a bad date is still listed, with its raw values.
        return QString::asprintf("%04u-%02u-%02u %02u:%02u:%02u", t.year, t.month, t.day, t.hour,
                                 t.minute, t.second);
    }
    // Only valid days are cached, and the stored text ends with a space so the time can be
    // appended directly.
    const auto it = dayTexts_.insert(day, locale_.toString(date, dateFormat_) + QLatin1Char(' '));
    AppendTimeText(time, t.hour, t.minute, t.second);
    return it.value();
}

std::optional<QString> RowFormatter::StoredRemark(const CallRecord& record) const {
    if (!HasStoredRemark(record)) {
        return std::nullopt;
    }
    // The remark is read as 32 bytes starting 8 bytes into the raw record, and only after
    // HasStoredRemark has accepted the record.
    const auto* bytes = reinterpret_cast<const char*>(record.rawRecord + 8);
    return QString::fromStdString(DecodeRemarkBytes(std::span<const char>(bytes, 32), language_));
}

QString RowFormatter::CellText(const CallRecord& record, int column) const {
    switch (column) {
        case kColType:
            // The cached type text is used only for types that have a text id.
            return CallTypeLookOf(record.callType).textId != 0 ? TypeText(record.callType)
                                                               : QString();
        case kColStart:
            return StartText(record.startTime);
        case kColNumber:
            // For types where HasLabelNumber holds, the number cell is left empty here.
            if (HasLabelNumber(record.callType)) {
                return {};
            }
            return FieldQString(FieldText(record.number)) + QLatin1Char(' ') +
                   FieldQString(FieldText(record.name));
        case kColCallLength:
            return DurationText(record.callSeconds);
        case kColRecordLength:
            // The length from the file replaces this once known.
            return DurationText(record.recordSeconds);
        case kColRemark:
            // Only device type 1 shows the stored remark; every other device type gets an empty
            // cell from this formatter.
            return devType_ == 1 ? StoredRemark(record).value_or(QString()) : QString();
        case kColPath:
            return FieldQString(FieldText(record.filePath));
        // Columns without text here, such as the mark and existence columns, get an empty string.
        default:
            return {};
    }
}

int RowFormatter::CellImage(const CallRecord& record, int column) {
    switch (column) {
        case kColMark:
            // Only a marked value of exactly 1 shows the mark image; -1 means no image.
            return record.marked == 1 ? kImageMarked : -1;
        case kColType:
            return CallTypeLookOf(record.callType).image;
        default:
            return -1;
    }
}

std::optional<double> RowFormatter::CellDateValue(const CallRecord& record, int column) {
    switch (column) {
        case kColStart:
            return StartValue(record.startTime);
        case kColCallLength:
            // Durations are given in days, so 43200 s gives 0.5; negative lengths count as 0.
            return static_cast<double>(std::max<int64_t>(record.callSeconds, 0)) / 86400.0;
        case kColRecordLength:
            return static_cast<double>(std::max<int64_t>(record.recordSeconds, 0)) / 86400.0;
        default:
            return std::nullopt;
    }
}

SortListRowInit RowFormatter::Format(CallRecord& record) const {
    SortListRowInit row;
    row.record = &record;
    // Every column gets a cell, and hasDateValue is set only when CellDateValue returns a value.
    // The row stores a pointer to the record, so the record has to outlive the row.
    row.cells.resize(kListColumnCount);
    for (int column = 0; column < kListColumnCount; ++column) {
        SortListCell& cell = row.cells[column];
        cell.text = CellText(record, column);
        cell.image = CellImage(record, column);
        if (const std::optional<double> value = CellDateValue(record, column)) {
            cell.dateValue = *value;
            cell.hasDateValue = true;
        }
    }
    return row;
}

}  // namespace orvix::gui
