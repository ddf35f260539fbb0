#pragma once
// The row along the bottom of the player: six buttons and the speed box after them. It sizes
// them at the pane's width so that no text is cut while there is any way to show it whole (a
// button too narrow for its text elides it), and mirrors the row in a right-to-left language.
// UI thread.
#include <QComboBox>
#include <QWidget>
#include <array>

namespace orvix::gui {

class ElidingButton;

class PlayerButtonRow {
public:
    static constexpr int kCount = 6;
    static constexpr int kHeight = 25;
    using Widths = std::array<int, kCount>;
    // A button: its control id, its text, and whether it also says "Pause" (while its mode plays).
    struct Entry {
        int id;
        int text;
        bool pauses;
    };
    using Entries = std::array<Entry, kCount>;

    // Makes the buttons, in reading order, then the speed box, as children of `pane`.
    PlayerButtonRow(QWidget* pane, const Entries& buttons, int pauseText);

    // Null when no button has `id`.
    ElidingButton* Button(int id) const;
    const std::array<ElidingButton*, kCount>& Buttons() const { return buttons_; }
    int IdAt(size_t index) const { return entries_[index].id; }
    QComboBox* SpeedBox() const { return speedBox_; }

    // Every button its own text in the current language.
    void SetTexts();
    // The buttons that say "Pause": `pausing` (0 for none) says it, the others their own text.
    void ShowPause(int pausing);
    // Places the row along the bottom of a pane `cx` by `cy` pixels.
    void LayOut(int cx, int cy);

    // Widths of the buttons in a row `available` pixels wide, from what each needs with a blank
    // beside its text and without it (see the .cpp).
    static Widths ShareOut(int available, const Widths& needs, const Widths& leastNeeds);

private:
    // Comfortable: whole texts with a blank beside them; least: whole texts, nothing more.
    enum class Fit { kComfortable, kLeast };
    Widths Needs(Fit fit) const;
    // The narrowest the speed box gets: its longest speed still whole.
    int SpeedBoxLeast() const;

    QWidget* pane_;
    Entries entries_;
    int pauseText_;
    std::array<ElidingButton*, kCount> buttons_{};
    QComboBox* speedBox_ = nullptr;
};

}  // namespace orvix::gui
