#pragma once
// The application object: single instance, language and device type at start, the main window,
// and an orderly end. Lives on the UI thread for the whole process.
#include <QApplication>
#include <memory>

#include "gui/app/SingleInstanceLock.h"

namespace orvix::gui {

class CMainFrame;

inline constexpr const char* kVersionText = "1.0.0.17 20110810";

class COrvixApp : public QApplication {
    Q_OBJECT
public:
    COrvixApp(int& argc, char** argv);
    ~COrvixApp() override;

    // False when another instance runs: the process then ends without a window or message.
    bool InitInstance();
    int ExitInstance(int result);

    CMainFrame* MainFrame() const { return mainFrame_.get(); }
    int DevType() const { return devType_; }

    static COrvixApp* Instance();
    // "%s  %s" with the product name and the version.
    static QString MainTitle();

private:
    void ApplySkin();

    SingleInstanceLock instanceLock_;
    std::unique_ptr<CMainFrame> mainFrame_;
    int devType_ = 0;
};

}  // namespace orvix::gui
