#pragma once
// Reads a written .xlsx back the way a spreadsheet program sees it, through openpyxl
// (tests/scripts/read_xlsx.py run by /usr/bin/python3): column widths and every cell's value,
// type, number format, borders and alignment.
#include <array>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace orvix::test {

struct XlsxCell {
    std::optional<std::string> value;  // nothing for a blank cell
    std::string type;                  // openpyxl's data type: "s" text, "n" number, "f" formula
    std::string numberFormat;
    std::array<std::string, 4> borders;  // left, right, top, bottom; "" for none
    std::string horizontal;
    std::string vertical;
};

struct XlsxReadBack {
    int sheets = 0;
    std::map<std::string, double> widths;  // by column letter, columns given a width only
    std::vector<std::vector<XlsxCell>> rows;
};

// Nothing when the file does not open as a workbook (the reason goes to stderr).
std::optional<XlsxReadBack> ReadXlsxBack(const std::filesystem::path& file);

}  // namespace orvix::test
