#pragma once
// The line of five times under the waveform: selection start, end and length, play position and
// total length, each "<label> hh:mm:ss" with its language label, six blanks between items. A strip
// narrower than the line shows the items in rows (see ArrangeTimeStrip). Pure functions of their
// inputs and the language texts; any thread.
#include <QFont>
#include <QString>
#include <QStringList>

namespace orvix::gui {

// The line holds at most this many characters; longer labels are cut at its end.
inline constexpr int kTimeStripMaxChars = 511;
inline constexpr int kTimeStripItems = 5;

// "hh:mm:ss" of a count of seconds (hours keep all their digits).
QString ClockText(int seconds);

// The five items in reading order, each "<label> hh:mm:ss".
QStringList TimeStripItems(int selectionStart, int selectionEnd, int selectionLength, int position,
                           int total);

QString TimeStripText(int selectionStart, int selectionEnd, int selectionLength, int position,
                      int total);

// How the items share the strip: `perRow` items a row in reading order, `rows` rows, drawn in
// `font` with `gap` pixels between the items of a row. `fits` is false when even the smallest
// arrangement is wider than the strip (its items are then cut).
struct TimeStripArrangement {
    QFont font;
    int perRow = kTimeStripItems;
    int rows = 1;
    int gap = 0;
    bool fits = true;
};

// The first arrangement whose widest row fits `width`: one row, then two, three and five rows,
// each first at the font's own size and then a little smaller. `items` are measured as given,
// so the caller passes its widest texts.
TimeStripArrangement ArrangeTimeStrip(const QFont& font, const QStringList& items, int width);

// Width of one row of `count` items from `first` at the arrangement's font and gap.
int TimeStripRowWidth(const TimeStripArrangement& arrangement, const QStringList& items, int first,
                      int count);

}  // namespace orvix::gui
