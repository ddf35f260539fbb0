/*
 * Three timers decide when a record list is read. Start arms startupLoad_, whose slot loads the
 * backups and hands over to the repeating cardLook_. backupReload_ pauses cardLook_ while the
 * backups are read again and restarts it once that load is under way. Each slot returns early
 * while the context is busy and leaves its timer running, so the timer retries at the same
 * interval. Mount changes reuse LookForCardNow, but only while cardLook_ runs, and stopped_ keeps
 * a late call from starting work after Stop.
 */
#include "gui/app/CardWatch.h"

#include "core/platform/MountWatcher.h"
#include "core/settings/Settings.h"
#include "gui/app/AppContext.h"
#include "gui/base/LangText.h"
#include "gui/device/VolumeWatch.h"
#include "gui/views/COrvixView.h"
#include "gui/views/IPlayerPane.h"

namespace orvix::gui {

namespace {

// Delay from Start to the first backup load, and the retry interval while the program is busy.
constexpr int kStartupLoadMs = 1000;
// Period of the card look after each backup load started here.
constexpr int kCardLookMs = 2000;
// LookForCardSoon restarts cardLook_ with this interval, so looks then repeat every second until a
// backup load sets two seconds again.
constexpr int kSoonMs = 1000;

}  // namespace

CardWatch::CardWatch(AppContext& context, COrvixView& view, QObject* parent)
    : QObject(parent), context_(context), view_(view) {
    // Only connected here: nothing fires until Start or a request method starts a timer.
    connect(&startupLoad_, &QTimer::timeout, this, &CardWatch::StartupLoadNow);
    connect(&cardLook_, &QTimer::timeout, this, &CardWatch::LookForCardNow);
    connect(&backupReload_, &QTimer::timeout, this, &CardWatch::ReloadBackupsNow);
    // Cards are noticed the moment they are mounted; the timer stays for card folders.
    auto* volumeWatch = new VolumeWatch(SystemMountinfoPath(), true, this);
    connect(volumeWatch, &VolumeWatch::VolumesChanged, this, [this, volumeWatch] {
        if (!cardLook_.isActive()) {
            return;  // no card watch now (backups shown on purpose, closing)
        }
        if (context_.IsBusy()) {
            CancelLoadOfRemovedCard();
            volumeWatch->AskAgainSoon();  // a load runs: look once it has ended
            return;
        }
        LookForCardNow();
    });
}

void CardWatch::Start() {
    startupLoad_.start(kStartupLoadMs);
}

void CardWatch::Stop() {
    stopped_ = true;
    startupLoad_.stop();
    cardLook_.stop();
    backupReload_.stop();
}

void CardWatch::ShowCardRecords() {
    // When ShowCard refuses, the panes, columns and status are left as they are.
    if (!context_.loader->ShowCard()) {
        return;
    }
    const RecordStore& store = context_.store;
    const int devType = store.DevType();
    // Type 1 shows the remark column at width 120 and the second device name; any other type hides
    // the column.
    view_.SetRemarkColumnWidth(devType == 1 ? 120 : 0);
    view_.SetDeviceName(SettingText(devType == 1 ? "Device2" : "Device"));
    // cardDetected is optional and is told the card's drive only for type 1.
    if (devType == 1 && context_.cardDetected) {
        context_.cardDetected(store.CardDrive(), 1);
    }
    emit DiskStatusChanged();
    // The program stays busy until the distribution is done; commands wait meanwhile.
    context_.loader->DistributeRecords();
}

void CardWatch::ShowBackups(int devType) {
    if (!context_.store.ShowBackups(devType)) {
        return;
    }
    emit DiskStatusChanged();
    view_.SetRemarkColumnWidth(devType == 1 ? 120 : 0);
    view_.SetDeviceName(SettingText(devType == 1 ? "Device2" : "Device"));
    // The next start shows this type's backups first, since InitInstance reads this setting.
    WriteSettingInt("DevType", devType);
    ReloadBackupsInASecond();
}

void CardWatch::ReloadBackupsLater() {
    if (!context_.store.ShowingBackup()) {
        return;
    }
    ReloadBackupsInASecond();
    emit DiskStatusChanged();
}

void CardWatch::RefreshCurrentList() {
    if (context_.store.ShowingBackup()) {
        ReloadBackupsInASecond();
    } else {
        LookForCardSoon();
    }
    emit DiskStatusChanged();
}

void CardWatch::LookForCardSoon() {
    context_.store.ForgetCard();
    cardLook_.start(kSoonMs);
}

void CardWatch::ReloadBackupsInASecond() {
    // With cardLook_ stopped, neither the timer nor a mount change looks for a card until
    // ReloadBackupsNow restarts it.
    cardLook_.stop();
    backupReload_.start(kSoonMs);
}

void CardWatch::StartupLoadNow() {
    if (context_.IsBusy()) {
        return;  // a load started first: try again a second later
    }
    // Stopped only once a load can start, so the start-up load runs exactly once.
    startupLoad_.stop();
    context_.loader->LoadBackups();
    cardLook_.start(kCardLookMs);
}

void CardWatch::CancelLoadOfRemovedCard() {
    const RecordStore& store = context_.store;
    // Cancels only a running card read whose drive is known and no longer present.
    if (store.LoaderBusy() && store.readingCard && store.CardDrive() != 0 &&
        !context_.loader->CardStillPresent()) {
        context_.loader->CancelCardLoad();
    }
}

void CardWatch::LookForCardNow() {
    if (context_.IsBusy() || stopped_) {
        if (!stopped_) {
            CancelLoadOfRemovedCard();
        }
        return;
    }
    RecordStore& store = context_.store;
    // When the card is gone and the backups already show, only a new card is looked for. Otherwise
    // the card's rows leave the panes and the backups of the same type return.
    if (store.CardDrive() != 0 && !context_.loader->CardStillPresent()) {
        store.ForgetCard();
        if (store.ShowingBackup()) {
            context_.loader->DetectCard();
            return;
        }
        // The player let go of the card's rows; what it played must not go on sounding.
        view_.PlayerPane()->Clear();
        context_.bridge.ClearRecordPanes();
        const int devType = store.DevType();
        store.ShowBackups(devType);
        ReloadBackupsLater();
        if (context_.cardRemoved) {
            context_.cardRemoved(devType);
        }
    }
    // A known card whose rows are loaded needs nothing more; otherwise detection runs, also right
    // after a removal.
    if (store.CardDrive() != 0 && !store.cardRecords.Empty()) {
        return;
    }
    context_.loader->DetectCard();
}

void CardWatch::ReloadBackupsNow() {
    if (context_.IsBusy() || stopped_) {
        return;  // fires again a second later
    }
    context_.bridge.ClearRecordPanes();
    context_.loader->LoadBackups();
    // Stopped only after the load starts, so a busy retry keeps the timer running; the card look
    // then resumes every two seconds.
    backupReload_.stop();
    cardLook_.start(kCardLookMs);
}

}  // namespace orvix::gui
