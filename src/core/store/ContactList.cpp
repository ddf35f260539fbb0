/*
 * Keeps the contacts in delivery order and, on each append, updates hash maps from a number's
 * lookup form to the position of the contact a lookup should answer with. That way NameSourceFor
 * costs one map lookup. Exact mode fills byTail_ and byShortNumber_, while keyed mode fills only
 * byKey_ from PhoneNumberKeys. The maps store positions rather than pointers, so a reallocating
 * push_back leaves them valid. When the mode changes, SetCountryCode rebuilds them by replaying
 * Index over every contact.
 */
#include "core/store/ContactList.h"

#include <array>

#include "core/store/CallRecord.h"

namespace orvix {

namespace {

// Long numbers are matched by their last six characters, and NameSourceFor uses the same length to
// pick byTail_ or byShortNumber_.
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
    Index(static_cast<uint32_t>(contacts_.size() - 1));
}

void ContactList::clear() {
    contacts_.clear();
    byTail_.clear();
    byShortNumber_.clear();
    byKey_.clear();
}

bool ContactList::SetCountryCode(int callingCode) {
    std::optional<PhoneNumberKeys> keys;
    if (callingCode != 0) {
        keys = PhoneNumberKeys::ForCallingCode(callingCode);
    }
    const bool accepted = callingCode == 0 || keys.has_value();
    // Same comparison as before: the maps already fit. A refused code while keys were set leaves
    // keys empty, so the maps are rebuilt for exact comparison and false is returned.
    if (CountryCode() == (keys ? keys->CallingCode() : 0)) {
        return accepted;
    }
    keys_ = std::move(keys);
    byTail_.clear();
    byShortNumber_.clear();
    byKey_.clear();
    // Replaying in delivery order reproduces the maps the appends built.
    for (uint32_t i = 0; i < contacts_.size(); ++i) {
        Index(i);
    }
    return accepted;
}

void ContactList::Index(uint32_t index) {
    if (keys_) {
        IndexKeys(index);
    } else {
        IndexTails(index);
        IndexShortNumbers(index);
    }
}

// One step of the walk for every tail the new contact can match, starting from where the walk
// over the earlier contacts ended: number 1 always gives the name, numbers 2 to 7 only while
// the record is still without one.
void ContactList::IndexTails(uint32_t index) {
    const OutlookContact& contact = contacts_[index];
    for (const auto& field : contact.numbers) {
        std::u16string_view number = FieldText(field);
        // A six-character number also yields a tail, so longer numbers ending in it reach this
        // contact through byTail_.
        if (number.size() < kTailLength) {
            continue;
        }
        std::u16string tail(number.substr(number.size() - kTailLength));
        auto found = byTail_.find(tail);
        if (found != byTail_.end() && found->second == index) {
            continue;  // this tail came up in an earlier field of the same contact
        }
        // Example: named A holds ...345678 in its third field and owns the tail. Unnamed B then
        // carries ...345678 in its first field and takes it, so lookups return B's empty name. Had
        // B carried it only in a later field, A would stay.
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
        // A later contact with the same short number replaces the earlier one.
        if (!number.empty() && number.size() <= kTailLength) {
            byShortNumber_.insert_or_assign(std::u16string(number), index);
        }
    }
}

// The same walk as for tails, with equal keys in place of a shared tail.
void ContactList::IndexKeys(uint32_t index) {
    const OutlookContact& contact = contacts_[index];
    // Each field's key is computed once, as KeyOf may run the full parser and every key is
    // compared with all fields.
    std::array<std::string, kContactNumberFields> keys;
    for (int f = 0; f < kContactNumberFields; ++f) {
        keys[f] = keys_->KeyOf(FieldText(contact.numbers[f]));
    }
    for (const std::string& key : keys) {
        if (key.empty()) {
            continue;
        }
        auto found = byKey_.find(key);
        if (found != byKey_.end() && found->second == index) {
            continue;
        }
        bool named = found != byKey_.end() && contacts_[found->second].name[0] != 0;
        bool takes = false;
        if (keys[0] == key) {
            takes = true;
            named = contact.name[0] != 0;
        }
        for (int f = 1; f < kContactNumberFields && !named; ++f) {
            if (keys[f] == key) {
                takes = true;
                break;
            }
        }
        if (takes) {
            byKey_.insert_or_assign(key, index);
        }
    }
}

const OutlookContact* ContactList::NameSourceFor(std::u16string_view number) const {
    if (keys_) {
        auto found = byKey_.find(keys_->KeyOf(number));
        return found != byKey_.end() ? &contacts_[found->second] : nullptr;
    }
    // Example: "13912345678" looks up tail "345678", while "110" is looked up whole. An empty
    // number finds nothing, as no map gets an empty key.
    const auto& index = number.size() > kTailLength ? byTail_ : byShortNumber_;
    const std::u16string key(
        number.size() > kTailLength ? number.substr(number.size() - kTailLength) : number);
    auto found = index.find(key);
    return found != index.end() ? &contacts_[found->second] : nullptr;
}

}  // namespace orvix
