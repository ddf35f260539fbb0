#pragma once
// The line of five times under the waveform: selection start, end and length, play position and
// total length, each "<label> hh:mm:ss" with its language label, six blanks between items.
// Pure function of its inputs and the language texts; any thread.
#include <QString>

namespace orvix::gui {

// The line holds at most this many characters; longer labels are cut at its end.
inline constexpr int kTimeStripMaxChars = 511;

// "hh:mm:ss" of a count of seconds (hours keep all their digits).
QString ClockText(int seconds);

QString TimeStripText(int selectionStart, int selectionEnd, int selectionLength, int position,
                      int total);

}  // namespace orvix::gui
