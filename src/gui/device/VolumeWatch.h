#pragma once
// Tells the UI thread as soon as the volumes may have changed: the mount table's watch (core)
// and, where the system bus has it, udisks2. Both feed the same card detection as the card
// watch's timer, which stays as the fallback and for card folders. UI thread.
#include <QObject>
#include <filesystem>
#include <memory>

namespace orvix {
class MountWatcher;
}

namespace orvix::gui {

class UDisksWatcher;

class VolumeWatch : public QObject {
    Q_OBJECT
public:
    // `mountinfo`: the table the program's volume table reads. `useUDisks`: also listen to
    // udisks2 on the system bus.
    VolumeWatch(const std::filesystem::path& mountinfo, bool useUDisks, QObject* parent = nullptr);
    ~VolumeWatch() override;

    // Reports the change again a little later (the receiver could not act on it yet).
    void AskAgainSoon();

    bool WatchingMounts() const;
    bool WatchingUDisks() const;

signals:
    void VolumesChanged();

private:
    std::unique_ptr<MountWatcher> mounts_;
    UDisksWatcher* udisks_ = nullptr;
    bool retryPending_ = false;
};

}  // namespace orvix::gui
