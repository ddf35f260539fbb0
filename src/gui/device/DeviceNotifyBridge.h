#pragma once
// Carries the device library's notifications from the library's thread to the UI thread: each
// one waits in a locked queue, and one queued call (carrying no data) drains the queue there, in
// order. Init on construction, Free on Stop or destruction; after Free returns the library
// reports nothing more. Construct and destroy on the UI thread.
#include <QObject>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <utility>

namespace orvix {
class DeviceLibrary;
}

namespace orvix::gui {

class DeviceNotifyBridge : public QObject {
    Q_OBJECT
public:
    // UI thread: one notification, kind and the library's 32-bit value.
    using Handler = std::function<void(int kind, int value)>;

    DeviceNotifyBridge(DeviceLibrary& library, Handler handler, QObject* parent = nullptr);
    ~DeviceNotifyBridge() override;
    DeviceNotifyBridge(const DeviceNotifyBridge&) = delete;
    DeviceNotifyBridge& operator=(const DeviceNotifyBridge&) = delete;

    void Stop();

private:
    static void OnLibraryNotify(void* context, int kind, uint32_t value);  // library thread
    void Drain();

    DeviceLibrary& library_;
    Handler handler_;
    bool started_ = false;
    std::mutex mutex_;
    std::deque<std::pair<int, uint32_t>> queue_;
    bool drainPosted_ = false;
};

}  // namespace orvix::gui
