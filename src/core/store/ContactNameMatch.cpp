/*
 * Copies a contact's name into a record that has a number and no name, taking the contact
 * ContactList::NameSourceFor picks.
 */
#include "core/store/ContactNameMatch.h"

namespace orvix {

void MatchContactName(CallRecord& record, const ContactList& contacts) {
    std::u16string_view number = FieldText(record.number);
    if (number.empty() || record.name[0] != 0) {
        return;
    }
    if (const OutlookContact* contact = contacts.NameSourceFor(number)) {
        SetFieldText(record.name, FieldText(contact->name));
    }
}

}  // namespace orvix
