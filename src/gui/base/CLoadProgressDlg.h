#pragma once
// The load progress window: a caption, a centred text line ("G:\...\x.wav 12/300" or "12/300")
// above a bar. A line too long for the window loses its middle, so that the start of the path
// and the file name stay readable. Modeless, hidden until a load shows it. UI thread only;
// workers reach it through the store bridge.
#include <QDialog>

class QProgressBar;

namespace orvix::gui {

class MiddleElidedLabel;

class CLoadProgressDlg : public QDialog {
    Q_OBJECT
public:
    explicit CLoadProgressDlg(QWidget* parent = nullptr);

    // Shows the window centred over its parent with range 0..total and position 0.
    void Start(const QString& caption, int total);
    void SetProgress(int position, const QString& text);
    void Finish();

    // The whole line, and the line as the window shows it.
    QString Text() const;
    QString ShownText() const;
    int Position() const;
    int Total() const;

private:
    MiddleElidedLabel* text_;
    QProgressBar* bar_;
};

}  // namespace orvix::gui
