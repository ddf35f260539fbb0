/*
 * Tests the window state kept in the settings file: splitter sizes written as semicolon-separated
 * groups of comma-separated integers, and sort columns as list:column:direction entries. It also
 * writes a whole WindowState and reads it back. Parsing keeps what it can: a damaged splitter
 * group becomes empty in its slot so later groups keep their positions, while a damaged sort entry
 * is dropped on its own. The file tests point ORVIX_HOME at a temporary folder, so
 * WriteWindowState, ReadWindowState and GetSettingString all work on the same file.
 */
#include "core/settings/WindowState.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "core/settings/Settings.h"
#include "support/TempDir.h"

namespace orvix {
namespace {

using Groups = std::vector<std::vector<int>>;

// A group must be non-negative integers joined by single commas, with no spaces, empty items or
// trailing comma; a size of 100001 or more is rejected. A bad group yields an empty vector in its
// slot, so "260,x;420,180" gives {{}, {420, 180}}, and a leading ";" gives an empty first group.
TEST(SplitterSizesText, KeepsWhatParsesAndTheGroupsInPlace) {
    struct Case {
        const char* text;
        Groups groups;
    } cases[] = {
        {"", {}},
        {"260,640", {{260, 640}}},
        {"260,640;420,180", {{260, 640}, {420, 180}}},
        {"0,900", {{0, 900}}},
        // A damaged first group must not hand its sizes to the second splitter.
        {"260,x;420,180", {{}, {420, 180}}},
        {";420,180", {{}, {420, 180}}},
        {"260,-5", {{}}},
        {"260,,640", {{}}},
        {" 260,640", {{}}},
        {"260,640,", {{}}},
        {"99999999999,1", {{}}},
        {"100001,1", {{}}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ParseSplitterSizes(c.text), c.groups) << '"' << c.text << '"';
    }
    const Groups sizes = {{260, 640}, {420, 180}};
    // Formatting and then parsing returns the same groups, so the written form is one the parser
    // accepts.
    EXPECT_EQ(ParseSplitterSizes(FormatSplitterSizes(sizes)), sizes);
}

// An entry needs exactly three parts: an integer list id, a non-negative column, and a lower-case
// "a" (ascending, true) or "d" (descending, false). Any other entry is dropped while its
// neighbours are kept. When a list id appears twice, the later entry replaces the earlier one.
TEST(SortColumnsText, DropsDamagedEntriesOnly) {
    struct Case {
        const char* text;
        std::map<int, ListSort> sorts;
    } cases[] = {
        {"", {}},
        {"1:3:a", {{1, {3, true}}}},
        {"1:3:a,7:0:d", {{1, {3, true}}, {7, {0, false}}}},
        {"1:3:x,7:0:d", {{7, {0, false}}}},
        {"1:3,7:0:d", {{7, {0, false}}}},
        {"1:-1:a", {}},
        {"1:3:a:9", {}},
        {"one:3:a", {}},
        {"1:3:A", {}},
        {",,", {}},
        {"1:3:a,1:4:d", {{1, {4, false}}}},  // the later entry wins
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ParseSortColumns(c.text), c.sorts) << '"' << c.text << '"';
    }
    // Lists that were never sorted leave nothing behind.
    EXPECT_EQ(FormatSortColumns({{1, {-1, true}}, {2, {5, false}}}), "2:5:d");
}

class WindowStateFile : public ::testing::Test {
protected:
    void SetUp() override { setenv("ORVIX_HOME", home_.Path().c_str(), 1); }
    void TearDown() override { unsetenv("ORVIX_HOME"); }
    test::TempDir home_;
};

TEST_F(WindowStateFile, WrittenStateReadsBackAndKeepsOtherKeys) {
    // The file starts with CRLF lines. After the write the Language key still reads back, so the
    // window state is merged into the existing file rather than replacing it.
    home_.Write("Config/VeskSet.ini", "[Setting]\r\nLanguage=English\r\n");
    WindowState state;
    state.geometry = "AdnQywADAAAAAAAA+A==";
    state.splitterSizes = {{300, 700}, {380, 220}};
    state.selectedNode = 7;
    state.sortColumns = {{1, {2, false}}, {10, {0, true}}};
    WriteWindowState(state);

    const WindowState back = ReadWindowState();
    EXPECT_EQ(back.geometry, state.geometry);
    EXPECT_EQ(back.splitterSizes, state.splitterSizes);
    EXPECT_EQ(back.selectedNode, 7);
    EXPECT_EQ(back.sortColumns, state.sortColumns);
    EXPECT_EQ(GetSettingString("Language"), "English");
}

// Each case leaves every other window key absent, which must give empty geometry, sizes and sorts.
// The node is kept at 0 and 11, while 12, -1 and "3x" read as -1.
TEST_F(WindowStateFile, MissingOrDamagedKeysGiveNothing) {
    struct Case {
        const char* line;
        int node;
    } cases[] = {{"", -1},
                 {"SelectedNode=12", -1},
                 {"SelectedNode=-1", -1},
                 {"SelectedNode=3x", -1},
                 {"SelectedNode=0", 0},
                 {"SelectedNode=11", 11}};
    for (const auto& c : cases) {
        // A folder each: the settings cache must not mistake one file for the last.
        test::TempDir home;
        // A fresh folder per case changes the settings file path, so the read cannot come from the
        // previous case's file.
        setenv("ORVIX_HOME", home.Path().c_str(), 1);
        home.Write("Config/VeskSet.ini", std::string("[Setting]\r\n") + c.line + "\r\n");
        const WindowState state = ReadWindowState();
        EXPECT_EQ(state.selectedNode, c.node) << c.line;
        EXPECT_TRUE(state.geometry.empty());
        EXPECT_TRUE(state.splitterSizes.empty());
        EXPECT_TRUE(state.sortColumns.empty());
    }
}

}  // namespace
}  // namespace orvix
