#pragma once
// Fills a record's empty name from the contacts whose telephone number matches its number: the
// last six characters for numbers longer than six, the whole number otherwise; exact comparison,
// character by character. Any thread, as long as no one changes the contacts meanwhile.
#include <vector>

#include "core/export/OutlookContact.h"
#include "core/store/CallRecord.h"

namespace orvix {

// The contacts fetched for name matching, in delivery order.
using ContactList = std::vector<OutlookContact>;

// Runs only when `name` is empty and `number` is not. Every contact is visited; a later match
// overwrites an earlier one (for long numbers, only through a contact's first number field).
void MatchContactName(CallRecord& record, const ContactList& contacts);

}  // namespace orvix
