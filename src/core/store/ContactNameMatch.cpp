#include "core/store/ContactNameMatch.h"

#include <string_view>

namespace orvix {

namespace {

constexpr size_t kTailLength = 6;

bool EndsWith(std::u16string_view field, std::u16string_view tail) {
    return field.size() >= tail.size() && field.substr(field.size() - tail.size()) == tail;
}

void CopyName(CallRecord& record, const OutlookContact& contact) {
    SetFieldText(record.name, FieldText(contact.name));
}

}  // namespace

void MatchContactName(CallRecord& record, const ContactList& contacts) {
    std::u16string_view number = FieldText(record.number);
    if (number.empty() || record.name[0] != 0) {
        return;
    }
    if (number.size() > kTailLength) {
        std::u16string_view tail = number.substr(number.size() - kTailLength);
        for (const OutlookContact& contact : contacts) {
            if (EndsWith(FieldText(contact.numbers[0]), tail)) {
                CopyName(record, contact);
            }
            for (int f = 1; f < kContactNumberFields && record.name[0] == 0; ++f) {
                if (EndsWith(FieldText(contact.numbers[f]), tail)) {
                    CopyName(record, contact);
                    break;
                }
            }
        }
        return;
    }
    for (const OutlookContact& contact : contacts) {
        for (const auto& field : contact.numbers) {
            if (FieldText(field) == number) {
                CopyName(record, contact);
                break;
            }
        }
    }
}

}  // namespace orvix
