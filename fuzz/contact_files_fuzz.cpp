// Address book files read for caller names: the same bytes as a vCard file and as an Outlook CSV
// export. Whatever they hold, every contact has a name and a number, every field ends inside its
// record, and a contact's texts are what the file could spell (no stray terminator inside).
// Compared as telephone numbers of a Chinese line, every number with a digit finds a contact.
#include <string_view>
#include <vector>

#include "FuzzSupport.h"
#include "core/export/OutlookCsvReader.h"
#include "core/export/VCardReader.h"
#include "core/store/CallRecord.h"
#include "core/store/ContactList.h"

namespace {

using namespace orvix;

template <size_t N>
size_t TerminatedLength(const char16_t (&field)[N]) {
    size_t n = 0;
    while (n < N && field[n] != 0) {
        ++n;
    }
    return n;
}

void CheckContacts(const std::vector<OutlookContact>& contacts) {
    for (const OutlookContact& c : contacts) {
        FUZZ_CHECK(TerminatedLength(c.name) > 0 && TerminatedLength(c.name) < std::size(c.name));
        FUZZ_CHECK(c.numbers[0][0] != 0);
        for (const auto& number : c.numbers) {
            const size_t n = TerminatedLength(number);
            FUZZ_CHECK(n < std::size(number));
            for (size_t i = n; i < std::size(number); ++i) {
                FUZZ_CHECK(number[i] == 0);
            }
        }
    }
    ContactList list;
    list.SetCountryCode(86);
    for (const OutlookContact& c : contacts) {
        list.push_back(c);
    }
    for (const OutlookContact& c : contacts) {
        for (const auto& number : c.numbers) {
            const std::u16string_view text = FieldText(number);
            const bool anyDigit = text.find_first_of(u"0123456789") != std::u16string_view::npos;
            FUZZ_CHECK(!anyDigit || list.NameSourceFor(text) != nullptr);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    CheckContacts(ReadVCards(bytes));
    const CsvContacts csv = ReadOutlookCsv(bytes);
    FUZZ_CHECK(csv.hasContactColumns || csv.contacts.empty());
    CheckContacts(csv.contacts);
    return 0;
}
