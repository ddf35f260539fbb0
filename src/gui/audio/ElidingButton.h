#pragma once
// A push button that, when narrower than its text, shows the text cut with "…" at its end and
// offers the whole text as its tooltip. text() always holds the whole text. UI thread.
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
    // The narrowest width that shows `text` whole.
    int WidthFor(const QString& text) const;
    // Room for the text inside the frame at the current width.
    int TextRoom() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    int FrameWidth() const;
    void SyncToolTip();
};

}  // namespace orvix::gui
