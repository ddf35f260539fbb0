// Writing the spreadsheet of a 10 000-row, 9-column record list, every cell formatted: the target
// is one second for the whole file, written and put in place.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "core/export/XlsxTableWriter.h"
#include "support/TempDir.h"

namespace {

constexpr int kRows = 10000;
constexpr int kColumns = 9;

// Cells as long as a record list's: dates, numbers, durations and recording paths.
std::vector<std::vector<std::string>> ListTexts() {
    std::vector<std::vector<std::string>> rows;
    rows.reserve(kRows);
    for (int i = 0; i < kRows; ++i) {
        const std::string number = std::to_string(13800000000LL + i);
        rows.push_back({i % 10 == 0 ? "Marked" : "", "", "Incoming",
                        "2011-08-" + std::to_string(10 + i % 18) + " 09:30:15", number + " Li",
                        "00:01:05", "00:01:04", i % 7 == 0 ? "Call back" : "",
                        "G:\\RECORD\\201108\\20110810093015-I-" + number + ".wav"});
    }
    return rows;
}

void BM_ExportXlsx10000Rows(benchmark::State& state) {
    const std::vector<std::string> headings = {
        "Mark",          "Recording",        "Call type", "Start time", "Number",
        "Call duration", "Recording length", "Remark",    "File path"};
    const auto rows = ListTexts();
    orvix::test::TempDir dir;
    const auto file = dir.Path() / "Records.xlsx";
    for (auto _ : state) {
        if (!orvix::WriteXlsxTable(file, headings, rows)) {
            state.SkipWithError("the workbook was not written");
            break;
        }
    }
    state.counters["cells"] = kRows * kColumns;
}
BENCHMARK(BM_ExportXlsx10000Rows)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
