#include "gui/export/ExcelExport.h"

#include <QMenu>
#include <QToolBar>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "gui/base/CLoadProgressDlg.h"
#include "gui/base/CommandIds.h"
#include "gui/base/TextIds.h"
#include "gui/support/GuiFixture.h"
#include "gui/views/CSortListCtrl.h"
#include "support/XlsxReadBack.h"

namespace orvix::gui::test {
namespace {

namespace fs = std::filesystem;

class ExcelExportTest : public GuiFixture {
protected:
    void SetUp() override {
        GuiFixture::SetUp();
        // The documents folder is set before any card loads, so every export in a test lands below
        // the temporary directory.
        SetDocuments(dir_.Path() / "Documents");
        previousOpener_ = SetWorkbookOpenerForTesting([this](const QString& path) {
            opened_.push_back(path.toStdString());
            return openerAnswer_;
        });
    }
    void TearDown() override {
        GuiFixture::TearDown();
        SetWorkbookOpenerForTesting(std::move(previousOpener_));
        // Removing the variable keeps later tests from writing into this test's folder.
        unsetenv("XDG_DOCUMENTS_DIR");
    }
    void SetDocuments(const fs::path& folder) {
        documents_ = folder;
        // The overwrite flag 1 replaces a value set earlier in the same test, as the failure test
        // does when it switches folders twice.
        setenv("XDG_DOCUMENTS_DIR", folder.c_str(), 1);
    }

    // A loaded card whose rows alternate between marked and not.
    void LoadCard(int rows) {
        std::vector<orvix::test::CardEntry> entries;
        entries.reserve(static_cast<size_t>(rows));
        for (int i = 0; i < rows; ++i) {
            // Even rows get type 2 and odd rows type 4. Days cycle through 1 to 28 and hours
            // through 0 to 23. The numbers run 13800001000, 13800001001 and so on, so each row is
            // distinct.
            entries.push_back(Entry(i % 2 == 0 ? 2 : 4, "1380000" + std::to_string(1000 + i),
                                    1 + i % 28, i % 24, 0, i % 3 == 0 ? 1 : 0));
        }
        ListCards({MakeCard(0, entries)});
        StartFrame();
        LoadEverything();
    }

    // Runs the command and waits until the export has ended one way or the other.
    bool Export() {
        // Counts taken before the command let the wait recognise this export's outcome, so the
        // helper also works for a second export in the same test.
        const size_t opened = opened_.size();
        const size_t messages = messages_.size();
        View()->OnCommand(ID_EXPORT_EXCEL);
        // Both conditions must hold, so a test goes on only once the outcome is known and the
        // progress dialog has gone.
        return WaitFor([&] {
            return (opened_.size() > opened || messages_.size() > messages) &&
                   !frame_->ProgressDialog()->isVisible();
        });
    }

    // Lists every entry in the folder, not only .xlsx files, so a leftover temporary file would be
    // seen. A missing folder gives an empty list.
    std::vector<fs::path> Workbooks() const {
        std::vector<fs::path> files;
        if (fs::exists(documents_)) {
            for (const auto& entry : fs::directory_iterator(documents_)) {
                files.push_back(entry.path());
            }
        }
        return files;
    }

    fs::path documents_;
    std::vector<std::string> opened_;
    bool openerAnswer_ = true;

private:
    WorkbookOpener previousOpener_;
};

// The workbook holds exactly what `list` shows, the mark as its text.
void ExpectWorkbookShowsList(const fs::path& file, const CSortListCtrl& list) {
    const auto book = orvix::test::ReadXlsxBack(file);
    ASSERT_TRUE(book);
    // Row 0 of the workbook holds the column headers, so it has one row more than the list.
    ASSERT_EQ(book->rows.size(), static_cast<size_t>(list.GetItemCount() + 1));
    for (int column = 0; column < list.GetColumnCount(); ++column) {
        // Column 0 maps to A, 1 to B and so on. Each width must lie in [20, 21).
        const std::string letter(1, static_cast<char>('A' + column));
        EXPECT_EQ(book->rows[0][column].value, list.GetColumnHeaderText(column).toStdString());
        EXPECT_GE(book->widths.at(letter), 20.0);
        EXPECT_LT(book->widths.at(letter), 21.0);
    }
    for (int row = 0; row < list.GetItemCount(); ++row) {
        const auto& cells = book->rows[static_cast<size_t>(row) + 1];
        ASSERT_EQ(cells.size(), static_cast<size_t>(list.GetColumnCount()));
        // The first column shows the mark as an image rather than text: a row without an image
        // (-1) must export an empty cell, and a row with an image must export the word Marked.
        const std::string mark = list.GetItemImage(row, 0) == -1 ? "" : "Marked";
        EXPECT_EQ(cells[0].value.value_or(""), mark) << "row " << row;
        for (int column = 1; column < list.GetColumnCount(); ++column) {
            EXPECT_EQ(cells[column].value.value_or(""), list.GetItemText(row, column).toStdString())
                << "row " << row << " column " << column;
        }
        for (const auto& cell : cells) {
            // Every data cell is stored as text ("@"), thin-bordered on all four sides and centred
            // both ways.
            EXPECT_EQ(cell.numberFormat, "@");
            EXPECT_EQ(cell.borders, (std::array<std::string, 4>{"thin", "thin", "thin", "thin"}));
            EXPECT_EQ(cell.horizontal, "center");
            EXPECT_EQ(cell.vertical, "center");
        }
    }
}

TEST_F(ExcelExportTest, TheButtonTheDropDownAndTheContextMenuOfferTheCommand) {
    LoadCard(1);
    // The toolbar button is found by its object name, "button" followed by the command id.
    QAction* button = View()->RecordToolBar()->findChild<QAction*>(
        QStringLiteral("button%1").arg(ID_EXPORT_EXCEL));
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->isVisible());
    std::unique_ptr<QMenu> dropDown(View()->BuildDropDownMenu(ID_EXPORT_EXCEL, nullptr));
    ASSERT_EQ(dropDown->actions().size(), 2);  // the spreadsheet, then Export to WAV
    EXPECT_EQ(dropDown->actions()[0]->data().toInt(), ID_EXPORT_EXCEL);
    std::unique_ptr<QMenu> context(View()->Pane(1)->BuildContextMenu(nullptr));
    bool offered = false;
    // findChildren also reaches actions nested below the top level of the menu.
    for (QAction* item : context->findChildren<QAction*>()) {
        offered = offered || (item->data().toInt() == ID_EXPORT_EXCEL && item->isEnabled());
    }
    EXPECT_TRUE(offered);
}

TEST_F(ExcelExportTest, TheShownListGoesIntoANewWorkbookThatIsThenOpened) {
    LoadCard(250);
    View()->ShowPane(1);
    ASSERT_EQ(Rows(1), 250);
    ASSERT_TRUE(Export());
    EXPECT_TRUE(messages_.empty());
    ASSERT_EQ(opened_.size(), 1u);
    const fs::path file = opened_[0];
    EXPECT_EQ(file.parent_path(), documents_);
    // The name starts with "Records " and a year beginning with 20.
    EXPECT_TRUE(file.filename().string().starts_with("Records 20")) << file;
    EXPECT_EQ(file.extension(), ".xlsx");
    EXPECT_EQ(Workbooks(), std::vector<fs::path>{file});  // no temporary file left beside it
    ExpectWorkbookShowsList(file, *View()->Pane(1)->List());

    // The marked records' list: every row's first cell says so. A second export in the same
    // second gets a name of its own.
    View()->ShowPane(7);
    // The marked records' pane goes through the same path. Its distinct name keeps the first
    // workbook from being overwritten.
    ASSERT_TRUE(Export());
    ASSERT_EQ(opened_.size(), 2u);
    EXPECT_NE(opened_[1], opened_[0]);
    ExpectWorkbookShowsList(opened_[1], *View()->Pane(7)->List());
    EXPECT_EQ(Workbooks().size(), 2u);
}

TEST_F(ExcelExportTest, WithTheInformationPageShownTheListOfAllRecordsIsExported) {
    LoadCard(3);
    // Pane 0 is the information page, which has no list, so the export falls back to pane 1, the
    // list of all records.
    View()->ShowPane(0);
    ASSERT_TRUE(Export());
    ASSERT_EQ(opened_.size(), 1u);
    ExpectWorkbookShowsList(opened_[0], *View()->Pane(1)->List());
}

TEST_F(ExcelExportTest, AnEmptyListExportsNothing) {
    LoadCard(3);
    View()->ShowPane(6);  // no messages on this card
    ASSERT_EQ(Rows(6), 0);
    // Export() is not used here because neither of its outcomes occurs: no file is opened and no
    // message appears. Processing events once lets any queued work run before the folder is
    // checked.
    View()->OnCommand(ID_EXPORT_EXCEL);
    QApplication::processEvents();
    EXPECT_TRUE(messages_.empty());
    EXPECT_TRUE(Workbooks().empty());
}

TEST_F(ExcelExportTest, FailuresAreWarnedOfAndTheNextExportRunsAgain) {
    LoadCard(3);
    // Nothing can be written below a regular file, whoever runs the program.
    const fs::path notAFolder = dir_.Write("plain", "x");
    SetDocuments(notAFolder / "Documents");
    ASSERT_TRUE(Export());
    // Writing fails, so a single warning appears with the export caption, and the opener is never
    // called.
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0].icon, QMessageBox::Warning);
    EXPECT_EQ(messages_[0].caption, Lang(text::kExportToExcel));
    EXPECT_EQ(messages_[0].text, Lang(text::kAnErrorOccurredWhileExporting));
    EXPECT_TRUE(opened_.empty());

    // No application opens the workbook: it stays, and the message says where.
    SetDocuments(dir_.Path() / "Documents");
    // This time the file is written and handed to the opener, which reports failure. The warning
    // then gives the path after a blank line, and the file stays.
    openerAnswer_ = false;
    ASSERT_TRUE(Export());
    ASSERT_EQ(messages_.size(), 2u);
    ASSERT_EQ(opened_.size(), 1u);
    EXPECT_EQ(messages_[1].icon, QMessageBox::Warning);
    EXPECT_EQ(messages_[1].text,
              Lang(text::kTheWorkbookCouldNotBe) + "\n\n" + QString::fromStdString(opened_[0]));
    EXPECT_TRUE(fs::is_regular_file(opened_[0]));
}

TEST_F(ExcelExportTest, ClosingTheProgramDuringAnExportLeavesNoPartOfAWorkbook) {
    LoadCard(250);
    View()->OnCommand(ID_EXPORT_EXCEL);
    frame_.reset();  // waits for the worker, which stops at the next row
    QApplication::processEvents();
    // The opener is not reached once the frame is gone, even if the worker finished a workbook.
    EXPECT_TRUE(opened_.empty());
    // Whatever the worker had done by then: a complete workbook or nothing at all.
    for (const fs::path& file : Workbooks()) {
        EXPECT_EQ(file.extension(), ".xlsx") << file;
        EXPECT_TRUE(orvix::test::ReadXlsxBack(file)) << file;
    }
}

}  // namespace
}  // namespace orvix::gui::test
