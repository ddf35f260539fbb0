#include "gui/app/COrvixApp.h"

#include <QFile>
#include <QScreen>

#include "core/platform/TextCodec.h"
#include "core/platform/VolumeTable.h"
#include "core/settings/ProgramFiles.h"
#include "core/settings/Settings.h"
#include "gui/app/AppContext.h"
#include "gui/app/CMainFrame.h"
#include "gui/app/COrvixDoc.h"
#include "gui/app/FirstFrameExit.h"
#include "gui/app/InstanceChannel.h"
#include "gui/audio/QtAudioSink.h"
#include "gui/base/BringToFront.h"
#include "gui/base/LangText.h"

namespace orvix::gui {

COrvixApp::COrvixApp(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(QStringLiteral("Orvix"));
    // Lets the desktop match the window to the installed menu entry and its icon.
    setDesktopFileName(QStringLiteral("com.vesk.orvix"));
}

COrvixApp::~COrvixApp() {
    mainFrame_.reset();
    context_.reset();
}

COrvixApp* COrvixApp::Instance() {
    return qobject_cast<COrvixApp*>(QCoreApplication::instance());
}

int COrvixApp::DevType() const {
    return context_ ? context_->store.DevType() : 0;
}

QString COrvixApp::MainTitle() {
    return QStringLiteral("%1  %2").arg(QString::fromStdString(GetSettingString("Software")),
                                        QString::fromLatin1(kVersionText));
}

bool COrvixApp::InitInstance() {
    if (!instanceLock_.TryAcquire()) {
        InstanceChannel::SendActivate(InstanceChannel::SocketPath());
        return false;
    }
    // Listening before the slow part of the start: a second start meanwhile waits in the queue.
    instanceChannel_ = std::make_unique<InstanceChannel>();
    instanceChannel_->Listen(InstanceChannel::SocketPath());
    connect(instanceChannel_.get(), &InstanceChannel::ActivateRequested, this, [this] {
        if (mainFrame_) {
            BringToFront(*mainFrame_);
        }
    });
    SetCurrentLanguage(LanguageFromSetting(GetSettingString("Language")));
    SetConfiguredAnsiCodePage(GetSettingInt("CodePage"));
    SystemVolumes().SetCardFoldersSetting(GetSettingString("CardFolders"));
    QtAudioSink::Install();
    context_ = std::make_unique<AppContext>();
    // The backups of the device type kept from last time, until a card is found.
    context_->store.ShowBackups(GetSettingInt("DevType") == 1 ? 1 : 0);
    ApplyLanguageLook();
    ApplySkin();

    document_ = std::make_unique<COrvixDoc>();
    mainFrame_ = std::make_unique<CMainFrame>(*context_);
    context_->waveOut.Open(WAVEOUT_IMA_ADPCM);
    mainFrame_->setWindowTitle(MainTitle());
    QSize size(1240, 760);
    if (QScreen* screen = primaryScreen()) {
        // Room for the window's frame on small screens.
        size = size.boundedTo(screen->availableGeometry().size() - QSize(40, 60));
        mainFrame_->resize(size);
        mainFrame_->move(screen->availableGeometry().center() - mainFrame_->rect().center());
    } else {
        mainFrame_->resize(size);
    }
    mainFrame_->RestoreWindowState();
    ExitAfterFirstFrameIfAsked(*mainFrame_);
    mainFrame_->show();
    return true;
}

int COrvixApp::ExitInstance(int result) {
    if (context_) {
        context_->StopWorkers();
    }
    // Windows first (the category-1 list saves its column widths), then the records.
    mainFrame_.reset();
    document_.reset();
    if (context_) {
        context_->waveOut.Close();
    }
    context_.reset();
    instanceChannel_.reset();
    instanceLock_.Release();
    return result;
}

void COrvixApp::ApplySkin() {
    QFile skin(QString::fromStdString(FindProgramDataFile("Skin/Office2007.qss").string()));
    if (skin.open(QIODevice::ReadOnly)) {
        qApp->setStyleSheet(QString::fromUtf8(skin.readAll()));
    }
}

}  // namespace orvix::gui
