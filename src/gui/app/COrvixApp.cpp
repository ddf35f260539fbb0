#include "gui/app/COrvixApp.h"

#include <QFile>
#include <QScreen>
#include <QStyle>

#include "core/settings/Settings.h"
#include "gui/app/CMainFrame.h"

namespace orvix::gui {

COrvixApp::COrvixApp(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(QStringLiteral("Orvix"));
}

COrvixApp::~COrvixApp() = default;

COrvixApp* COrvixApp::Instance() { return qobject_cast<COrvixApp*>(QCoreApplication::instance()); }

QString COrvixApp::MainTitle() {
    return QStringLiteral("%1  %2").arg(QString::fromStdString(GetSettingString("Software")),
                                        QString::fromLatin1(kVersionText));
}

bool COrvixApp::InitInstance() {
    if (!instanceLock_.TryAcquire()) {
        return false;
    }
    SetCurrentLanguage(LanguageFromSetting(GetSettingString("Language")));
    devType_ = GetSettingInt("DevType") == 1 ? 1 : 0;
    ApplySkin();

    mainFrame_ = std::make_unique<CMainFrame>();
    mainFrame_->setWindowTitle(MainTitle());
    mainFrame_->resize(1100, 720);
    if (QScreen* screen = primaryScreen()) {
        mainFrame_->move(screen->availableGeometry().center() - mainFrame_->rect().center());
    }
    mainFrame_->show();
    return true;
}

int COrvixApp::ExitInstance(int result) {
    mainFrame_.reset();
    instanceLock_.Release();
    return result;
}

void COrvixApp::ApplySkin() {
    QFile skin(QString::fromStdString(GetModuleDirectory()) + QStringLiteral("/Skin/Office2007.qss"));
    if (skin.open(QIODevice::ReadOnly)) {
        setStyleSheet(QString::fromUtf8(skin.readAll()));
    }
}

}  // namespace orvix::gui
