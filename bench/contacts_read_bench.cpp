// Fetching an address book into the contact list, as "Names from Outlook" does: vCard files of
// 10 000 and 100 000 contacts (the most taken) and one of 700 000 (46 MB, refused). Reports the
// time and the peak memory of the fetch (VmHWM, reset before each one); the bound is about
// 300 MB whatever the file holds.
#include <benchmark/benchmark.h>

#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "core/export/ContactLibrary.h"
#include "support/TempDir.h"

namespace {

// Cards of about 66 bytes, the size of the reported address book's.
std::string Cards(int count) {
    std::string vcf;
    vcf.reserve(static_cast<size_t>(count) * 70);
    for (int i = 0; i < count; ++i) {
        const std::string n = std::to_string(i);
        vcf += "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Name " + n + "\r\nTEL:139" +
               std::to_string(10000000 + i) + "\r\nEND:VCARD\r\n";
    }
    return vcf;
}

const std::filesystem::path& Book(int count) {
    static orvix::test::TempDir dir;
    static std::map<int, std::filesystem::path> books;
    auto [it, added] = books.try_emplace(count);
    if (added) {
        it->second = dir.Write("book" + std::to_string(count) + ".vcf", Cards(count));
    }
    return it->second;
}

// Resets the peak resident size, so that each fetch's own peak shows.
void ResetPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

double PeakMegabytes() {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmHWM:") {
            double kib = 0;
            status >> kib;
            return kib / 1024.0;
        }
        status.ignore(4096, '\n');
    }
    return 0;
}

void BM_FetchAddressBook(benchmark::State& state) {
    const auto count = static_cast<int>(state.range(0));
    const std::string source = Book(count).string();
    orvix::ContactLibrary library({});  // no plug-in: our own provider reads the file
    double peak = 0;
    size_t taken = 0;
    bool refused = false;
    for (auto _ : state) {
        state.PauseTiming();
        auto contacts = std::make_unique<orvix::ContactList>();
        ResetPeak();
        state.ResumeTiming();
        const orvix::ContactFetch fetch = library.Fetch(source, *contacts);
        state.PauseTiming();
        peak = std::max(peak, PeakMegabytes());
        taken = fetch.count;
        refused = fetch.sourceUnreadable;
        contacts.reset();
        state.ResumeTiming();
    }
    state.counters["contacts"] = static_cast<double>(taken);
    state.counters["refused"] = refused ? 1 : 0;
    state.counters["peak_rss_MB"] = peak;
    state.counters["file_MB"] =
        static_cast<double>(std::filesystem::file_size(Book(count))) / (1024.0 * 1024.0);
}
BENCHMARK(BM_FetchAddressBook)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(700000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
