#pragma once
// The device library (libVeskDevice.so), found by name at run time like a plug-in: first beside
// the program, then on the system's library path, so another implementation can be dropped in.
// Without the library, or with one that lacks a function, the object stands in as a library
// that never connects: reads and writes are refused and nothing is ever reported. Callbacks come
// on the library's thread. Any thread may call the functions; Init and Free once each.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "device/OrvixDevice.h"

namespace orvix {

class DeviceLibrary {
public:
    static constexpr const char* kFileName = "libVeskDevice.so";

    // Beside the running program, then by name through the dynamic loader; $ORVIX_DEVICE_LIBRARY
    // names another file instead.
    static std::unique_ptr<DeviceLibrary> Load();
    // The first of `candidates` that loads with all four functions (a candidate without "/" is
    // looked up by the dynamic loader).
    static std::unique_ptr<DeviceLibrary> LoadFirst(const std::vector<std::string>& candidates);

    ~DeviceLibrary();
    DeviceLibrary(const DeviceLibrary&) = delete;
    DeviceLibrary& operator=(const DeviceLibrary&) = delete;

    bool IsLoaded() const { return handle_ != nullptr; }
    const std::string& Path() const { return path_; }

    int Init(OrvixDeviceNotify notify, void* context);
    int ReadAll();
    int WriteAll(const tagDeviceParameters& parameters, uint32_t& request);
    int Free();

private:
    DeviceLibrary() = default;

    void* handle_ = nullptr;
    std::string path_;
    decltype(&OrvixDevice_Init) init_ = nullptr;
    decltype(&OrvixDevice_ReadAll) readAll_ = nullptr;
    decltype(&OrvixDevice_WriteAll) writeAll_ = nullptr;
    decltype(&OrvixDevice_Free) free_ = nullptr;
};

}  // namespace orvix
