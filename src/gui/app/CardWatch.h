#pragma once
// The card watch: which record list the panes show as cards come and go. A second after start it
// loads the backups; then it looks for the card every two seconds and whenever the mounts
// change, has a card that appears loaded, and brings the backups back when the card goes. The
// menu's switches between the card and the backups, and the reloads after a change, come
// through here too. While the program is busy nothing starts: a timer tries again later.
// UI thread only.
#include <QObject>
#include <QTimer>

namespace orvix::gui {

class AppContext;
class COrvixView;

class CardWatch : public QObject {
    Q_OBJECT
public:
    CardWatch(AppContext& context, COrvixView& view, QObject* parent = nullptr);

    // Loads the backups a second from now, then watches for the card.
    void Start();
    // For closing: no timer fires any more, and no look for the card or reload of the backups
    // starts.
    void Stop();

    // The panes show the card's records again (the command; the caller checks that the program
    // is not busy).
    void ShowCardRecords();
    // The panes show the backups of `devType`, read a second later; the card is not watched
    // meanwhile.
    void ShowBackups(int devType);
    // While the backups are shown: they are read again a second later.
    void ReloadBackupsLater();
    // The shown list, card or backups, is read again a second later.
    void RefreshCurrentList();
    // The card is forgotten and looked for again a second later.
    void LookForCardSoon();

    // What the timers do, done now. Each does nothing while the program is busy (its timer
    // tries again).
    // The start-up load: the backups, then the card watch every two seconds.
    void StartupLoadNow();
    // Loads a card that appeared; a card that went takes its rows with it and the backups come
    // back.
    void LookForCardNow();
    void ReloadBackupsNow();

    bool StartupLoadPending() const { return startupLoad_.isActive(); }
    bool WatchingCard() const { return cardLook_.isActive(); }
    bool BackupReloadPending() const { return backupReload_.isActive(); }
    // Tests drive the watch themselves.
    void CancelStartupLoad() { startupLoad_.stop(); }
    void StopWatchingCard() { cardLook_.stop(); }
    void CancelBackupReload() { backupReload_.stop(); }
    void WatchCardEvery(int ms) { cardLook_.start(ms); }

signals:
    // The status bar's free space may now be of another place.
    void DiskStatusChanged();

private:
    // A card pulled while its records load: the load ends, its partial list is not shown.
    void CancelLoadOfRemovedCard();
    void ReloadBackupsInASecond();

    AppContext& context_;
    COrvixView& view_;
    QTimer startupLoad_;
    QTimer cardLook_;
    QTimer backupReload_;
    bool stopped_ = false;
};

}  // namespace orvix::gui
