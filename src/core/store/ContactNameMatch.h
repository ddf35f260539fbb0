#pragma once
// Fills a record's empty name from the contacts whose telephone number matches its number: the
// last six characters for numbers longer than six, the whole number otherwise; exact comparison,
// character by character. With a country code set on the contacts, whole numbers are compared as
// telephone numbers instead (ContactList). Any thread, as long as no one changes the contacts
// meanwhile.
#include "core/store/CallRecord.h"
#include "core/store/ContactList.h"

namespace orvix {

// Runs only when `name` is empty and `number` is not. Every contact counts; a later match
// overwrites an earlier one (for long numbers, only through a contact's first number field).
void MatchContactName(CallRecord& record, const ContactList& contacts);

}  // namespace orvix
