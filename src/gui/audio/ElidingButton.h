#pragma once
// A push button that, when narrower than its text, shows the text cut with "…" at its end and
// offers the whole text as its tooltip. text() always holds the whole text. A key hint, when set,
// is shown as the tooltip beside the text. UI thread.
#include <QPushButton>

namespace orvix::gui {

class ElidingButton : public QPushButton {
    Q_OBJECT
public:
    explicit ElidingButton(QWidget* parent = nullptr);

    // Sets the whole text; the tooltip follows.
    void SetFullText(const QString& text);
    // The text as painted at the current width.
    QString ShownText() const;
    // The width that shows `text` whole with a blank on each side.
    int WidthFor(const QString& text) const;
    // The narrowest width that shows `text` whole.
    int LeastWidthFor(const QString& text) const;
    // Room for the text inside the frame at the current width.
    int TextRoom() const;
    // The key that does what the button does ("Space"); shown in the tooltip.
    void SetKeyHint(const QString& key) { keyHint_ = key; }
    // What hovering shows: the whole text with its key, the cut text alone, or nothing.
    QString HoverText() const;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // The style's frame around the text, without our blank beside it.
    int FrameWidth() const;
    void SyncToolTip();

    QString keyHint_;
};

}  // namespace orvix::gui
