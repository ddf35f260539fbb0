/*
 * Tests the import commands in the record view. A replaced folder picker answers with chosen_ and
 * records each request in asked_, and Import sends ID_IMPORT and then waits until ImportCommands
 * is no longer running. Afterwards the rows of pane 10 are compared by pointer with the store's
 * importedRecords, so the pane must show exactly the store's records in the same order. SetUp
 * installs the picker before the view starts, and TearDown puts the previous picker back after the
 * base fixture is torn down.
 */
#include "gui/backup/ImportCommands.h"

#include <sys/stat.h>

#include <QAction>
#include <QGuiApplication>
#include <QMenu>
#include <QToolBar>
#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gui/base/CommandIds.h"
#include "gui/base/FolderPicker.h"
#include "gui/support/GuiFixture.h"
#include "gui/views/CSortListCtrl.h"

namespace orvix::gui::test {
namespace {

namespace fs = std::filesystem;

// The record view alone with the import commands, on page 10, with the folder picker answered by
// `chosen_`.
class ImportCommandsTest : public GuiFixture {
protected:
    void SetUp() override {
        GuiFixture::SetUp();
        // The previous chooser is kept so that TearDown can restore it for later tests.
        previousChooser_ = SetFolderChooserForTesting(
            [this](const QString& start, const QString& title) -> std::optional<QString> {
                // Each request is logged as "start|title". With an empty start folder and an empty
                // title the entry is just "|".
                asked_.push_back(start + QLatin1Char('|') + title);
                // When chosen_ is empty, nullopt is returned, which acts like a cancelled picker.
                if (!chosen_) {
                    return std::nullopt;
                }
                return QString::fromStdString(chosen_->string());
            });
        StartView(
            [](COrvixView& view, ViewContext& context) { RegisterImportCommands(view, context); });
        View()->ShowPane(10);
    }
    void TearDown() override {
        GuiFixture::TearDown();
        // The picker is restored only after the base teardown, so the view never calls a chooser
        // whose captured fixture is gone.
        SetFolderChooserForTesting(std::move(previousChooser_));
    }

    // a.wav at the top, sub/b.xtr, sub/deeper/c.wav: numbers 1, 2 and 3.
    fs::path MakeNestedFolder() {
        // The number comes between the direction tag and the extension. The files sit at depths 0,
        // 1 and 2, so deepest-first order gives 3, 2, 1.
        fs::path root = dir_.Path() / "nested";
        orvix::test::WriteFileBytes(root / "20110810093015-I-1.wav",
                                    orvix::test::WavStubBytes(8252));
        orvix::test::WriteFileBytes(root / "sub/20110811093015-O-2.xtr",
                                    orvix::test::XtrStubBytes(4000));
        orvix::test::WriteFileBytes(root / "sub/deeper/20110812093015-NOTE-3.wav",
                                    orvix::test::WavStubBytes(4156));
        return root;
    }
    // `count` recordings, and beside them what is no recording or cannot be read: a FIFO and a
    // dangling link named like recordings, and a file that is not one.
    fs::path MakeLargeFolder(int count) {
        fs::path root = dir_.Path() / "large";
        for (int i = 0; i < count; ++i) {
            // The recordings are spread over ten subfolders d0 to d9: for i = 1234 the file is
            // d4/...-I-2234.wav.
            orvix::test::WriteFileBytes(
                root / ("d" + std::to_string(i % 10)) /
                    ("20110810093015-I-" + std::to_string(1000 + i) + ".wav"),
                orvix::test::WavStubBytes(64));
        }
        // None of these three entries may become a row. A later test expects exactly 3 + 3000 rows
        // and no message.
        EXPECT_EQ(mkfifo((root / "20110810093015-I-7.wav").c_str(), 0600), 0);
        fs::create_symlink(root / "gone", root / "20110810093015-I-8.wav");
        orvix::test::WriteFileBytes(root / "readme.txt", "no recording");
        return root;
    }

    // The commands object is found as a child of the view, so this returns null once the view has
    // been destroyed.
    ImportCommands* Commands() const { return View()->findChild<ImportCommands*>(); }
    bool Import(const std::optional<fs::path>& folder) {
        chosen_ = folder;
        View()->OnCommand(ID_IMPORT);
        // WaitFor returns false on timeout. A cancelled picker starts no run, so the wait ends at
        // once.
        return WaitFor([this] { return !Commands()->Running(); });
    }
    // The numbers of the pane's rows, top to bottom.
    std::vector<std::string> RowNumbers() const {
        std::vector<std::string> numbers;
        CSortListCtrl* list = View()->Pane(10)->List();
        for (int row = 0; row < list->GetItemCount(); ++row) {
            const auto* record = list->RecordAt(row);
            // "?" marks a row that has no record, so a mismatch shows up in the comparison instead
            // of crashing.
            numbers.push_back(record != nullptr ? FieldUtf8(record->number) : "?");
        }
        return numbers;
    }
    std::vector<const CallRecord*> RowRecords() const {
        std::vector<const CallRecord*> records;
        CSortListCtrl* list = View()->Pane(10)->List();
        records.reserve(static_cast<size_t>(list->GetItemCount()));
        for (int row = 0; row < list->GetItemCount(); ++row) {
            records.push_back(list->RecordAt(row));
        }
        return records;
    }
    std::vector<const CallRecord*> ImportedRecords() const {
        std::vector<const CallRecord*> records;
        for (const auto& record : Context().store.importedRecords) {
            // The store keeps ownership of each record; these raw pointers serve only for identity
            // comparison with the rows.
            records.push_back(record.get());
        }
        return records;
    }

    std::optional<fs::path> chosen_;
    std::vector<QString> asked_;

private:
    FolderChooser previousChooser_;
};

TEST_F(ImportCommandsTest, ImportListsDeepestFoldersFirstAndAccumulates) {
    // Both commands appear on the import toolbar and in the pane's context menu.
    for (int id : {ID_IMPORT, ID_CLEAR_IMPORTED}) {
        auto* button =
            View()->ImportToolBar()->findChild<QAction*>(QStringLiteral("button%1").arg(id));
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(button->isVisible()) << id;
    }
    std::unique_ptr<QMenu> menu(View()->Pane(10)->BuildContextMenu(nullptr));
    std::vector<int> menuCommands;
    for (QAction* action : menu->actions()) {
        menuCommands.push_back(action->data().toInt());
    }
    EXPECT_NE(std::find(menuCommands.begin(), menuCommands.end(), ID_IMPORT), menuCommands.end());
    EXPECT_NE(std::find(menuCommands.begin(), menuCommands.end(), ID_CLEAR_IMPORTED),
              menuCommands.end());

    const fs::path folder = MakeNestedFolder();
    ASSERT_TRUE(Import(folder));
    // No title and no start folder.
    EXPECT_EQ(asked_, std::vector<QString>{QStringLiteral("|")});
    // The deepest folder's recording is listed first, so the order is 3, 2, 1.
    EXPECT_EQ(RowNumbers(), (std::vector<std::string>{"3", "2", "1"}));
    EXPECT_EQ(RowRecords(), ImportedRecords());
    EXPECT_TRUE(messages_.empty());
    ASSERT_TRUE(WaitIdle());  // the recordings' facts are in the rows
    // Imported recordings are found where the import found them: they show and play.
    for (const CallRecord* record : ImportedRecords()) {
        const RecordFileInfo* facts = Context().fileInfo.Cached(*record);
        ASSERT_NE(facts, nullptr);
        EXPECT_TRUE(facts->exists);
    }
    const QString shot = QStringLiteral(ORVIX_BIN_DIR "/../import-en.png");
    EXPECT_TRUE(View()->grab().save(shot));

    ASSERT_TRUE(Import(folder));
    // A second import of the same folder appends another copy of each recording instead of
    // replacing the earlier rows.
    EXPECT_EQ(RowNumbers(), (std::vector<std::string>{"3", "2", "1", "3", "2", "1"}));
    EXPECT_EQ(RowRecords(), ImportedRecords());
}

TEST_F(ImportCommandsTest, ACancelledPickerChangesNothing) {
    ASSERT_TRUE(Import(MakeNestedFolder()));
    const std::vector<const CallRecord*> before = ImportedRecords();

    // The cancel still asks the picker, so asked_ reaches 2, but it must leave the records, the
    // rows and the cursor as they were.
    ASSERT_TRUE(Import(std::nullopt));
    EXPECT_EQ(asked_.size(), 2u);
    EXPECT_EQ(ImportedRecords(), before);
    EXPECT_EQ(RowRecords(), before);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// Thousands of files with some that cannot be read: the import completes without them, the
// window meanwhile shows it is busy, and neither clear nor a second import interferes.
TEST_F(ImportCommandsTest, ClearEmptiesThePaneButNotWhileAnImportRuns) {
    ASSERT_TRUE(Import(MakeNestedFolder()));
    const fs::path large = MakeLargeFolder(3000);
    const std::vector<const CallRecord*> first = ImportedRecords();

    chosen_ = large;
    View()->OnCommand(ID_IMPORT);
    // With 3000 files the import is still running right after the command returns, so the next
    // steps happen during the run.
    ASSERT_TRUE(Commands()->Running());
    EXPECT_NE(QGuiApplication::overrideCursor(), nullptr);
    // Clear and a second import are both sent during the run. The checks below show that neither
    // took effect.
    View()->OnCommand(ID_CLEAR_IMPORTED);
    View()->OnCommand(ID_IMPORT);
    EXPECT_EQ(asked_.size(), 2u);  // no second picker while one import runs
    EXPECT_EQ(ImportedRecords(), first);
    EXPECT_EQ(RowRecords(), first);

    ASSERT_TRUE(WaitFor([this] { return !Commands()->Running(); }, 60000));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    // The 3000 recordings are added to the three from the first import; the FIFO, the dangling
    // link and readme.txt add nothing.
    EXPECT_EQ(Rows(10), 3 + 3000);
    EXPECT_EQ(RowRecords(), ImportedRecords());
    EXPECT_TRUE(messages_.empty());

    View()->OnCommand(ID_CLEAR_IMPORTED);
    EXPECT_EQ(Rows(10), 0);
    EXPECT_TRUE(Context().store.importedRecords.Empty());
    // Fact lookups queued before the clear may still complete; they must not bring any rows back.
    ASSERT_TRUE(WaitIdle());  // facts asked for the freed records find no row
    EXPECT_EQ(Rows(10), 0);
}

TEST_F(ImportCommandsTest, AFolderThatCannotBeListedIsReported) {
    ASSERT_TRUE(Import(dir_.Path() / "missing"));
    EXPECT_EQ(Rows(10), 0);
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0].icon, QMessageBox::Warning);
    // A missing folder yields exactly one warning, which counts 0 added.
    EXPECT_EQ(messages_[0].text, QStringLiteral("Failed: a folder could not be listed, 0 added"));
}

TEST_F(ImportCommandsTest, ClosingTheViewWhileAnImportRunsIsSafe) {
    chosen_ = MakeLargeFolder(3000);
    View()->OnCommand(ID_IMPORT);
    ASSERT_TRUE(Commands()->Running());
    // The view is closed and destroyed while 3000 files are still being imported. No records may
    // be left in the store and the busy cursor must be gone.
    viewAlone_->close();
    viewAlone_.reset();
    EXPECT_TRUE(Context().store.importedRecords.Empty());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    // Events still queued for the destroyed view are processed here, and they must do no harm.
    QApplication::processEvents();
}

}  // namespace
}  // namespace orvix::gui::test
