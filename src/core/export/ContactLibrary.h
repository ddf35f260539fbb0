#pragma once
// The contact library: `Quenby_GetOutLookContactList` delivers the user's contacts, one
// `OutlookContact` at a time, through a callback, all of them during the call. Our own provider
// reads the address book files named by `context`; a library `libOutlookContactU.so` placed beside
// the program (or in its library folder, once installed) and exporting the same function is used
// instead, so any other source can plug in.
// Fetches run one at a time (the callback carries no context); call from one thread at a time.
#include <cstdint>
#include <filesystem>
#include <string>

#include "core/store/ContactList.h"
#include "core/store/OutlookContact.h"

extern "C" {

// Called once per contact; only the first argument is meaningful, the record is copied at once.
// Returns 1 when the contact was taken, 0 when it was dropped.
using ContactCallback = int32_t (*)(const orvix::OutlookContact* contact, intptr_t second,
                                    intptr_t third, intptr_t fourth);

// `context`: the address book file or folder as a 0-terminated UTF-8 path (a library may ignore
// it). Our provider returns the number of contacts taken, or -1 when the address book cannot be
// read.
int32_t Quenby_GetOutLookContactList(ContactCallback callback, void* context);
using ContactListFunction = int32_t (*)(ContactCallback callback, void* context);
}

namespace orvix {

inline constexpr const char* kContactPluginName = "libOutlookContactU.so";

struct ContactFetch {
    bool fromPlugin = false;
    bool sourceUnreadable = false;  // our provider could not read the address book
    size_t count = 0;               // contacts now in the list
};

class ContactLibrary {
public:
    // Opens kContactPluginName in `programFolder` when it is there and exports the function;
    // otherwise our own provider serves.
    explicit ContactLibrary(const std::filesystem::path& programFolder);
    ~ContactLibrary();
    ContactLibrary(const ContactLibrary&) = delete;
    ContactLibrary& operator=(const ContactLibrary&) = delete;

    bool UsesPlugin() const { return plugin_ != nullptr; }

    // Empties `contacts`, then appends every contact delivered, in delivery order. `source` is
    // handed to the library as its context.
    ContactFetch Fetch(const std::string& source, ContactList& contacts);

private:
    void* handle_ = nullptr;
    ContactListFunction plugin_ = nullptr;
};

}  // namespace orvix
