/*
 * Converts the main window's saved layout between its in-memory form and the text of four settings
 * keys, and reads or writes all four at once. Reading goes through the Parse functions, which
 * split the stored text with SplitViews and accept numbers only through ParseInt's range check.
 * Writing goes through the Format functions, whose output the Parse functions read back unchanged.
 * A value that fails to parse is left at its default rather than repaired.
 */
#include "core/settings/WindowState.h"

#include <charconv>
#include <limits>

#include "core/settings/Settings.h"

namespace orvix {

namespace {

constexpr int kLastNode = 11;
constexpr int kMaxSize = 100000;  // pixels; more is a damaged file, not a screen

// Keeps empty parts, including one after a trailing separator: "a,,b," gives "a", "", "b", "". An
// empty text gives one empty part, which is why callers check for empty first.
std::vector<std::string_view> SplitViews(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    while (start <= text.size()) {
        const size_t end = text.find(separator, start);
        const size_t stop = end == std::string_view::npos ? text.size() : end;
        parts.push_back(text.substr(start, stop - start));
        if (end == std::string_view::npos) {
            break;
        }
        start = end + 1;
    }
    return parts;
}

// A whole decimal number in [low, high], nothing around it.
bool ParseInt(std::string_view text, int low, int high, int& out) {
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // from_chars takes no '+' sign or leading blank, and ptr != end rejects trailing text, so "
    // 12" and "12px" both fail; out is left untouched on failure.
    if (text.empty() || ec != std::errc() || ptr != end || value < low || value > high) {
        return false;
    }
    out = value;
    return true;
}

}  // namespace

std::string FormatSplitterSizes(const std::vector<std::vector<int>>& sizes) {
    std::string text;
    for (size_t g = 0; g < sizes.size(); ++g) {
        if (g > 0) {
            text += ';';
        }
        for (size_t i = 0; i < sizes[g].size(); ++i) {
            if (i > 0) {
                text += ',';
            }
            text += std::to_string(sizes[g][i]);
        }
    }
    return text;
}

std::vector<std::vector<int>> ParseSplitterSizes(std::string_view text) {
    std::vector<std::vector<int>> groups;
    if (text.empty()) {
        return groups;
    }
    for (std::string_view group : SplitViews(text, ';')) {
        std::vector<int> sizes;
        bool valid = !group.empty();
        for (std::string_view item : SplitViews(group, ',')) {
            int size = 0;
            // e.g. "260,640;;10,x" gives {260,640}, {}, {}: one bad size empties its whole group,
            // and an empty group stays an empty entry.
            if (!valid || !ParseInt(item, 0, kMaxSize, size)) {
                valid = false;
                break;
            }
            sizes.push_back(size);
        }
        // A damaged group keeps its place, so that the next group still belongs to its splitter.
        groups.push_back(valid ? std::move(sizes) : std::vector<int>{});
    }
    return groups;
}

std::string FormatSortColumns(const std::map<int, ListSort>& sorts) {
    std::string text;
    for (const auto& [category, sort] : sorts) {
        // A sort left at its default column of -1 is not saved, so it reads back as absent.
        if (sort.column < 0) {
            continue;
        }
        if (!text.empty()) {
            text += ',';
        }
        text += std::to_string(category) + ':' + std::to_string(sort.column) + ':' +
                (sort.ascending ? 'a' : 'd');
    }
    return text;
}

std::map<int, ListSort> ParseSortColumns(std::string_view text) {
    std::map<int, ListSort> sorts;
    if (text.empty()) {
        return sorts;
    }
    for (std::string_view entry : SplitViews(text, ',')) {
        const std::vector<std::string_view> fields = SplitViews(entry, ':');
        int category = 0;
        ListSort sort;
        if (fields.size() != 3 ||
            !ParseInt(fields[0], 0, std::numeric_limits<int>::max(), category) ||
            !ParseInt(fields[1], 0, std::numeric_limits<int>::max(), sort.column) ||
            (fields[2] != "a" && fields[2] != "d")) {
            continue;
        }
        sort.ascending = fields[2] == "a";
        // A category given twice keeps its last entry: "1:3:a,1:0:d" reads as category 1, column
        // 0, descending.
        sorts[category] = sort;
    }
    return sorts;
}

WindowState ReadWindowState() {
    WindowState state;
    state.geometry = GetSettingString("WindowGeometry");
    state.splitterSizes = ParseSplitterSizes(GetSettingString("SplitterSizes"));
    int node = -1;
    // A missing, malformed or out-of-range node leaves selectedNode at -1.
    if (ParseInt(GetSettingString("SelectedNode"), 0, kLastNode, node)) {
        state.selectedNode = node;
    }
    state.sortColumns = ParseSortColumns(GetSettingString("SortColumns"));
    return state;
}

void WriteWindowState(const WindowState& state) {
    WriteSettingString("WindowGeometry", state.geometry);
    WriteSettingString("SplitterSizes", FormatSplitterSizes(state.splitterSizes));
    // For -1 or any value above kLastNode, no SelectedNode write happens at all.
    if (state.selectedNode >= 0 && state.selectedNode <= kLastNode) {
        WriteSettingInt("SelectedNode", state.selectedNode);
    }
    WriteSettingString("SortColumns", FormatSortColumns(state.sortColumns));
}

}  // namespace orvix
