#pragma once
// Tolerant telephone number comparison for the caller names: every number is reduced to a key,
// and two numbers are the same line when their keys are equal. The key is the E.164 form as seen
// from the recorder's country ("+8613912345678"), so "+86 139 1234 5678", "13912345678" and
// "008613912345678" agree; an extension stays part of it, and a short number (10086, 110) keeps
// its own key, never that of a longer number that ends with it. The dialling rules come from
// libphonenumber; the common plain-digit forms are reduced without it, because its parser costs
// tens of microseconds a number and a card holds 100 000 records. Immutable once made: any
// thread.
#include <optional>
#include <string>
#include <string_view>

namespace orvix {

class PhoneNumberKeys {
public:
    // Nothing when `callingCode` is not a country calling code (86, 44, 1, ...).
    static std::optional<PhoneNumberKeys> ForCallingCode(int callingCode);

    int CallingCode() const { return callingCode_; }

    // The key of `number`; "" when it has no digit at all. A number the dialling rules cannot
    // read (a service code like "*86#", a lone digit) is compared by its characters, without
    // spaces and dashes.
    std::string KeyOf(std::u16string_view number) const;

private:
    PhoneNumberKeys() = default;

    std::optional<std::string> PlainKey(std::string_view digits) const;
    std::string LibraryKey(const std::string& number, std::string_view plain) const;

    int callingCode_ = 0;
    std::string region_;             // "CN", "GB"
    std::string callingDigits_;      // "86"
    std::string internationalCall_;  // the usual prefix dialled before a calling code: "00"
    std::string trunkPrefix_;        // the prefix of national calls: "0"
};

}  // namespace orvix
