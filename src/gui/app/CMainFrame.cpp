#include "gui/app/CMainFrame.h"

#include <QLabel>

namespace orvix::gui {

CMainFrame::CMainFrame(QWidget* parent) : QMainWindow(parent) {
    auto* placeholder = new QLabel(this);
    placeholder->setAlignment(Qt::AlignCenter);
    setCentralWidget(placeholder);
}

CMainFrame::~CMainFrame() = default;

}  // namespace orvix::gui
