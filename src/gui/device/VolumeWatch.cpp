#include "gui/device/VolumeWatch.h"

#include <QMetaObject>
#include <QTimer>

#include "core/platform/MountWatcher.h"
#include "gui/device/UDisksWatcher.h"

namespace orvix::gui {

VolumeWatch::VolumeWatch(const std::filesystem::path& mountinfo, bool useUDisks, QObject* parent)
    : QObject(parent) {
    // The watcher's thread only queues a call; one for a watch already gone is dropped by Qt.
    mounts_ = std::make_unique<MountWatcher>(mountinfo, [this] {
        QMetaObject::invokeMethod(this, &VolumeWatch::VolumesChanged, Qt::QueuedConnection);
    });
    if (useUDisks) {
        udisks_ = new UDisksWatcher(this);
        connect(udisks_, &UDisksWatcher::Changed, this, &VolumeWatch::VolumesChanged);
    }
}

// The mount watcher's thread ends here, before the QObject it calls into.
VolumeWatch::~VolumeWatch() {
    mounts_.reset();
}

void VolumeWatch::AskAgainSoon() {
    constexpr int kRetryMs = 200;
    if (!retryPending_) {
        retryPending_ = true;
        QTimer::singleShot(kRetryMs, this, [this] {
            retryPending_ = false;
            emit VolumesChanged();
        });
    }
}

bool VolumeWatch::WatchingMounts() const {
    return mounts_->Watching();
}

bool VolumeWatch::WatchingUDisks() const {
    return udisks_ != nullptr && udisks_->Connected();
}

}  // namespace orvix::gui
