/*
 * Turns a cell text into a CellKey once and orders two keys by the header's rules. MakeCellKey
 * runs ParseHex, packs up to 16 significant digits into hexValue, takes the decimal from those
 * digits or from ParseDecimal, and parses a date only when the text is neither kind of number or
 * when the caller gives a date value. CompareCellKeys then applies the first rule that both keys
 * meet: hex, decimal, date, then code units. The date and time formats and the day-half
 * designators come from the system locale on first use and are kept in function statics.
 */
#include "gui/views/CellCompare.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QTime>
#include <cmath>

namespace orvix::gui {

namespace {

// Only these four ASCII blanks are skipped around numbers; any other space character makes the
// parse fail.
bool IsSpace(QChar c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

bool IsHexDigit(QChar c) {
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F');
}

bool IsDigit(QChar c) {
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

// Unsigned hexadecimal: white space, an optional '+', an optional "0x", digits, white space.
// Long values are kept as digit strings, so that telephone numbers of any length compare by value.
bool ParseHex(const QString& text, qsizetype& begin, qsizetype& length) {
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && IsSpace(text[i])) {
        ++i;
    }
    if (i < n && text[i] == u'+') {
        ++i;
    }
    // "0x" is skipped only when a hex digit follows it, so "0x" alone reads "0", stops at 'x' and
    // fails.
    if (i + 2 < n && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X') &&
        IsHexDigit(text[i + 2])) {
        i += 2;
    }
    const qsizetype start = i;
    while (i < n && IsHexDigit(text[i])) {
        ++i;
    }
    if (i == start) {
        return false;
    }
    qsizetype end = i;
    while (i < n && IsSpace(text[i])) {
        ++i;
    }
    // Anything after the digits other than blanks, such as the dash in "12-34", makes the text not
    // hexadecimal.
    if (i != n) {
        return false;
    }
    // Leading zeros are dropped so that digit counts compare values: " 0x00FF " yields begin 5 and
    // length 2, and "000" yields length 0.
    qsizetype first = start;
    while (first < end && text[first] == u'0') {
        ++first;
    }
    begin = first;
    length = end - first;
    return true;
}

// Decimal number with optional sign, fraction and exponent, optionally ending in one '%'.
bool ParseDecimal(const QString& text, double& value) {
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && IsSpace(text[i])) {
        ++i;
    }
    const qsizetype start = i;
    if (i < n && (text[i] == u'+' || text[i] == u'-')) {
        ++i;
    }
    qsizetype digits = 0;
    while (i < n && IsDigit(text[i])) {
        ++i;
        ++digits;
    }
    if (i < n && text[i] == u'.') {
        ++i;
        while (i < n && IsDigit(text[i])) {
            ++i;
            ++digits;
        }
    }
    // A lone sign or a lone "." has no digits and fails here.
    if (digits == 0) {
        return false;
    }
    // An 'e' with no digits after it is left unread, so "1e" then fails the end check.
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        qsizetype j = i + 1;
        if (j < n && (text[j] == u'+' || text[j] == u'-')) {
            ++j;
        }
        if (j < n && IsDigit(text[j])) {
            while (j < n && IsDigit(text[j])) {
                ++j;
            }
            i = j;
        }
    }
    // The '%' is kept out of the parsed part: "-12.5%" gives -12.5.
    const qsizetype numberEnd = i;
    if (i < n && text[i] == u'%') {
        ++i;
    }
    while (i < n && IsSpace(text[i])) {
        ++i;
    }
    if (i != n) {
        return false;
    }
    bool ok = false;
    value = QStringView(text).mid(start, numberEnd - start).toDouble(&ok);
    // Values that do not fit a finite double are rejected, so such a text is not decimal.
    return ok && std::isfinite(value);
}

int HexValue(QChar c) {
    const char16_t u = c.unicode();
    // Setting bit 0x20 turns 'A'..'F' into 'a'..'f', so 'B' gives 11; callers pass only hex
    // digits.
    return u <= u'9' ? u - u'0' : (u | 0x20) - u'a' + 10;
}

// Values of any length: more significant digits is larger, else the first differing digit.
int CompareHexDigits(const CellKey& a, const CellKey& b) {
    // With leading zeros gone, more significant digits means a larger value, so "1A" sorts after
    // "F".
    if (a.hexLength != b.hexLength) {
        return a.hexLength < b.hexLength ? -1 : 1;
    }
    // Up to 16 digits fit hexValue exactly; longer runs are compared digit by digit from the most
    // significant.
    if (a.hexLength <= 16) {
        return a.hexValue < b.hexValue ? -1 : (a.hexValue > b.hexValue ? 1 : 0);
    }
    for (qsizetype i = 0; i < a.hexLength; ++i) {
        const int da = HexValue(a.text[a.hexBegin + i]);
        const int db = HexValue(b.text[b.hexBegin + i]);
        if (da != db) {
            return da < db ? -1 : 1;
        }
    }
    return 0;
}

template <typename T>
int Sign(T a, T b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

const QStringList& DateFormats() {
    // Each date format is paired with each time format, and the date-only formats come last; the
    // first match wins, so the locale's short format beats the numeric forms on an ambiguous date.
    static const QStringList formats = [] {
        const QLocale locale = QLocale::system();
        const QStringList dates = {locale.dateFormat(QLocale::ShortFormat),
                                   QStringLiteral("yyyy/M/d"), QStringLiteral("yyyy-M-d"),
                                   QStringLiteral("M/d/yyyy"), QStringLiteral("d.M.yyyy")};
        const QStringList times = {locale.timeFormat(QLocale::ShortFormat),
                                   locale.timeFormat(QLocale::LongFormat),
                                   QStringLiteral("H:mm:ss"),
                                   QStringLiteral("H:mm"),
                                   QStringLiteral("h:mm:ss AP"),
                                   QStringLiteral("h:mm AP")};
        QStringList all;
        for (const QString& d : dates) {
            for (const QString& t : times) {
                all << d + QLatin1Char(' ') + t;
            }
        }
        all << dates;
        return all;
    }();
    return formats;
}

const QStringList& TimeFormats() {
    // These are tried before DateFormats, so a bare time such as "9:05" is read as a time of day
    // only.
    static const QStringList formats = {QStringLiteral("H:mm:ss"), QStringLiteral("H:mm"),
                                        QStringLiteral("h:mm:ss AP"), QStringLiteral("h:mm AP"),
                                        QLocale::system().timeFormat(QLocale::ShortFormat)};
    return formats;
}

const QStringList& DayHalfDesignators() {
    static const QStringList designators = [] {
        const QLocale locale = QLocale::system();
        QStringList list = {QStringLiteral("AM"), QStringLiteral("PM")};
        for (const QString& d : {locale.amText(), locale.pmText()}) {
            if (!d.isEmpty()) {
                list << d;
            }
        }
        return list;
    }();
    return designators;
}

// Only digits, separators and the day-half designators can make a date; anything else is text.
bool MayBeDate(const QString& text) {
    // Every designator in upper and lower case: the only letters a date text may hold.
    static const QString designatorLetters = [] {
        QString letters;
        for (const QString& d : DayHalfDesignators()) {
            letters += d.toUpper() + d.toLower();
        }
        return letters;
    }();
    bool digit = false;
    bool letter = false;
    for (QChar c : text) {
        if (c.isLetter()) {
            if (!designatorLetters.contains(c)) {
                return false;
            }
            letter = true;
        }
        digit = digit || IsDigit(c);
    }
    if (!digit) {
        return false;
    }
    // The letter test alone passes "PAM 3", each of whose letters occurs in AM or PM; removing
    // whole designators leaves "P 3", which fails.
    if (letter) {
        QString rest = text;
        for (const QString& d : DayHalfDesignators()) {
            rest.remove(d, Qt::CaseInsensitive);
        }
        for (QChar c : rest) {
            if (c.isLetter()) {
                return false;
            }
        }
    }
    return true;
}

// A hex key of decimal digits only, without "0x", is the same decimal number; up to 15 digits the
// value is exact in a double, so it needs no second parse (telephone numbers, the usual case).
bool DecimalFromHexDigits(const CellKey& key, double& value) {
    // Up to 15 digits the value is exact in a double; longer digit runs go through ParseDecimal.
    if (!key.isHex || key.hexLength > 15) {
        return false;
    }
    const QString& text = key.text;
    // A "0x" prefix means the digits are hexadecimal, so "0x42" is not read as forty-two;
    // ParseDecimal also stops at its 'x'.
    for (qsizetype i = 0; i < key.hexBegin; ++i) {
        if (text[i] == u'x' || text[i] == u'X') {
            return false;
        }
    }
    uint64_t number = 0;
    // "0042" yields 42 from its two significant digits; "0" has none and yields 0.
    for (qsizetype i = key.hexBegin; i < key.hexBegin + key.hexLength; ++i) {
        if (!IsDigit(text[i])) {
            return false;
        }
        number = number * 10 + static_cast<uint64_t>(text[i].unicode() - u'0');
    }
    value = static_cast<double>(number);
    return true;
}

}  // namespace

std::optional<double> ParseDateText(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || !MayBeDate(trimmed)) {
        return std::nullopt;
    }
    // A time alone lands on day zero, so it sorts by its fraction of the day only.
    for (const QString& format : TimeFormats()) {
        const QTime t = QTime::fromString(trimmed, format);
        if (t.isValid()) {
            return AutomationDate(1899, 12, 30, t.hour(), t.minute(), t.second());
        }
    }
    for (const QString& format : DateFormats()) {
        const QDateTime dt = QDateTime::fromString(trimmed, format);
        // A date-only format gives midnight, so the value is a whole number of days.
        if (dt.isValid()) {
            const QDate d = dt.date();
            const QTime t = dt.time();
            return AutomationDate(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second());
        }
    }
    return std::nullopt;
}

CellKey MakeCellKey(const QString& text, std::optional<double> dateValue) {
    CellKey key;
    key.text = text;
    if (!text.isEmpty()) {
        key.isHex = ParseHex(text, key.hexBegin, key.hexLength);
        // hexValue is filled only for at most 16 digits, the most that fit 64 bits; longer keys
        // compare by their digits.
        if (key.isHex && key.hexLength <= 16) {
            for (qsizetype i = 0; i < key.hexLength; ++i) {
                key.hexValue =
                    key.hexValue << 4 | static_cast<uint64_t>(HexValue(text[key.hexBegin + i]));
            }
        }
        // A plain digit text is both hex and decimal: two such texts meet the hex rule first,
        // while "10" against "9.5" falls to the decimal rule.
        key.isDecimal = DecimalFromHexDigits(key, key.decimal) || ParseDecimal(text, key.decimal);
    }
    // A given date value wins over any parsed one, even for a numeric text.
    if (dateValue) {
        key.isDate = true;
        key.date = *dateValue;
    } else if (!key.isHex && !key.isDecimal) {
        // Numbers never reach the date rule against each other, so only other texts are parsed.
        if (auto d = ParseDateText(text)) {
            key.isDate = true;
            key.date = *d;
        }
    }
    return key;
}

int CompareCellKeys(const CellKey& a, const CellKey& b) {
    // Each rule needs both keys to qualify: "1A" against "2.5" meets neither number rule nor the
    // date rule and falls to code units.
    if (a.isHex && b.isHex) {
        return CompareHexDigits(a, b);
    }
    if (a.isDecimal && b.isDecimal) {
        return Sign(a.decimal, b.decimal);
    }
    if (a.isDate && b.isDate) {
        return Sign(a.date, b.date);
    }
    // Case-sensitive UTF-16 order, so "b" sorts after both "B" and "Z".
    const int c = a.text.compare(b.text, Qt::CaseSensitive);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

int CompareCellTexts(const QString& a, const QString& b) {
    // Parses both texts on every call, unlike keys made once per cell.
    return CompareCellKeys(MakeCellKey(a), MakeCellKey(b));
}

}  // namespace orvix::gui
