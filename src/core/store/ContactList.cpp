#include "core/store/ContactList.h"

#include "core/store/CallRecord.h"

namespace orvix {

namespace {

constexpr size_t kTailLength = 6;

bool EndsWith(std::u16string_view field, std::u16string_view tail) {
    return field.size() >= tail.size() && field.substr(field.size() - tail.size()) == tail;
}

}  // namespace

ContactList::ContactList(std::initializer_list<OutlookContact> contacts) {
    for (const OutlookContact& contact : contacts) {
        push_back(contact);
    }
}

void ContactList::push_back(const OutlookContact& contact) {
    contacts_.push_back(contact);
    const auto index = static_cast<uint32_t>(contacts_.size() - 1);
    IndexTails(index);
    IndexShortNumbers(index);
}

void ContactList::clear() {
    contacts_.clear();
    byTail_.clear();
    byShortNumber_.clear();
}

// One step of the walk for every tail the new contact can match, starting from where the walk
// over the earlier contacts ended: number 1 always gives the name, numbers 2 to 7 only while
// the record is still without one.
void ContactList::IndexTails(uint32_t index) {
    const OutlookContact& contact = contacts_[index];
    for (const auto& field : contact.numbers) {
        std::u16string_view number = FieldText(field);
        if (number.size() < kTailLength) {
            continue;
        }
        std::u16string tail(number.substr(number.size() - kTailLength));
        auto found = byTail_.find(tail);
        if (found != byTail_.end() && found->second == index) {
            continue;  // this tail came up in an earlier field of the same contact
        }
        bool named = found != byTail_.end() && contacts_[found->second].name[0] != 0;
        bool takes = false;
        if (EndsWith(FieldText(contact.numbers[0]), tail)) {
            takes = true;
            named = contact.name[0] != 0;
        }
        for (int f = 1; f < kContactNumberFields && !named; ++f) {
            if (EndsWith(FieldText(contact.numbers[f]), tail)) {
                takes = true;
                break;
            }
        }
        if (takes) {
            byTail_.insert_or_assign(std::move(tail), index);
        }
    }
}

void ContactList::IndexShortNumbers(uint32_t index) {
    for (const auto& field : contacts_[index].numbers) {
        std::u16string_view number = FieldText(field);
        if (!number.empty() && number.size() <= kTailLength) {
            byShortNumber_.insert_or_assign(std::u16string(number), index);
        }
    }
}

const OutlookContact* ContactList::NameSourceFor(std::u16string_view number) const {
    const auto& index = number.size() > kTailLength ? byTail_ : byShortNumber_;
    const std::u16string key(
        number.size() > kTailLength ? number.substr(number.size() - kTailLength) : number);
    auto found = index.find(key);
    return found != index.end() ? &contacts_[found->second] : nullptr;
}

}  // namespace orvix
