#include "gui/audio/PlayerButtonRow.h"

#include <QStyle>
#include <algorithm>
#include <cstdint>
#include <numeric>

#include "gui/audio/ElidingButton.h"
#include "gui/base/LangText.h"

namespace orvix::gui {

namespace {

constexpr int kButtonGap = 3;
constexpr int kMargin = 2;
constexpr int kSpeedArrowRoom = 24;

}  // namespace

PlayerButtonRow::PlayerButtonRow(QWidget* pane, const Entries& buttons, int pauseText)
    : pane_(pane), entries_(buttons), pauseText_(pauseText) {
    for (size_t i = 0; i < buttons_.size(); ++i) {
        auto* button = new ElidingButton(pane);
        button->setObjectName(QString::number(entries_[i].id));
        button->setAutoDefault(false);
        buttons_[i] = button;
    }
    speedBox_ = new QComboBox(pane);
    speedBox_->setObjectName(QStringLiteral("speed"));
}

ElidingButton* PlayerButtonRow::Button(int id) const {
    for (size_t i = 0; i < buttons_.size(); ++i) {
        if (entries_[i].id == id) {
            return buttons_[i];
        }
    }
    return nullptr;
}

void PlayerButtonRow::SetTexts() {
    for (size_t i = 0; i < buttons_.size(); ++i) {
        buttons_[i]->SetFullText(Lang(entries_[i].text));
    }
}

void PlayerButtonRow::ShowPause(int pausing) {
    for (size_t i = 0; i < buttons_.size(); ++i) {
        if (entries_[i].pauses) {
            buttons_[i]->SetFullText(
                Lang(entries_[i].id == pausing ? pauseText_ : entries_[i].text));
        }
    }
}

PlayerButtonRow::Widths PlayerButtonRow::Needs(Fit fit) const {
    // What each button needs for the longest text it shows: a play button also says "Pause".
    Widths needs{};
    for (size_t i = 0; i < buttons_.size(); ++i) {
        auto width = [&](const QString& text) {
            return fit == Fit::kComfortable ? buttons_[i]->WidthFor(text)
                                            : buttons_[i]->LeastWidthFor(text);
        };
        needs[i] = width(Lang(entries_[i].text));
        if (entries_[i].pauses) {
            needs[i] = std::max(needs[i], width(Lang(pauseText_)));
        }
    }
    return needs;
}

int PlayerButtonRow::SpeedBoxLeast() const {
    // The widest speed and the drop-down arrow.
    int text = 0;
    for (int i = 0; i < speedBox_->count(); ++i) {
        text = std::max(text, speedBox_->fontMetrics().horizontalAdvance(speedBox_->itemText(i)));
    }
    return text + kSpeedArrowRoom;
}

PlayerButtonRow::Widths PlayerButtonRow::ShareOut(int available, const Widths& needs,
                                                  const Widths& leastNeeds) {
    const int count = static_cast<int>(needs.size());
    const int equal = std::max(available / count, 0);
    Widths widths{};
    if (*std::max_element(needs.begin(), needs.end()) <= equal) {
        // Equal buttons while every text fits in an equal share; the odd pixels go to the first.
        for (int i = 0; i < count; ++i) {
            widths[i] = equal + (i < available % count ? 1 : 0);
        }
        return widths;
    }
    // Each keeps what it needs, with its text's blank margins or, short of room, without them,
    // and the rest is shared out, so no text is cut.
    for (const Widths& keep : {needs, leastNeeds}) {
        const int total = std::accumulate(keep.begin(), keep.end(), 0);
        if (total <= available) {
            const int extra = available - total;
            for (int i = 0; i < count; ++i) {
                widths[i] = keep[i] + extra / count + (i < extra % count ? 1 : 0);
            }
            return widths;
        }
    }
    // Too narrow for every whole text: each gives up the same part of its need, and is elided.
    const int total = std::accumulate(needs.begin(), needs.end(), 0);
    for (int i = 0; i < count; ++i) {
        widths[i] =
            static_cast<int>(static_cast<int64_t>(needs[i]) * std::max(available, 0) / total);
    }
    return widths;
}

void PlayerButtonRow::LayOut(int cx, int cy) {
    const int count = static_cast<int>(buttons_.size());
    // The speed box closes the row, after Next. Where room is short it gives up its spare
    // width, the buttons then the blank beside their texts, and last the box its place, before
    // any button has to cut its text: [ and ] still work.
    const int rowRoom = cx - 2 * kMargin - count * kButtonGap;
    const auto rest = [rowRoom](const Widths& needs) {
        return rowRoom - std::accumulate(needs.begin(), needs.end(), 0);
    };
    const Widths needs = Needs(Fit::kComfortable);
    const Widths leastNeeds = Needs(Fit::kLeast);
    const int speedLeast = SpeedBoxLeast();
    const bool speedShown = rest(leastNeeds) >= speedLeast;
    const int speedWidth =
        speedShown ? std::max(speedLeast, std::min(rest(needs), speedBox_->sizeHint().width())) : 0;
    speedBox_->setVisible(speedShown);
    const Widths widths =
        ShareOut(rowRoom - (speedShown ? speedWidth : -kButtonGap), needs, leastNeeds);
    const QRect pane(0, 0, cx, cy);
    const Qt::LayoutDirection direction = pane_->layoutDirection();
    int x = kMargin;
    for (int i = 0; i < count; ++i) {
        const QRect place(x, cy - kHeight - 1, widths[i], kHeight);
        // The row reads from the right in a right-to-left language, as the rest of the window.
        buttons_[i]->setGeometry(QStyle::visualRect(direction, pane, place));
        x += widths[i] + kButtonGap;
    }
    const QRect speedPlace(x, cy - kHeight - 1, speedWidth, kHeight);
    speedBox_->setGeometry(QStyle::visualRect(direction, pane, speedPlace));
}

}  // namespace orvix::gui
