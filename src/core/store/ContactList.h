#pragma once
// The contacts fetched for name matching, in delivery order, with the answer of the name lookup
// kept per telephone number as contacts are appended: a card of 100 000 records then costs one
// hash lookup a record instead of a walk over every contact. Not thread-safe: change it only while
// no loader reads it (the store's rules).
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/export/OutlookContact.h"

namespace orvix {

class ContactList {
public:
    ContactList() = default;
    ContactList(std::initializer_list<OutlookContact> contacts);

    void push_back(const OutlookContact& contact);
    void clear();

    size_t size() const { return contacts_.size(); }
    bool empty() const { return contacts_.empty(); }
    const OutlookContact& operator[](size_t i) const { return contacts_[i]; }
    std::vector<OutlookContact>::const_iterator begin() const { return contacts_.begin(); }
    std::vector<OutlookContact>::const_iterator end() const { return contacts_.end(); }

    // The contact whose name the walk over all contacts leaves in a record that had none and
    // carries `number` (not empty); nullptr when no contact matches.
    const OutlookContact* NameSourceFor(std::u16string_view number) const;

private:
    void IndexTails(uint32_t index);
    void IndexShortNumbers(uint32_t index);

    std::vector<OutlookContact> contacts_;
    // Last six characters of a long number -> the contact the walk ends on.
    std::unordered_map<std::u16string, uint32_t> byTail_;
    // A whole number of at most six characters -> the last contact carrying it.
    std::unordered_map<std::u16string, uint32_t> byShortNumber_;
};

}  // namespace orvix
