#pragma once
// Where the address book readers hand each contact as they find it, in file order, so that no
// reader keeps a file's contacts: the contact is the caller's to copy. False stops the reading.
#include <functional>

#include "core/store/OutlookContact.h"

namespace orvix {

using ContactSink = std::function<bool(const OutlookContact& contact)>;

}  // namespace orvix
