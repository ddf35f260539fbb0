// Names for 100 000 card records from 5 000 contacts: reading the address book (a vCard file),
// the contact list the fetch fills, and the name lookup of every record. Target: at most one
// second for the whole. The argument is the calling code of the recorder's line: 0 compares
// numbers exactly, 86 as telephone numbers in any written form.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "core/export/ContactFiles.h"
#include "core/store/CallRecord.h"
#include "core/store/ContactNameMatch.h"
#include "support/TempDir.h"

namespace {

constexpr int kContacts = 5000;
constexpr int kRecords = 100000;

// Contacts with three numbers each in the forms people write them; every other record's number
// belongs to a contact.
class AddressBook {
public:
    AddressBook() {
        std::string vcf;
        for (int i = 0; i < kContacts; ++i) {
            const std::string digits = std::to_string(20000000 + i * 7);
            vcf += "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Name" + std::to_string(i) + ";Given;;;\r\n";
            vcf += "FN:Given Name" + std::to_string(i) + "\r\n";
            vcf += "TEL;TYPE=WORK:+86 10 " + digits + "\r\n";
            vcf += "TEL;TYPE=CELL:139" + digits + "\r\n";
            vcf += "TEL;TYPE=HOME:" + digits.substr(4) + "\r\nEND:VCARD\r\n";
        }
        path_ = dir_.Write("book.vcf", vcf);
    }
    const std::filesystem::path& Path() const { return path_; }

private:
    orvix::test::TempDir dir_;
    std::filesystem::path path_;
};

std::vector<orvix::CallRecord> Records() {
    std::vector<orvix::CallRecord> records(kRecords);
    for (int i = 0; i < kRecords; ++i) {
        const int contact = (i / 2) % kContacts;
        const std::string number = i % 2 == 0 ? "0086010" + std::to_string(20000000 + contact * 7)
                                              : std::to_string(50000000 + i);
        orvix::SetFieldText(records[static_cast<size_t>(i)].number,
                            std::u16string(number.begin(), number.end()));
    }
    return records;
}

void BM_NamesFromAddressBook(benchmark::State& state) {
    static const AddressBook book;
    auto records = std::make_unique<std::vector<orvix::CallRecord>>(Records());
    size_t named = 0;
    for (auto _ : state) {
        orvix::ContactList contacts;
        contacts.SetCountryCode(static_cast<int>(state.range(0)));
        for (const orvix::OutlookContact& c : orvix::ReadContactFiles(book.Path()).contacts) {
            contacts.push_back(c);
        }
        named = 0;
        for (orvix::CallRecord& record : *records) {
            record.name[0] = 0;  // as read from the card again
            orvix::MatchContactName(record, contacts);
            named += record.name[0] != 0 ? 1 : 0;
        }
        benchmark::DoNotOptimize(records->data());
    }
    state.counters["named"] = static_cast<double>(named);
}
BENCHMARK(BM_NamesFromAddressBook)->Arg(0)->Arg(86)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MatchOnly(benchmark::State& state) {
    static const AddressBook book;
    orvix::ContactList contacts;
    contacts.SetCountryCode(static_cast<int>(state.range(0)));
    for (const orvix::OutlookContact& c : orvix::ReadContactFiles(book.Path()).contacts) {
        contacts.push_back(c);
    }
    auto records = std::make_unique<std::vector<orvix::CallRecord>>(Records());
    size_t named = 0;
    for (auto _ : state) {
        named = 0;
        for (orvix::CallRecord& record : *records) {
            record.name[0] = 0;
            orvix::MatchContactName(record, contacts);
            named += record.name[0] != 0 ? 1 : 0;
        }
        benchmark::DoNotOptimize(records->data());
    }
    state.counters["named"] = static_cast<double>(named);
}
BENCHMARK(BM_MatchOnly)->Arg(0)->Arg(86)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
