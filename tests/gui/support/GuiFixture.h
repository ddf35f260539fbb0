#pragma once
// A sandbox for tests of the desktop program: a private config folder (ORVIX_HOME) with its own
// VeskSet.ini, a private runtime folder for the single-instance lock, card folders listed in
// ORVIX_CARD_DIRS, a backup store, and the real main frame on the offscreen platform, or the record
// view alone on a stub context for a test of one feature. Message boxes are answered by the
// fixture and recorded.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/platform/VolumeTable.h"
#include "core/settings/Settings.h"
#include "core/store/CallRecord.h"
#include "gui/app/AppContext.h"
#include "gui/app/CMainFrame.h"
#include "gui/app/CardWatch.h"
#include "gui/base/LangText.h"
#include "gui/base/MessageBoxes.h"
#include "gui/support/CPlayerPanePlaceholder.h"
#include "gui/support/StubViewContext.h"
#include "gui/views/COrvixView.h"
#include "gui/views/CRecordListPane.h"
#include "support/TempDir.h"
#include "support/store/CardLogWriter.h"
#include "support/store/RecordingStub.h"
#include "support/store/StoreFixture.h"

namespace orvix::gui::test {

class GuiFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Settings lines added to [Setting] before the frame starts ("Key=Value").
    void WriteSettings(const std::vector<std::string>& lines);
    std::string SettingsText() const;

    // A card folder with CallLog.dat of `entries` and, where `recordingSizes` gives a size above
    // 0, a recorder .wav of that size at the entry's path. ListCards() makes it a card.
    std::filesystem::path MakeCard(int devType, const std::vector<orvix::test::CardEntry>& entries,
                                   const std::vector<size_t>& recordingSizes = {});
    void ListCards(const std::vector<std::filesystem::path>& cards);
    std::string BackupPath() const;
    void WriteBackupLog(int devType, int yyyymm, const std::vector<CallRecord>& records) const;

    // `restoreWindowState`: the frame takes the state its last window saved, as the program does.
    void StartFrame(bool restoreWindowState = false);
    // The record view alone on a stub context, without the frame, the loader or the device;
    // `wire` plugs in the feature under test.
    void StartView(const std::function<void(COrvixView& view, ViewContext& context)>& wire = {});
    // The context of the frame or of the view alone, whichever was started.
    ViewContext& Context() const;
    // Loads the backups (the start-up load) and looks for the card, then waits until idle.
    void LoadEverything();
    // Processes events until `done` holds or `ms` pass.
    static bool WaitFor(const std::function<bool()>& done, int ms = 10000);
    // Waits until no load runs and every recording fact has arrived.
    bool WaitIdle(int ms = 10000);

    int Rows(int category) const;
    COrvixView* View() const;

    orvix::test::TempDir dir_;
    std::unique_ptr<AppContext> context_;
    std::unique_ptr<CMainFrame> frame_;
    std::unique_ptr<StubViewContext> stubContext_;
    std::unique_ptr<COrvixView> viewAlone_;
    std::vector<MessageRequest> messages_;
    QMessageBox::StandardButton answer_ = QMessageBox::Yes;

private:
    MessageAnswerer previousAnswerer_;
    std::vector<std::string> settings_;
};

// A card entry with a recording path of its own.
orvix::test::CardEntry Entry(int callType, const std::string& number, int day, int hour,
                             int devType = 0, uint8_t mark = 0);

inline orvix::test::CardEntry Entry(int callType, const std::string& number, int day, int hour,
                                    int devType, uint8_t mark) {
    orvix::test::CardEntry e;
    e.callType = static_cast<uint8_t>(callType);
    e.number = number;
    e.day = day;
    e.hour = hour;
    e.mark = mark;
    const char* token = callType == 4                      ? "O"
                        : (callType == 5 || callType == 6) ? "NOTE"
                        : callType == 7                    ? "TRIG"
                                                           : "I";
    e.path = orvix::test::RecorderPath(devType, e, 15, token);
    return e;
}

inline void GuiFixture::SetUp() {
    std::filesystem::create_directories(dir_.Path() / "home/Config");
    std::filesystem::create_directories(dir_.Path() / "run");
    setenv("ORVIX_HOME", (dir_.Path() / "home").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (dir_.Path() / "run").c_str(), 1);
    unsetenv("ORVIX_CARD_DIRS");
    SystemVolumes().Rescan();
    settings_ = {"Language=English", "Software=Orvix Call Manager", "Device=Orvix",
                 "Device2=Tandro", "BackupPath=" + BackupPath()};
    WriteSettings({});
    SetCurrentLanguage(kEnglish);
    ApplyLanguageLook();
    previousAnswerer_ = SetMessageAnswererForTesting([this](const MessageRequest& request) {
        messages_.push_back(request);
        return answer_;
    });
}

inline void GuiFixture::TearDown() {
    if (frame_) {
        frame_->close();
    }
    frame_.reset();
    context_.reset();
    viewAlone_.reset();
    stubContext_.reset();
    SetMessageAnswererForTesting(std::move(previousAnswerer_));
    unsetenv("ORVIX_CARD_DIRS");
    SystemVolumes().Rescan();
    SetCurrentLanguage(kEnglish);
    ApplyLanguageLook();
    QApplication::processEvents();
}

inline void GuiFixture::WriteSettings(const std::vector<std::string>& lines) {
    settings_.insert(settings_.end(), lines.begin(), lines.end());
    std::ofstream out(dir_.Path() / "home/Config/VeskSet.ini", std::ios::trunc);
    out << "[Setting]\n";
    for (const auto& line : settings_) {
        out << line << "\n";
    }
}

inline std::string GuiFixture::SettingsText() const {
    return dir_.Read("home/Config/VeskSet.ini");
}

inline std::string GuiFixture::BackupPath() const {
    return (dir_.Path() / "backup").string() + "/";
}

inline std::filesystem::path GuiFixture::MakeCard(
    int devType, const std::vector<orvix::test::CardEntry>& entries,
    const std::vector<size_t>& recordingSizes) {
    static int serial = 0;
    const auto root = dir_.Path() / ("card" + std::to_string(++serial));
    std::filesystem::create_directories(root);
    std::vector<std::vector<uint8_t>> records;
    for (size_t i = 0; i < entries.size(); ++i) {
        records.push_back(orvix::test::CardRecord(devType, entries[i]));
        if (i < recordingSizes.size() && recordingSizes[i] > 0) {
            std::string relative = entries[i].path;
            std::replace(relative.begin(), relative.end(), '\\', '/');
            orvix::test::WriteFileBytes(root / relative,
                                        orvix::test::WavStubBytes(recordingSizes[i]));
        }
    }
    dir_.Write(root.lexically_relative(dir_.Path()) / "CallLog.dat", orvix::test::Concat(records));
    if (devType == 1) {
        dir_.Write(root.lexically_relative(dir_.Path()) / "PhoneBook.dat", std::string(64, '\0'));
    }
    return root;
}

inline void GuiFixture::ListCards(const std::vector<std::filesystem::path>& cards) {
    std::string value;
    for (const auto& c : cards) {
        value += (value.empty() ? "" : ":") + c.string();
    }
    if (value.empty()) {
        unsetenv("ORVIX_CARD_DIRS");
    } else {
        setenv("ORVIX_CARD_DIRS", value.c_str(), 1);
    }
}

inline void GuiFixture::WriteBackupLog(int devType, int yyyymm,
                                       const std::vector<CallRecord>& records) const {
    const auto file = dir_.Path() / "backup" /
                      (devType == 1 ? "VeskDeviceBackupT" : "VeskDeviceBackup") / "CallLog" /
                      (std::to_string(yyyymm) + "CallLogBK.dat");
    orvix::test::WriteFileBytes(file, orvix::test::RecordBytes(records));
}

inline void GuiFixture::StartFrame(bool restoreWindowState) {
    SetCurrentLanguage(LanguageFromSetting(GetSettingString("Language")));
    ApplyLanguageLook();
    context_ = std::make_unique<AppContext>();
    context_->store.ShowBackups(GetSettingInt("DevType") == 1 ? 1 : 0);
    // The player has tests of its own; here a stand-in shows what it was handed.
    context_->makePlayerPane = [](QWidget* parent) -> std::unique_ptr<IPlayerPane> {
        return std::make_unique<CPlayerPanePlaceholder>(parent);
    };
    frame_ = std::make_unique<CMainFrame>(*context_);
    frame_->resize(1200, 800);
    if (restoreWindowState) {
        frame_->RestoreWindowState();
    }
    frame_->show();
    // The test drives the card watch itself.
    frame_->Watch().CancelStartupLoad();
}

inline void GuiFixture::StartView(
    const std::function<void(COrvixView& view, ViewContext& context)>& wire) {
    SetCurrentLanguage(LanguageFromSetting(GetSettingString("Language")));
    ApplyLanguageLook();
    stubContext_ = std::make_unique<StubViewContext>();
    stubContext_->store.SetBackupPath(GetSettingString("BackupPath"));
    stubContext_->store.ShowBackups(GetSettingInt("DevType") == 1 ? 1 : 0);
    viewAlone_ = std::make_unique<COrvixView>(*stubContext_);
    if (wire) {
        wire(*viewAlone_, *stubContext_);
    }
    viewAlone_->resize(1200, 760);
    viewAlone_->show();
}

inline ViewContext& GuiFixture::Context() const {
    if (context_) {
        return *context_;
    }
    return *stubContext_;
}

inline bool GuiFixture::WaitFor(const std::function<bool()>& done, int ms) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > ms) {
            return false;
        }
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

inline bool GuiFixture::WaitIdle(int ms) {
    if (!WaitFor([this] { return !Context().IsBusy(); }, ms)) {
        return false;
    }
    return Context().fileInfo.WaitIdle(ms);
}

inline void GuiFixture::LoadEverything() {
    frame_->Watch().StartupLoadNow();
    ASSERT_TRUE(WaitIdle());
    frame_->Watch().StopWatchingCard();
    frame_->Watch().LookForCardNow();
    ASSERT_TRUE(WaitIdle());
}

inline int GuiFixture::Rows(int category) const {
    return View()->Pane(category)->List()->GetItemCount();
}

inline COrvixView* GuiFixture::View() const {
    return frame_ ? frame_->View() : viewAlone_.get();
}

}  // namespace orvix::gui::test
