#include "core/store/PhoneNumberKey.h"

#include <phonenumbers/phonenumber.pb.h>
#include <phonenumbers/phonenumberutil.h>

#include "core/platform/TextCodec.h"

namespace orvix {

namespace {

using i18n::phonenumbers::PhoneNumber;
using i18n::phonenumbers::PhoneNumberUtil;

// Below seven digits a number may be a service or short code that the dialling rules treat on
// their own; above eleven it is rarely a plain national number. Both go to the full parser.
constexpr size_t kShortestPlainNumber = 7;
constexpr size_t kLongestPlainNumber = 11;

bool IsSeparator(char16_t c) {
    switch (c) {
        case u' ':
        case u'\t':
        case u'-':
        case u'.':
        case u'(':
        case u')':
        case u'/':
        case u'\u00a0':  // no-break space
        case u'\u3000':  // ideographic space
            return true;
        default:
            return (c >= u'\u2010' && c <= u'\u2015') || c == u'\uff0d';  // dashes
    }
}

// Address books written with a Chinese input method carry full-width digits and plus signs.
char16_t AsciiForm(char16_t c) {
    if (c >= u'\uff01' && c <= u'\uff5e') {
        return static_cast<char16_t>(c - u'\uff01' + u'!');
    }
    return c;
}

bool StartsWith(std::string_view text, std::string_view prefix) {
    return !prefix.empty() && text.substr(0, prefix.size()) == prefix;
}

// The prefix the region dials before a foreign calling code, read off a number formatted for
// dialling from there: libphonenumber keeps the prefix itself private.
std::string InternationalCallPrefix(const PhoneNumberUtil& util, const std::string& region,
                                    int callingCode) {
    PhoneNumber foreign;
    foreign.set_country_code(callingCode == 1 ? 44 : 1);
    foreign.set_national_number(callingCode == 1 ? 2079460000ULL : 2015550123ULL);
    const std::string dialled = callingCode == 1 ? "442079460000" : "12015550123";
    std::string formatted;
    util.FormatOutOfCountryCallingNumber(foreign, region, &formatted);
    util.NormalizeDigitsOnly(&formatted);
    if (formatted.size() <= dialled.size() ||
        formatted.compare(formatted.size() - dialled.size(), dialled.size(), dialled) != 0) {
        return {};
    }
    return formatted.substr(0, formatted.size() - dialled.size());
}

}  // namespace

std::optional<PhoneNumberKeys> PhoneNumberKeys::ForCallingCode(int callingCode) {
    const PhoneNumberUtil& util = *PhoneNumberUtil::GetInstance();
    std::string region;
    util.GetRegionCodeForCountryCode(callingCode, &region);
    // "ZZ": no such code; "001": a code of global services (800, 882...), not a recorder's line.
    if (callingCode <= 0 || region == "ZZ" || region == "001") {
        return std::nullopt;
    }
    PhoneNumberKeys keys;
    keys.callingCode_ = callingCode;
    keys.region_ = region;
    keys.callingDigits_ = std::to_string(callingCode);
    keys.internationalCall_ = InternationalCallPrefix(util, region, callingCode);
    util.GetNddPrefixForRegion(region, true, &keys.trunkPrefix_);
    return keys;
}

std::string PhoneNumberKeys::KeyOf(std::u16string_view number) const {
    std::string compact;  // without separators; ASCII digits and '+' where the number had them
    bool plain = true;    // only digits after an optional leading '+'
    bool anyDigit = false;
    for (char16_t c : number) {
        if (IsSeparator(c)) {
            continue;
        }
        c = AsciiForm(c);
        if (c >= u'0' && c <= u'9') {
            anyDigit = true;
            compact += static_cast<char>(c);
        } else if (c == u'+' && compact.empty()) {
            compact += '+';
        } else {
            plain = false;
            compact += Utf16ToUtf8(std::u16string_view(&c, 1));
        }
    }
    if (!anyDigit) {
        return {};
    }
    if (plain) {
        if (std::optional<std::string> key = PlainKey(compact)) {
            return *key;
        }
    }
    return LibraryKey(Utf16ToUtf8(number), compact);
}

// The plain-digit forms of a number of the recorder's own country, reduced the way the dialling
// rules would: "+CC", the international call prefix and CC, or a national number, each with the
// trunk prefix dropped. Anything less ordinary returns nothing and goes to the full parser.
std::optional<std::string> PhoneNumberKeys::PlainKey(std::string_view digits) const {
    std::string_view national = digits;
    if (digits.front() == '+' || StartsWith(digits, internationalCall_)) {
        national.remove_prefix(digits.front() == '+' ? 1 : internationalCall_.size());
        if (!StartsWith(national, callingDigits_)) {
            return std::nullopt;  // another country: its own trunk rules apply
        }
        national.remove_prefix(callingDigits_.size());
    } else if (StartsWith(digits, callingDigits_)) {
        return std::nullopt;  // the calling code without a prefix, or a number starting like it
    }
    if (StartsWith(national, trunkPrefix_)) {
        national.remove_prefix(trunkPrefix_.size());
    }
    if (national.size() < kShortestPlainNumber || national.size() > kLongestPlainNumber ||
        national.front() == '0' || StartsWith(national, trunkPrefix_)) {
        return std::nullopt;
    }
    std::string key = "+" + callingDigits_;
    key += national;
    return key;
}

std::string PhoneNumberKeys::LibraryKey(const std::string& number, std::string_view plain) const {
    const PhoneNumberUtil& util = *PhoneNumberUtil::GetInstance();
    PhoneNumber parsed;
    if (util.Parse(number, region_, &parsed) != PhoneNumberUtil::NO_PARSING_ERROR) {
        // '?' keeps these apart from every parsed key, which starts with '+'.
        return "?" + std::string(plain);
    }
    std::string key;
    util.Format(parsed, PhoneNumberUtil::E164, &key);
    if (parsed.has_extension() && !parsed.extension().empty()) {
        key += ";ext=" + parsed.extension();
    }
    return key;
}

}  // namespace orvix
