/*
 * Builds the five time items shown under the waveform, each a language label with an hh:mm:ss
 * clock. It joins them into one line capped at kTimeStripMaxChars and works out how to lay them
 * out in rows. ArrangeTimeStrip tries arrangements from fewest rows and largest font downwards,
 * measuring each row with TimeStripRowWidth, and returns the first one that fits.
 */
#include "gui/audio/TimeStripText.h"

#include <QFontMetrics>
#include <algorithm>

#include "gui/base/LangText.h"

namespace orvix::gui {

namespace {

// These are language text ids that Lang turns into the item labels.
constexpr int kSelectionStartText = 165;
constexpr int kSelectionEndText = 166;
constexpr int kSelectionLengthText = 167;
constexpr int kTotalText = 168;
constexpr int kPositionText = 193;

const QString kItemSeparator = QStringLiteral("      ");

}  // namespace

// For 3725 seconds this gives 1 hour, 2 minutes and 5 seconds, so "01:02:05". For 360000 seconds
// it gives "100:00:00".
QString ClockText(int seconds) {
    const int hours = seconds / 3600;
    const int minutes = (seconds % 3600) / 60;
    const int rest = seconds % 3600 - minutes * 60;
    return QString::asprintf("%02d:%02d:%02d", hours, minutes, rest);
}

QStringList TimeStripItems(int selectionStart, int selectionEnd, int selectionLength, int position,
                           int total) {
    // Position comes before total here, whatever the order of the ids above.
    const struct {
        int label;
        int seconds;
    } items[] = {
        {kSelectionStartText, selectionStart},
        {kSelectionEndText, selectionEnd},
        {kSelectionLengthText, selectionLength},
        {kPositionText, position},
        {kTotalText, total},
    };
    QStringList texts;
    for (const auto& item : items) {
        texts << Lang(item.label) + QLatin1Char(' ') + ClockText(item.seconds);
    }
    return texts;
}

QString TimeStripText(int selectionStart, int selectionEnd, int selectionLength, int position,
                      int total) {
    QString line = TimeStripItems(selectionStart, selectionEnd, selectionLength, position, total)
                       .join(kItemSeparator);
    // Truncation cuts the tail of the joined line, so long labels cost the last items first.
    line.truncate(kTimeStripMaxChars);
    return line;
}

int TimeStripRowWidth(const TimeStripArrangement& arrangement, const QStringList& items, int first,
                      int count) {
    const QFontMetrics metrics(arrangement.font);
    int width = 0;
    // The last row may hold fewer items. With 5 items and a perRow of 2, the row starting at 4
    // measures only item 4.
    const int last = std::min<int>(first + count, static_cast<int>(items.size()));
    for (int i = first; i < last; ++i) {
        // The gap is counted only between items, never before the first one.
        width += metrics.horizontalAdvance(items[i]) + (i > first ? arrangement.gap : 0);
    }
    return width;
}

TimeStripArrangement ArrangeTimeStrip(const QFont& font, const QStringList& items, int width) {
    // A font set in points reports no pixel size, so its line height is used instead.
    const int size = font.pixelSize() > 0 ? font.pixelSize() : QFontMetrics(font).height();
    const int count = static_cast<int>(items.size());
    TimeStripArrangement arrangement;
    // More rows before a smaller font: the strip has room for a few rows, and a font much smaller
    // than the list's is hard to read.
    for (const int rows : {1, 2, 3, kTimeStripItems}) {
        // The order tried is 1 row at the font's size, 1 row at size-2, 2 rows at size, and so on,
        // never going below 8 pixels.
        for (const int pixels : {size, size - 2}) {
            arrangement.font = font;
            arrangement.font.setPixelSize(std::max(pixels, 8));
            arrangement.rows = rows;
            // This is ceiling division: 5 items over 2 rows gives 3 a row, over 3 rows 2 a row,
            // and over 5 rows 1.
            arrangement.perRow = (count + rows - 1) / rows;
            // A wide line keeps the old six blanks; rows of a narrow strip close up a little.
            const int blanks = rows == 1 ? kItemSeparator.size() : 3;
            arrangement.gap = QFontMetrics(arrangement.font).horizontalAdvance(QLatin1Char(' ')) *
                              static_cast<int>(blanks);
            bool fits = true;
            // Every row must fit. With no items the loop is skipped, and the first arrangement
            // counts as fitting.
            for (int first = 0; first < count; first += arrangement.perRow) {
                fits = fits &&
                       TimeStripRowWidth(arrangement, items, first, arrangement.perRow) <= width;
            }
            if (fits) {
                arrangement.fits = true;
                return arrangement;
            }
        }
    }
    // The last arrangement tried, five rows at the smaller size, is returned with fits set to
    // false.
    arrangement.fits = false;
    return arrangement;
}

}  // namespace orvix::gui
