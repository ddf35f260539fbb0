// A contact library as a user might place beside the program. Built twice: one that delivers two
// contacts, one that lacks the function altogether.
#include "core/export/ContactLibrary.h"
#include "core/store/CallRecord.h"

#ifdef ORVIX_EXPORT_CONTACTS
extern "C" __attribute__((visibility("default"))) int32_t Quenby_GetOutLookContactList(
    ContactCallback callback, void* /*context*/) {
    orvix::OutlookContact contact{};
    orvix::SetFieldText(contact.name, u"Plug One");
    orvix::SetFieldText(contact.numbers[0], u"0701");
    callback(&contact, 0, 0, 0);
    orvix::SetFieldText(contact.name, u"Plug Two");
    orvix::SetFieldText(contact.numbers[0], u"0702");
    callback(&contact, 0, 0, 0);
    return 2;
}
#else
extern "C" __attribute__((visibility("default"))) int32_t Quenby_SomethingElse() {
    return 0;
}
#endif
