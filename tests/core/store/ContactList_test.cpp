/*
 * Checks the indexed contact lookup in MatchContactName against WalkedName, which restates the
 * matching rule as a plain walk over every contact. Under that rule, a number longer than six
 * characters matches any contact number that ends in its last six characters. A number of six
 * characters or fewer must equal a contact number exactly. A seeded generator builds 200 rounds of
 * small contact lists and probes each with 40 numbers, all drawn from two digits, so matches and
 * collisions come up often. Each probe must give the same name both ways.
 */
#include "core/store/ContactList.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "core/store/CallRecord.h"
#include "core/store/ContactNameMatch.h"

namespace orvix {
namespace {

// The lookup as a walk over every contact, the way it is defined; the indexed lookup must give
// the same name for every number.
std::u16string WalkedName(std::u16string_view number, const ContactList& contacts) {
    CallRecord r{};
    SetFieldText(r.number, number);
    auto endsWith = [](std::u16string_view field, std::u16string_view tail) {
        return field.size() >= tail.size() && field.substr(field.size() - tail.size()) == tail;
    };
    // Seven or more characters: compare only the last six.
    if (number.size() > 6) {
        std::u16string_view tail = number.substr(number.size() - 6);
        for (const OutlookContact& c : contacts) {
            // A match on a contact's first number overwrites any earlier name. For a contact with
            // no name, this empties the result.
            if (endsWith(FieldText(c.numbers[0]), tail)) {
                SetFieldText(r.name, FieldText(c.name));
            }
            // Numbers 2 onward are tried only while the record has no name, and the first match
            // among them ends that contact's loop.
            for (int f = 1; f < kContactNumberFields && r.name[0] == 0; ++f) {
                if (endsWith(FieldText(c.numbers[f]), tail)) {
                    SetFieldText(r.name, FieldText(c.name));
                    break;
                }
            }
        }
    } else {
        // For short numbers, any field of a later contact that matches overwrites the name, so the
        // last matching contact wins. The break only stops the scan within one contact.
        for (const OutlookContact& c : contacts) {
            for (const auto& field : c.numbers) {
                if (FieldText(field) == number) {
                    SetFieldText(r.name, FieldText(c.name));
                    break;
                }
            }
        }
    }
    // The name field's text up to its terminator is the walk's answer, empty when nothing matched.
    return std::u16string(FieldText(r.name));
}

// Numbers from a two-digit alphabet collide often, at every length; some contacts have no name,
// which empties a name found before.
TEST(ContactListTest, IndexedLookupGivesTheNameOfTheWalkOverAllContacts) {
    // A fixed seed makes every round, and any failure, reproducible.
    std::mt19937 random(7);
    auto number = [&](size_t maxLength) {
        // The length is drawn from 0 to maxLength inclusive. Each character is then set to '1' or
        // '2'.
        std::u16string n(random() % (maxLength + 1), u'1');
        for (char16_t& c : n) {
            c = random() % 2 == 0 ? u'1' : u'2';
        }
        return n;
    };
    for (int round = 0; round < 200; ++round) {
        ContactList contacts;
        // From 0 to 11 contacts, so empty lists are tested too.
        const int count = static_cast<int>(random() % 12);
        for (int i = 0; i < count; ++i) {
            OutlookContact c{};
            // About one contact in four is left without a name.
            if (random() % 4 != 0) {
                SetFieldText(c.name, u"C" + std::u16string(1, static_cast<char16_t>(u'a' + i)));
            }
            for (auto& field : c.numbers) {
                // Each number field is filled with even odds. Numbers of up to 9 characters cover
                // both the short rule and the six-character rule.
                if (random() % 2 == 0) {
                    SetFieldText(field, number(9));
                }
            }
            contacts.push_back(c);
        }
        for (int probe = 0; probe < 40; ++probe) {
            const std::u16string n = number(9);
            // An empty number is skipped.
            if (n.empty()) {
                continue;
            }
            CallRecord r{};
            SetFieldText(r.number, n);
            MatchContactName(r, contacts);
            // The round number in the message points to the failing list.
            ASSERT_EQ(FieldText(r.name), WalkedName(n, contacts)) << "round " << round;
        }
    }
}

}  // namespace
}  // namespace orvix
