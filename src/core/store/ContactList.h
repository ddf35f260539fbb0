#pragma once
// The contacts fetched for name matching, in delivery order, with the answer of the name lookup
// kept per telephone number as contacts are appended: a card of 100 000 records then costs one
// hash lookup a record instead of a walk over every contact. Not thread-safe: change it only while
// no loader reads it (the store's rules).
//
// Numbers are compared exactly by default. With the calling code of the recorder's line set, they
// are compared as telephone numbers instead (PhoneNumberKeys): whole numbers in any written form,
// no six-character tails, so a short number never takes the name of a long one.
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/store/OutlookContact.h"
#include "core/store/PhoneNumberKey.h"

namespace orvix {

class ContactList {
public:
    ContactList() = default;
    ContactList(std::initializer_list<OutlookContact> contacts);

    void push_back(const OutlookContact& contact);
    // Removes the contacts; the way numbers are compared stays.
    void clear();

    // 0 restores exact comparison. A code that is no country calling code is refused (false) and
    // leaves exact comparison in place.
    bool SetCountryCode(int callingCode);
    int CountryCode() const { return keys_ ? keys_->CallingCode() : 0; }

    size_t size() const { return contacts_.size(); }
    bool empty() const { return contacts_.empty(); }
    const OutlookContact& operator[](size_t i) const { return contacts_[i]; }
    std::vector<OutlookContact>::const_iterator begin() const { return contacts_.begin(); }
    std::vector<OutlookContact>::const_iterator end() const { return contacts_.end(); }

    // The contact whose name the walk over all contacts leaves in a record that had none and
    // carries `number` (not empty); nullptr when no contact matches. The walk's order rule is
    // the same for both ways of comparing.
    const OutlookContact* NameSourceFor(std::u16string_view number) const;

private:
    void IndexTails(uint32_t index);
    void IndexShortNumbers(uint32_t index);
    void IndexKeys(uint32_t index);
    void Index(uint32_t index);

    std::vector<OutlookContact> contacts_;
    // Last six characters of a long number -> the contact the walk ends on.
    std::unordered_map<std::u16string, uint32_t> byTail_;
    // A whole number of at most six characters -> the last contact carrying it.
    std::unordered_map<std::u16string, uint32_t> byShortNumber_;
    // Set for comparison as telephone numbers; then only byKey_ is used.
    std::optional<PhoneNumberKeys> keys_;
    std::unordered_map<std::string, uint32_t> byKey_;
};

}  // namespace orvix
