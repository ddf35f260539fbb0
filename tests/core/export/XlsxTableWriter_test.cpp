#include "core/export/XlsxTableWriter.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "support/TempDir.h"
#include "support/XlsxReadBack.h"

namespace orvix {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> Headings(int columns) {
    std::vector<std::string> headings;
    headings.reserve(static_cast<size_t>(columns));
    for (int column = 0; column < columns; ++column) {
        headings.push_back("Heading " + std::to_string(column));
    }
    return headings;
}

// Every cell as the list pane hands it over: a marked row's first cell carries the mark's text.
std::vector<std::vector<std::string>> Rows(int rows, int columns) {
    std::vector<std::vector<std::string>> table;
    for (int row = 0; row < rows; ++row) {
        auto& cells = table.emplace_back();
        cells.push_back(row % 3 == 0 ? "Marked" : "");
        for (int column = 1; column < columns; ++column) {
            cells.push_back("r" + std::to_string(row) + "c" + std::to_string(column));
        }
    }
    return table;
}

void ExpectTextCellLook(const test::XlsxCell& cell, const std::string& where) {
    EXPECT_EQ(cell.numberFormat, "@") << where;
    EXPECT_EQ(cell.borders, (std::array<std::string, 4>{"thin", "thin", "thin", "thin"})) << where;
    EXPECT_EQ(cell.horizontal, "center") << where;
    EXPECT_EQ(cell.vertical, "center") << where;
}

// Files in `folder` other than `keep`: temporary files a write left behind.
std::vector<fs::path> Others(const fs::path& folder, const fs::path& keep = {}) {
    std::vector<fs::path> others;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path() != keep) {
            others.push_back(entry.path());
        }
    }
    return others;
}

TEST(XlsxTableWriterTest, HeadingsRowsAndEveryCellsLook) {
    test::TempDir dir;
    const fs::path file = dir.Path() / "Records.xlsx";
    const auto headings = Headings(9);
    const auto rows = Rows(250, 9);
    ASSERT_TRUE(WriteXlsxTable(file, headings, rows));

    const auto book = test::ReadXlsxBack(file);
    ASSERT_TRUE(book);
    EXPECT_EQ(book->sheets, 1);
    ASSERT_EQ(book->rows.size(), 251u);
    for (char letter = 'A'; letter <= 'I'; ++letter) {
        // Excel keeps a width with its cell padding: a column shown 20 wide stores 20.71.
        ASSERT_TRUE(book->widths.contains(std::string(1, letter))) << letter;
        EXPECT_GE(book->widths.at(std::string(1, letter)), 20.0) << letter;
        EXPECT_LT(book->widths.at(std::string(1, letter)), 21.0) << letter;
    }
    EXPECT_FALSE(book->widths.contains("J"));
    for (size_t r = 0; r < book->rows.size(); ++r) {
        ASSERT_EQ(book->rows[r].size(), 9u) << "row " << r + 1;
        for (size_t c = 0; c < 9; ++c) {
            const test::XlsxCell& cell = book->rows[r][c];
            const std::string where =
                std::string(1, static_cast<char>('A' + c)) + std::to_string(r + 1);
            const std::string& expected = r == 0 ? headings[c] : rows[r - 1][c];
            if (expected.empty()) {
                EXPECT_FALSE(cell.value) << where;  // an unmarked row's mark cell
            } else {
                EXPECT_EQ(cell.value.value_or("<blank>"), expected) << where;
                EXPECT_EQ(cell.type, "s") << where;
            }
            ExpectTextCellLook(cell, where);
        }
    }
    EXPECT_EQ(Others(dir.Path(), file), std::vector<fs::path>{});
}

TEST(XlsxTableWriterTest, TextsStayTextsWhateverTheyLookLike) {
    const std::vector<std::string> texts = {
        "=1+2",  // a formula to a spreadsheet program
        "=HYPERLINK(\"http://x\")",
        "+8613800000000",  // numbers that lose their plus sign or leading zero as numbers
        "013800000000",
        "1E5",
        "TRUE",
        "00:05:12",  // a duration a spreadsheet program would take for a time
        "<a & \"b\">",
        "张三 المكالمة",
        "line\nbreak",
    };
    test::TempDir dir;
    const fs::path file = dir.Path() / "texts.xlsx";
    std::vector<std::vector<std::string>> rows;
    rows.reserve(texts.size());
    for (const auto& text : texts) {
        rows.push_back({text});
    }
    ASSERT_TRUE(WriteXlsxTable(file, {{"Number"}}, rows));
    const auto book = test::ReadXlsxBack(file);
    ASSERT_TRUE(book);
    ASSERT_EQ(book->rows.size(), texts.size() + 1);
    for (size_t i = 0; i < texts.size(); ++i) {
        const test::XlsxCell& cell = book->rows[i + 1][0];
        EXPECT_EQ(cell.type, "s") << texts[i];
        EXPECT_EQ(cell.value.value_or("<blank>"), texts[i]);
        ExpectTextCellLook(cell, texts[i]);
    }
}

TEST(XlsxTableWriterTest, ControlCharactersAndShortOrLongRowsStillMakeAWorkbook) {
    test::TempDir dir;
    const fs::path file = dir.Path() / "odd.xlsx";
    const std::vector<std::vector<std::string>> rows = {
        {std::string("a\x01"
                     "b\x1f",
                     4),
         "x"},
        {"only one"},  // missing cells are written empty, with their borders
        {"1", "2", "beyond the headings"},
    };
    ASSERT_TRUE(WriteXlsxTable(file, {{"A", "B"}}, rows));
    const auto book = test::ReadXlsxBack(file);
    ASSERT_TRUE(book);
    ASSERT_EQ(book->rows.size(), 4u);
    EXPECT_EQ(book->rows[1][0].value, "a b ");
    ASSERT_EQ(book->rows[2].size(), 2u);
    EXPECT_FALSE(book->rows[2][1].value);
    ExpectTextCellLook(book->rows[2][1], "B3");
    EXPECT_EQ(book->rows[3].size(), 2u);
}

TEST(XlsxTableWriterTest, AnEmptyListStillGetsItsHeadingRow) {
    test::TempDir dir;
    const fs::path file = dir.Path() / "empty.xlsx";
    ASSERT_TRUE(WriteXlsxTable(file, Headings(3), {}));
    const auto book = test::ReadXlsxBack(file);
    ASSERT_TRUE(book);
    ASSERT_EQ(book->rows.size(), 1u);
    EXPECT_EQ(book->rows[0][2].value, "Heading 2");
}

TEST(XlsxTableWriterTest, DestinationsThatAreNotWrittenLeaveEverythingAsItWas) {
    test::TempDir dir;
    const fs::path target = dir.Write("target.xlsx", "the user's own file");
    const fs::path link = dir.Path() / "link.xlsx";
    fs::create_symlink(target, link);
    fs::create_directory(dir.Path() / "folder.xlsx");
    const fs::path plainFile = dir.Write("plain", "x");
    struct Case {
        const char* what;
        fs::path destination;
    };
    const Case cases[] = {
        {"a symbolic link", link},
        {"a folder", dir.Path() / "folder.xlsx"},
        {"in a folder that does not exist", dir.Path() / "missing" / "a.xlsx"},
        {"below a regular file", plainFile / "a.xlsx"},
    };
    for (const Case& c : cases) {
        XlsxTableWriter writer;
        EXPECT_FALSE(writer.Begin(c.destination, Headings(2))) << c.what;
        EXPECT_FALSE(writer.AddRow(Rows(1, 2)[0])) << c.what;
        EXPECT_FALSE(writer.Finish()) << c.what;
    }
    EXPECT_EQ(dir.Read("target.xlsx"), "the user's own file");
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(Others(dir.Path()).size(), 4u);                        // nothing added
    EXPECT_FALSE(WriteXlsxTable(dir.Path() / "none.xlsx", {}, {}));  // no columns, no workbook
}

TEST(XlsxTableWriterTest, AnExistingFileIsReplacedOnlyByAFinishedWorkbook) {
    test::TempDir dir;
    const fs::path file = dir.Write("Records.xlsx", "older export");
    {
        XlsxTableWriter writer;
        ASSERT_TRUE(writer.Begin(file, Headings(2)));
        ASSERT_TRUE(writer.AddRow(Rows(1, 2)[0]));
        // Given up (the program closed, the export failed): the older file stays.
    }
    EXPECT_EQ(dir.Read("Records.xlsx"), "older export");
    EXPECT_EQ(Others(dir.Path(), file), std::vector<fs::path>{});

    XlsxTableWriter writer;
    ASSERT_TRUE(writer.Begin(file, Headings(2)));
    ASSERT_TRUE(writer.AddRow(Rows(1, 2)[0]));
    EXPECT_EQ(writer.RowCount(), 1);
    ASSERT_TRUE(writer.Finish());
    const auto book = test::ReadXlsxBack(file);
    ASSERT_TRUE(book);
    EXPECT_EQ(book->rows.size(), 2u);
    EXPECT_EQ(Others(dir.Path(), file), std::vector<fs::path>{});
}

// Writes the table in a child process whose files may grow to `limit` bytes at most (0: no
// limit), as on a disk that fills up; a write beyond fails (EFBIG) instead of ending the process.
// Whether the child's WriteXlsxTable reported the workbook written.
bool WrittenWithFileSizeLimit(const fs::path& file, const std::vector<std::string>& headings,
                              const std::vector<std::vector<std::string>>& rows, rlim_t limit) {
    const pid_t child = ::fork();
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        if (limit > 0) {
            const rlimit lowered{limit, limit};
            ::setrlimit(RLIMIT_FSIZE, &lowered);
        }
        ::_exit(WriteXlsxTable(file, headings, rows) ? 0 : 1);
    }
    int status = 0;
    EXPECT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status)) << status;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The library assembles each part of the package in a file of its own before packing it: on a
// full disk the sheet's part is cut short while the far smaller zip still fits.
TEST(XlsxTableWriterTest, APartCutShortByAFullDiskIsNoWorkbookAndKeepsTheEarlierFile) {
    test::TempDir dir;
    const fs::path file = dir.Write("Records.xlsx", "older export");
    const auto headings = Headings(9);
    const auto rows = Rows(3000, 9);

    EXPECT_FALSE(WrittenWithFileSizeLimit(file, headings, rows, 512 << 10));
    const std::string kept = dir.Read("Records.xlsx");
    EXPECT_TRUE(kept == "older export") << "replaced by " << kept.size() << " bytes";
    EXPECT_EQ(Others(dir.Path(), file), std::vector<fs::path>{});

    ASSERT_TRUE(WrittenWithFileSizeLimit(file, headings, rows, 0));
    EXPECT_LT(fs::file_size(file), 512u << 10);  // the zip alone would have fitted
    const auto book = test::ReadXlsxBack(file);
    ASSERT_TRUE(book);
    EXPECT_EQ(book->rows.size(), 3001u);
    EXPECT_EQ(Others(dir.Path(), file), std::vector<fs::path>{});
}

}  // namespace
}  // namespace orvix
