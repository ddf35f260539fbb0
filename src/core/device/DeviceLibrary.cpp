/*
 * Loads the device library at run time and calls into it. Load builds the list of files to try,
 * and LoadFirst binds the first one that exports all four entry points. Each forwarding method
 * calls through its pointer and answers as a library that never connects when that pointer is
 * null.
 */
#include "core/device/DeviceLibrary.h"

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "core/settings/ProgramFiles.h"

namespace orvix {

namespace {

// Casts dlsym's untyped address to the entry point's pointer type; a name the library does not
// export gives a null pointer.
template <typename Function>
Function Symbol(void* handle, const char* name) {
    return reinterpret_cast<Function>(::dlsym(handle, name));
}

}  // namespace

std::unique_ptr<DeviceLibrary> DeviceLibrary::Load() {
    std::vector<std::string> candidates;
    // An empty variable counts as unset; a set one is the only file tried, with no fallback to the
    // usual places.
    if (const char* chosen = std::getenv("ORVIX_DEVICE_LIBRARY"); chosen != nullptr && *chosen) {
        return LoadFirst({chosen});
    }
    for (const auto& candidate : ProgramLibraryCandidates(kFileName)) {
        candidates.push_back(candidate.string());
    }
    // Last comes the bare name, which the dynamic loader looks for on its own search path.
    candidates.emplace_back(kFileName);
    return LoadFirst(candidates);
}

std::unique_ptr<DeviceLibrary> DeviceLibrary::LoadFirst(
    const std::vector<std::string>& candidates) {
    std::unique_ptr<DeviceLibrary> library(new DeviceLibrary());
    for (const std::string& candidate : candidates) {
        // RTLD_NOW resolves every symbol at load, so a library with an unresolvable dependency
        // fails here and the next candidate is tried.
        void* handle = ::dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) {
            continue;
        }
        library->init_ = Symbol<decltype(init_)>(handle, "OrvixDevice_Init");
        library->readAll_ = Symbol<decltype(readAll_)>(handle, "OrvixDevice_ReadAll");
        library->writeAll_ = Symbol<decltype(writeAll_)>(handle, "OrvixDevice_WriteAll");
        library->free_ = Symbol<decltype(free_)>(handle, "OrvixDevice_Free");
        if (library->init_ != nullptr && library->readAll_ != nullptr &&
            library->writeAll_ != nullptr && library->free_ != nullptr) {
            library->handle_ = handle;
            library->path_ = candidate;
            return library;
        }
        ::dlclose(handle);
        // Cleared so that no pointer into the closed library outlives it, whether a later
        // candidate loads or none does.
        library->init_ = nullptr;
        library->readAll_ = nullptr;
        library->writeAll_ = nullptr;
        library->free_ = nullptr;
    }
    return library;
}

// Never unloaded: a library that was not freed may still run a thread of its own code.
DeviceLibrary::~DeviceLibrary() = default;

int DeviceLibrary::Init(OrvixDeviceNotify notify, void* context) {
    return init_ != nullptr ? init_(notify, context) : 0;
}

int DeviceLibrary::ReadAll() {
    return readAll_ != nullptr ? readAll_() : 0;
}

int DeviceLibrary::WriteAll(const tagDeviceParameters& parameters, uint32_t& request) {
    if (writeAll_ == nullptr) {
        request = ORVIX_DEVICE_REFUSED_REQUEST;
        return 0;
    }
    return writeAll_(&parameters, &request);
}

int DeviceLibrary::Free() {
    return free_ != nullptr ? free_() : 0;
}

}  // namespace orvix
