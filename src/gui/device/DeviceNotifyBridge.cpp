/*
 * Hands the device library a static callback and turns its calls into handler calls, in order, on
 * the thread the bridge lives on. The library thread queues each notification under mutex_ and
 * posts a Drain only if none is pending; Drain takes the whole queue and calls the handler outside
 * the lock.
 */
#include "gui/device/DeviceNotifyBridge.h"

#include "core/device/DeviceLibrary.h"

namespace orvix::gui {

DeviceNotifyBridge::DeviceNotifyBridge(DeviceLibrary& library, Handler handler, QObject* parent)
    : QObject(parent), library_(library), handler_(std::move(handler)) {
    library_.Init(&DeviceNotifyBridge::OnLibraryNotify, this);
    started_ = true;
}

DeviceNotifyBridge::~DeviceNotifyBridge() {
    Stop();
}

void DeviceNotifyBridge::Stop() {
    if (started_) {
        started_ = false;
        library_.Free();
    }
}

void DeviceNotifyBridge::OnLibraryNotify(void* context, int kind, uint32_t value) {
    auto* self = static_cast<DeviceNotifyBridge*>(context);
    bool post = false;
    {
        std::lock_guard lock(self->mutex_);
        self->queue_.emplace_back(kind, value);
        post = !self->drainPosted_;
        self->drainPosted_ = true;
    }
    if (post) {
        QMetaObject::invokeMethod(self, &DeviceNotifyBridge::Drain, Qt::QueuedConnection);
    }
}

void DeviceNotifyBridge::Drain() {
    std::deque<std::pair<int, uint32_t>> ready;
    {
        std::lock_guard lock(mutex_);
        ready.swap(queue_);
        // Cleared in the same locked step as the swap, so a notification arriving afterwards posts
        // a new Drain instead of waiting unseen.
        drainPosted_ = false;
    }
    for (const auto& [kind, value] : ready) {
        handler_(kind, static_cast<int>(value));
    }
}

}  // namespace orvix::gui
