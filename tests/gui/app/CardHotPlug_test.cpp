#include <QElapsedTimer>
#include <filesystem>

#include "gui/device/VolumeWatch.h"
#include "gui/support/GuiFixture.h"

namespace orvix::gui::test {
namespace {

namespace fs = std::filesystem;

// Far below the minute the card watch is slowed to, so only the mount watch can have noticed the
// card; how fast it notices is the card mount benchmark's figure, not a busy test machine's.
constexpr int kNoticeMs = 5000;

const char* kRootOnly = "22 1 8:1 / / rw - ext4 /dev/sda1 rw\n";
const char* kWithCard =
    "22 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
    "40 22 8:17 / /media/u/CARD rw - vfat /dev/sdb1 rw\n";

// The running program with its card watch's timer slowed to a minute, so that only the volume
// watch can notice a card in time. The mount table is a fake that the test rewrites the way the
// kernel's changes on a mount; the card itself is a folder listed in ORVIX_CARD_DIRS.
class CardHotPlugTest : public GuiFixture {
protected:
    void StartWatching() {
        dir_.Write("mountinfo", kRootOnly);
        StartFrame();
        frame_->Watch().StartupLoadNow();
        ASSERT_TRUE(WaitIdle());
        frame_->Watch().WatchCardEvery(60000);
        auto* frameWatch = frame_->findChild<VolumeWatch*>();
        ASSERT_NE(frameWatch, nullptr);
        watch_ = std::make_unique<VolumeWatch>(dir_.Path() / "mountinfo", false);
        ASSERT_TRUE(watch_->WatchingMounts());
        QObject::connect(watch_.get(), &VolumeWatch::VolumesChanged, frameWatch,
                         &VolumeWatch::VolumesChanged);
    }
    void Mount(const char* table) { dir_.Write("mountinfo", table); }

    std::unique_ptr<VolumeWatch> watch_;
};

TEST_F(CardHotPlugTest, ACardMountedShowsItsCallsAndOneRemovedBringsBackTheBackups) {
    WriteBackupLog(0, 201108, {orvix::test::MakeBackupRecord(0, 4, u"/nowhere/b.wav")});
    const auto card = MakeCard(0, {Entry(2, "13800138000", 1, 9), Entry(4, "13800138001", 2, 9)});
    const auto hidden = card.parent_path() / "card-not-yet";
    fs::rename(card, hidden);
    ListCards({card});
    StartWatching();
    ASSERT_TRUE(context_->store.ShowingBackup());
    ASSERT_EQ(Rows(1), 1);

    fs::rename(hidden, card);
    QElapsedTimer clock;
    clock.start();
    Mount(kWithCard);
    EXPECT_TRUE(
        WaitFor([&] { return !context_->store.ShowingBackup() && Rows(1) == 2; }, kNoticeMs))
        << "after " << clock.elapsed() << " ms";
    EXPECT_NE(context_->store.CardDrive(), 0);

    fs::rename(card, hidden);
    Mount(kRootOnly);
    EXPECT_TRUE(WaitFor([&] { return context_->store.CardDrive() == 0; }, kNoticeMs));
    EXPECT_TRUE(context_->store.ShowingBackup());
    EXPECT_EQ(Rows(1), 0);  // the card's rows are gone at once; the backups follow by their reload
    frame_->Watch().ReloadBackupsNow();
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(Rows(1), 1);
}

// The card goes as its records are read (or just after, on a fast machine): the load is cut
// short, the change is looked at again once it has ended, and the card's rows go.
TEST_F(CardHotPlugTest, ACardRemovedDuringItsLoadEndsTheLoadAndItsRows) {
    std::vector<orvix::test::CardEntry> entries;
    for (int i = 0; i < 2000; ++i) {
        entries.push_back(Entry(2 + i % 3, "1380013" + std::to_string(1000 + i), 1 + i % 28, 9));
    }
    const auto card = MakeCard(0, entries);
    ListCards({card});
    StartWatching();
    ASSERT_EQ(context_->store.CardDrive(), 0);  // the card watch has not looked yet

    Mount(kWithCard);
    ASSERT_TRUE(WaitFor([&] { return context_->IsBusy() || context_->store.CardDrive() != 0; }));
    fs::remove_all(card);
    Mount(kRootOnly);
    EXPECT_TRUE(WaitFor([&] { return context_->store.CardDrive() == 0 && !context_->IsBusy(); }));
    EXPECT_TRUE(context_->store.ShowingBackup());
    EXPECT_EQ(Rows(1), 0);
}

TEST_F(CardHotPlugTest, ChangesWhileTheBackupsAreShownOnPurposeLoadNothing) {
    const auto card = MakeCard(0, {Entry(2, "13800138000", 1, 9)});
    StartWatching();
    frame_->Watch().StopWatchingCard();  // what showing the backups from the menu does
    ListCards({card});
    Mount(kWithCard);
    WaitFor([] { return false; }, 300);
    EXPECT_EQ(context_->store.CardDrive(), 0);
    EXPECT_TRUE(context_->store.ShowingBackup());
}

}  // namespace
}  // namespace orvix::gui::test
