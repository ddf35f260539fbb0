/*
 * Runs the openpyxl script with popen, collects its whole JSON output and turns it into an
 * XlsxReadBack. Any nonzero status from pclose, including a death by signal, yields nullopt, and
 * so does output that fails to parse.
 */
#include "support/XlsxReadBack.h"

#include <sys/wait.h>

#include <cstdio>
#include <nlohmann/json.hpp>

namespace orvix::test {

namespace {

std::string ShellQuoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

std::string TextOf(const nlohmann::json& value) {
    return value.is_string() ? value.get<std::string>() : std::string();
}

}  // namespace

std::optional<XlsxReadBack> ReadXlsxBack(const std::filesystem::path& file) {
    const std::string command = "/usr/bin/python3 " +
                                ShellQuoted(ORVIX_SOURCE_DIR "/tests/scripts/read_xlsx.py") + " " +
                                ShellQuoted(file.string());
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return std::nullopt;
    }
    std::string out;
    char buffer[65536];
    for (size_t n = 0; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
        out.append(buffer, n);
    }
    const int status = ::pclose(pipe);
    if (status != 0) {
        return std::nullopt;
    }
    // Parsing without exceptions marks bad text as discarded. A parsed document that lacks sheets,
    // widths, rows or a cell key still makes at() throw.
    const auto json = nlohmann::json::parse(out, nullptr, false);
    if (json.is_discarded()) {
        return std::nullopt;
    }
    XlsxReadBack book;
    book.sheets = json.at("sheets").get<int>();
    for (const auto& [letter, width] : json.at("widths").items()) {
        // A width that is not a number is stored as 0.0.
        book.widths[letter] = width.is_number() ? width.get<double>() : 0.0;
    }
    for (const auto& row : json.at("rows")) {
        auto& cells = book.rows.emplace_back();
        for (const auto& c : row) {
            XlsxCell cell;
            const auto& value = c.at("value");
            // Strings are kept as they are and other values as their JSON text (3.5 gives "3.5",
            // true gives "true"); null leaves value empty.
            if (value.is_string()) {
                cell.value = value.get<std::string>();
            } else if (!value.is_null()) {
                cell.value = value.dump();
            }
            cell.type = TextOf(c.at("type"));
            cell.numberFormat = TextOf(c.at("format"));
            for (size_t side = 0; side < 4; ++side) {
                // TextOf turns a null or non-string border into an empty string.
                cell.borders[side] = TextOf(c.at("borders")[side]);
            }
            cell.horizontal = TextOf(c.at("horizontal"));
            cell.vertical = TextOf(c.at("vertical"));
            cells.push_back(std::move(cell));
        }
    }
    return book;
}

}  // namespace orvix::test
