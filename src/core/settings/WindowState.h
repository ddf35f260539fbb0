#pragma once
// How the main window looked when it was last closed, kept in VeskSet.ini [Setting]:
//   WindowGeometry = the window toolkit's own geometry blob, base64 (passed through untouched)
//   SplitterSizes  = one group a splitter, sizes in pixels: "260,640;420,180"
//   SelectedNode   = the page of the selected tree node, 0..11
//   SortColumns    = list category, column and direction: "1:3:a,2:0:d"
// The file may be edited by hand: every value that does not parse is dropped, never guessed at.
// Callable from any thread (the settings file is).
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace orvix {

struct ListSort {
    int column = -1;
    bool ascending = true;
    bool operator==(const ListSort&) const = default;
};

struct WindowState {
    std::string geometry;
    std::vector<std::vector<int>> splitterSizes;
    int selectedNode = -1;                // -1: none kept
    std::map<int, ListSort> sortColumns;  // by list category
};

WindowState ReadWindowState();
void WriteWindowState(const WindowState& state);

// The text forms of the keys above; a group or entry that does not parse is left out.
std::string FormatSplitterSizes(const std::vector<std::vector<int>>& sizes);
std::vector<std::vector<int>> ParseSplitterSizes(std::string_view text);
std::string FormatSortColumns(const std::map<int, ListSort>& sorts);
std::map<int, ListSort> ParseSortColumns(std::string_view text);

}  // namespace orvix
