#include "core/export/ContactLibrary.h"

#include <dlfcn.h>

#include <atomic>
#include <mutex>
#include <new>

#include "core/export/ContactFiles.h"

namespace orvix {

namespace {

// The callback has no context of its own: the list being filled is kept here for the duration
// of one fetch. A library may call back from a thread of its own, hence the lock.
std::mutex gFetchMutex;
std::mutex gAppendMutex;
ContactList* gTarget = nullptr;  // guarded by gAppendMutex

int32_t AppendContact(const OutlookContact* contact, intptr_t /*second*/, intptr_t /*third*/,
                      intptr_t /*fourth*/) {
    std::lock_guard lock(gAppendMutex);
    if (contact == nullptr || gTarget == nullptr) {
        return 0;
    }
    try {
        gTarget->push_back(*contact);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    return 1;
}

void SetTarget(ContactList* target) {
    std::lock_guard lock(gAppendMutex);
    gTarget = target;
}

}  // namespace

ContactLibrary::ContactLibrary(const std::filesystem::path& programFolder) {
    const std::filesystem::path path = programFolder / kContactPluginName;
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) {
        return;
    }
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) {
        return;
    }
    plugin_ = reinterpret_cast<ContactListFunction>(dlsym(handle_, "Quenby_GetOutLookContactList"));
    if (plugin_ == nullptr) {
        dlclose(handle_);
        handle_ = nullptr;
    }
}

ContactLibrary::~ContactLibrary() {
    if (handle_ != nullptr) {
        dlclose(handle_);
    }
}

ContactFetch ContactLibrary::Fetch(const std::string& source, ContactList& contacts) {
    std::lock_guard fetching(gFetchMutex);
    contacts.clear();
    SetTarget(&contacts);
    ContactListFunction function = plugin_ != nullptr ? plugin_ : &Quenby_GetOutLookContactList;
    const int32_t result =
        function(&AppendContact, const_cast<void*>(static_cast<const void*>(source.c_str())));
    SetTarget(nullptr);
    ContactFetch fetch;
    fetch.fromPlugin = plugin_ != nullptr;
    fetch.sourceUnreadable = plugin_ == nullptr && result < 0;
    if (fetch.sourceUnreadable) {
        contacts.clear();  // what came before the provider gave up (too many contacts)
    }
    fetch.count = contacts.size();
    return fetch;
}

}  // namespace orvix

extern "C" int32_t Quenby_GetOutLookContactList(ContactCallback callback, void* context) {
    const auto* source = static_cast<const char*>(context);
    if (callback == nullptr || source == nullptr || *source == '\0') {
        return -1;
    }
    try {
        // Each contact is handed over as it is read: the callback's copy is the only one.
        int32_t taken = 0;
        const orvix::ContactFilesRead read =
            orvix::ReadContactFiles(source, [&](const orvix::OutlookContact& contact) {
                taken += callback(&contact, 0, 0, 0) == 1 ? 1 : 0;
                return true;
            });
        return read.sourceRead ? taken : -1;
    } catch (const std::bad_alloc&) {
        return -1;
    }
}
