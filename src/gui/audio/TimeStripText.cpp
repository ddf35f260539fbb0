#include "gui/audio/TimeStripText.h"

#include "gui/base/LangText.h"

namespace orvix::gui {

namespace {

constexpr int kSelectionStartText = 165;
constexpr int kSelectionEndText = 166;
constexpr int kSelectionLengthText = 167;
constexpr int kTotalText = 168;
constexpr int kPositionText = 193;

}  // namespace

QString ClockText(int seconds) {
    const int hours = seconds / 3600;
    const int minutes = (seconds % 3600) / 60;
    const int rest = seconds % 3600 - minutes * 60;
    return QString::asprintf("%02d:%02d:%02d", hours, minutes, rest);
}

QString TimeStripText(int selectionStart, int selectionEnd, int selectionLength, int position,
                      int total) {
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
    QString line;
    for (const auto& item : items) {
        if (!line.isEmpty()) {
            line += QStringLiteral("      ");
        }
        line += Lang(item.label) + QLatin1Char(' ') + ClockText(item.seconds);
    }
    line.truncate(kTimeStripMaxChars);
    return line;
}

}  // namespace orvix::gui
