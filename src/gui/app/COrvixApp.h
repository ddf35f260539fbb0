#pragma once
// The application object: single instance (a second start brings the running window to the front),
// language and device type at start, the record store (through its AppContext), the wave output
// engine, the main window, and an orderly end. Lives on the UI thread for the whole process.
#include <QApplication>
#include <memory>

#include "gui/app/SingleInstanceLock.h"

namespace orvix::gui {

class AppContext;
class CMainFrame;
class COrvixDoc;
class InstanceChannel;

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
    AppContext* Context() const { return context_.get(); }
    int DevType() const;

    static COrvixApp* Instance();
    // "%s  %s" with the product name and the version.
    static QString MainTitle();
    // Reads the skin beside the program (Skin/Office2007.qss) and applies it; silent when absent.
    static void ApplySkin();

private:
    SingleInstanceLock instanceLock_;
    std::unique_ptr<InstanceChannel> instanceChannel_;
    std::unique_ptr<AppContext> context_;
    std::unique_ptr<COrvixDoc> document_;
    std::unique_ptr<CMainFrame> mainFrame_;
};

}  // namespace orvix::gui
