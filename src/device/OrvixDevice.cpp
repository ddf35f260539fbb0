// The exported functions: one service per Init, gone again at Free.
#include "device/OrvixDevice.h"

#include <memory>
#include <mutex>

#include "device/DeviceService.h"

namespace {

std::mutex& ServiceMutex() {
    static std::mutex mutex;
    return mutex;
}

std::unique_ptr<orvix::device::DeviceService>& Service() {
    static std::unique_ptr<orvix::device::DeviceService> service;
    return service;
}

}  // namespace

extern "C" {

int OrvixDevice_Init(OrvixDeviceNotify notify, void* context) {
    std::lock_guard lock(ServiceMutex());
    // A second Init replaces the first; the old worker ends before the new one starts.
    Service().reset();
    Service() = std::make_unique<orvix::device::DeviceService>(
        notify, context, orvix::device::OptionsFromEnvironment());
    return 1;
}

int OrvixDevice_ReadAll(void) {
    std::lock_guard lock(ServiceMutex());
    return Service() && Service()->RequestRead() ? 1 : 0;
}

int OrvixDevice_WriteAll(const tagDeviceParameters* parameters, uint32_t* request) {
    std::lock_guard lock(ServiceMutex());
    if (parameters == nullptr || request == nullptr) {
        return 0;
    }
    if (!Service()) {
        *request = ORVIX_DEVICE_REFUSED_REQUEST;
        return 0;
    }
    return Service()->RequestWrite(*parameters, *request) ? 1 : 0;
}

int OrvixDevice_Free(void) {
    std::unique_ptr<orvix::device::DeviceService> service;
    {
        std::lock_guard lock(ServiceMutex());
        service = std::move(Service());
    }
    // Joined outside the lock: a notification in flight may call back into ReadAll.
    service.reset();
    return 1;
}

}  // extern "C"
