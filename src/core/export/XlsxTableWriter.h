#pragma once
// Writes a table of texts as a new .xlsx workbook: one sheet, a heading row with every column 20
// wide, then one row per table row. Every cell is text-formatted ("@"), bordered thin on all four
// sides and centred both ways; values are always strings, never formulas or numbers. The file is
// written beside the destination and put in its place only once complete, so a failed export
// leaves whatever was there before; a destination that is a link or not a regular file is refused.
// The library assembles the parts beside the destination too, never in the temporary folder, and
// the finished file is read back whole (XlsxPackageCheck.h) before it takes the place.
// One thread at a time.
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace orvix {

class XlsxTableWriter {
public:
    XlsxTableWriter();
    ~XlsxTableWriter();  // discards an unfinished workbook
    XlsxTableWriter(const XlsxTableWriter&) = delete;
    XlsxTableWriter& operator=(const XlsxTableWriter&) = delete;

    // Starts the workbook with its heading row. False when the destination cannot be written.
    bool Begin(const std::filesystem::path& destination, std::span<const std::string> headings);
    // Appends one row of UTF-8 texts; cells beyond the headings are left out. False once anything
    // has failed (the workbook is then discarded).
    bool AddRow(std::span<const std::string> cells);
    // Writes the workbook out and puts it in place. True only when the file is complete.
    bool Finish();
    void Discard();

    int RowCount() const { return rows_; }

private:
    struct Workbook;
    bool Fail();

    std::unique_ptr<Workbook> book_;
    int rows_ = 0;
};

// Writes `headings` and `rows` to `destination` in one go.
bool WriteXlsxTable(const std::filesystem::path& destination, std::span<const std::string> headings,
                    std::span<const std::vector<std::string>> rows);

}  // namespace orvix
