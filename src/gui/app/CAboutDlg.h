#pragma once
// The About box: product, vendor lines from the settings and the version. A click anywhere on it
// closes it. UI thread.
#include <QDialog>

namespace orvix::gui {

class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent* event) override;
};

}  // namespace orvix::gui
