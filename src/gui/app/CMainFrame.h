#pragma once
// The single top-level window: hosts the record view, the menus and the status bar.
#include <QMainWindow>

namespace orvix::gui {

class CMainFrame : public QMainWindow {
    Q_OBJECT
public:
    explicit CMainFrame(QWidget* parent = nullptr);
    ~CMainFrame() override;
};

}  // namespace orvix::gui
