/*
 * Tests the repair window against temporary cards whose call log names only the first recording,
 * so each run should add the others. The fixture builds such cards, lists them as volumes and
 * opens a fresh dialog, and SelectCard picks the card's entry in the drive list. Each test starts
 * a repair and then polls the Start button, which stays disabled while a run is active, to learn
 * that it has finished. LoggedPaths reads the call log back as fixed-size records and compares the
 * sorted paths with paths_, which holds every recording the fixture created. A FolderLock held by
 * the test keeps a run waiting, so behaviour during a run can be checked without racing it.
 */
#include "gui/backup/CRepairDlg.h"

#include <sys/stat.h>

#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/backup/RepairRun.h"
#include "core/platform/FolderLock.h"
#include "core/store/CardCallLog.h"
#include "gui/base/TextIds.h"
#include "gui/support/GuiFixture.h"

namespace orvix::gui::test {
namespace {

namespace fs = std::filesystem;

// If the file cannot be opened, the stream is already at its end, so the result is an empty string
// rather than an error.
std::string ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Type 0 cards whose call log names only the first of their recordings, listed as removable
// drives, and the repair window open on them.
class RepairDlgTest : public GuiFixture {
protected:
    // A card with `recordings` recordings; its call log names the first one only.
    fs::path MakeUnloggedCard(int recordings) {
        std::vector<orvix::test::CardEntry> entries;
        for (int i = 0; i < recordings; ++i) {
            // Each recording gets a distinct number suffix. The last two arguments are derived
            // from i and wrap at 28 and 24: for i = 30 they are 1 + 30 % 28 = 3 and 30 / 28 % 24 =
            // 1.
            entries.push_back(Entry(2, "0123" + std::to_string(i), 1 + i % 28, i / 28 % 24));
            // All paths are collected, the logged first one included, so SortedPaths is the full
            // set the log should name after a complete repair.
            paths_.push_back(entries.back().path);
        }
        // Only the first entry goes into the call log; the others become recordings the log does
        // not know.
        const fs::path card = MakeCard(0, {entries.front()}, {64});
        for (size_t i = 1; i < entries.size(); ++i) {
            std::string native = entries[i].path;
            // Entry paths use backslashes. They are converted so that the stub file lands in real
            // subfolders, while paths_ keeps the backslash form that LoggedPaths returns.
            std::replace(native.begin(), native.end(), '\\', '/');
            orvix::test::WriteFileBytes(card / native, orvix::test::WavStubBytes(64));
        }
        return card;
    }
    void Open(const std::vector<fs::path>& cards) {
        // The cards are listed and the volumes rescanned before the dialog is created, so LetterOf
        // and the drive list can see them.
        ListCards(cards);
        SystemVolumes().Rescan();
        // Assigning here destroys any dialog left over from an earlier Open.
        dialog_ = std::make_unique<CRepairDlg>();
        dialog_->show();
    }
    void SelectCard(const fs::path& card) {
        const auto letter = SystemVolumes().LetterOf(card);
        ASSERT_TRUE(letter);
        // Drive entries carry "X:\" as their item data. findData returns -1 when no entry matches,
        // and the assertion below catches that.
        const int index = dialog_->DriveList()->findData(QStringLiteral("%1:\\").arg(*letter));
        ASSERT_GE(index, 0);
        dialog_->DriveList()->setCurrentIndex(index);
    }
    // Starts a repair of a three-recording card that waits on `lock` (held by the test).
    fs::path StartHeldByLock(FolderLock& lock) {
        const fs::path card = MakeUnloggedCard(3);
        Open({card});
        SelectCard(card);
        // The lock is taken before Start, so the run blocks on it until the test calls Unlock.
        EXPECT_EQ(lock.TryLock(card), FolderLock::Status::kLocked);
        dialog_->Start();
        return card;
    }
    bool WaitUntilFinished() {
        return WaitFor([this] { return dialog_->StartButton()->isEnabled(); });
    }
    // The card-relative recording paths the card's call log names, sorted.
    static std::vector<std::string> LoggedPaths(const fs::path& card) {
        const std::string log = ReadBytes(card / "CallLog.dat");
        const auto size = static_cast<size_t>(CardRecordSize(0));
        std::vector<std::string> out;
        // The condition at + size <= log.size() skips a trailing partial record instead of reading
        // past the end.
        for (size_t at = 0; at + size <= log.size(); at += size) {
            const auto* record = reinterpret_cast<const uint8_t*>(log.data() + at);
            // Records are decoded with drive letter 'E'. substr(3) drops the "E:\" prefix, leaving
            // the card-relative path that is compared with paths_.
            out.push_back(CardRecordRecordingPath(record, 0, 'E').substr(3));
        }
        std::sort(out.begin(), out.end());
        return out;
    }
    std::vector<std::string> SortedPaths() const {
        auto out = paths_;
        std::sort(out.begin(), out.end());
        return out;
    }
    // This must match exactly the status line the dialog shows after a run that finished cleanly.
    static QString FinishedText(int added) {
        return QStringLiteral("%1 - %2").arg(Lang(text::kRepairFinishedRecordsAdded)).arg(added);
    }

    std::vector<std::string> paths_;
    std::unique_ptr<CRepairDlg> dialog_;
};

TEST_F(RepairDlgTest, AddsEachUnloggedRecordingOnceAndSaysHowMany) {
    // Four recordings with one already logged, so the first run should add three.
    const fs::path card = MakeUnloggedCard(4);
    Open({card});
    SelectCard(card);
    EXPECT_EQ(dialog_->windowTitle(), Lang(text::kRepairDeviceDatabase));
    EXPECT_FALSE(dialog_->Progress()->isVisible());

    dialog_->StartButton()->click();
    EXPECT_FALSE(dialog_->StartButton()->isEnabled());
    EXPECT_TRUE(dialog_->Progress()->isVisible());
    ASSERT_TRUE(WaitUntilFinished());

    EXPECT_EQ(LoggedPaths(card), SortedPaths());
    EXPECT_EQ(dialog_->Status()->text(), FinishedText(3));
    // When the run ends the bar is full, and it has at least one step per recording.
    EXPECT_EQ(dialog_->Progress()->value(), dialog_->Progress()->maximum());
    EXPECT_GE(dialog_->Progress()->maximum(), 4);
    EXPECT_TRUE(dialog_->grab().save(QStringLiteral(ORVIX_BIN_DIR "/../CRepairDlg.png")));

    // A second run finds nothing more to add.
    dialog_->Start();
    ASSERT_TRUE(WaitUntilFinished());
    EXPECT_EQ(LoggedPaths(card), SortedPaths());
    // The second run finds every recording already logged and reports 0 added.
    EXPECT_EQ(dialog_->Status()->text(), FinishedText(0));

    // The window mirrored for Arabic.
    SetCurrentLanguage(kArabic);
    ApplyLanguageLook();
    // Reopening builds a new dialog under the Arabic setting, so the second screenshot shows the
    // mirrored layout.
    Open({card});
    SelectCard(card);
    dialog_->Start();
    ASSERT_TRUE(WaitUntilFinished());
    EXPECT_TRUE(dialog_->grab().save(QStringLiteral(ORVIX_BIN_DIR "/../CRepairDlg-ar.png")));
}

TEST_F(RepairDlgTest, OffersOnlyRemovableDrives) {
    // Each card is listed as a removable volume, so at least two entries must be offered.
    const fs::path first = MakeUnloggedCard(1);
    const fs::path second = MakeUnloggedCard(1);
    Open({first, second});

    QStringList expected;
    // The expected list is every removable volume in sorted order, which means the combo box must
    // list drives sorted and nothing else.
    for (const Volume& volume : SystemVolumes().Volumes()) {
        if (volume.removable) {
            expected << QStringLiteral("%1:\\").arg(volume.letter);
        }
    }
    std::sort(expected.begin(), expected.end());
    QStringList offered;
    for (int i = 0; i < dialog_->DriveList()->count(); ++i) {
        offered << dialog_->DriveList()->itemData(i).toString();
    }
    EXPECT_EQ(offered, expected);
    EXPECT_GE(offered.size(), 2);
    // The system drive is not removable and must be left out, and the first entry starts selected.
    EXPECT_FALSE(offered.contains(QStringLiteral("C:\\")));
    EXPECT_EQ(dialog_->DriveList()->currentIndex(), 0);
}

// The card lock held by the test keeps the repair waiting, so "while it runs" is certain.
TEST_F(RepairDlgTest, WhileRunningStartAndEscapeDoNothing) {
    FolderLock lock;
    const fs::path card = StartHeldByLock(lock);
    ASSERT_TRUE(dialog_->Running());
    // A second Start, Escape and close are all made while the lock still holds the run, and each
    // of them must leave it running.
    dialog_->Start();
    QTest::keyClick(dialog_.get(), Qt::Key_Escape);
    EXPECT_TRUE(dialog_->isVisible());
    dialog_->close();
    EXPECT_TRUE(dialog_->isVisible());
    EXPECT_FALSE(dialog_->StartButton()->isEnabled());

    lock.Unlock();
    ASSERT_TRUE(WaitUntilFinished());
    // One run: a second one would have found nothing left and said 0.
    EXPECT_EQ(dialog_->Status()->text(), FinishedText(2));
    EXPECT_EQ(LoggedPaths(card), SortedPaths());
    QTest::keyClick(dialog_.get(), Qt::Key_Escape);
    EXPECT_FALSE(dialog_->isVisible());
}

TEST_F(RepairDlgTest, DestroyingTheWindowWaitsForTheRepair) {
    FolderLock lock;
    const fs::path card = StartHeldByLock(lock);
    // The lock is released from another thread after 50 ms. reset blocks in the dialog's
    // destructor on the main thread, and the log check afterwards shows that destruction waited
    // for the repair to complete.
    std::thread release([&lock] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        lock.Unlock();
    });
    dialog_.reset();
    release.join();
    EXPECT_EQ(LoggedPaths(card), SortedPaths());
}

TEST_F(RepairDlgTest, ARefusedCallLogIsReportedNotCounted) {
    struct Case {
        const char* name;
        RepairRefusal refusal;
    };
    for (const Case& c :
         {Case{"fifo", RepairRefusal::kNotRegular}, Case{"link", RepairRefusal::kLink}}) {
        SCOPED_TRACE(c.name);
        const fs::path card = MakeUnloggedCard(2);
        const fs::path log = card / "CallLog.dat";
        const fs::path target = card.parent_path() / (std::string(c.name) + "-target.dat");
        // The real log is moved beside the card, out of the folder, and becomes the link's target,
        // so a write through the link would show up as a change to it.
        fs::rename(log, target);
        if (c.refusal == RepairRefusal::kLink) {
            fs::create_symlink(target, log);
        } else {
            // mkfifo returns 0 on success; anything else means the case cannot be set up.
            ASSERT_EQ(mkfifo(log.c_str(), 0600), 0);
        }
        const std::string before = ReadBytes(target);
        Open({card});
        SelectCard(card);

        dialog_->Start();
        ASSERT_TRUE(WaitUntilFinished());
        const QString status = dialog_->Status()->text();
        // The status must name the refusal reason and must not use the finished wording, so a
        // refused log is not reported as a repair that added records.
        EXPECT_TRUE(status.contains(QString::fromUtf8(RepairRefusalText(c.refusal))))
            << status.toStdString();
        EXPECT_FALSE(status.contains(Lang(text::kRepairFinishedRecordsAdded)))
            << status.toStdString();
        // The bytes of the target are unchanged, so nothing was written through the link.
        EXPECT_EQ(ReadBytes(target), before);
        // The dialog is destroyed before the next case builds a new card.
        dialog_.reset();
    }
}

}  // namespace
}  // namespace orvix::gui::test
