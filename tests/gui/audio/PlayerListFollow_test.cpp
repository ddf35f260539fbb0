// The player and the list it plays from: the row Next and Previous move to is the one the user
// sees selected, and a player whose records went with the card goes quiet and blank.
#include <gtest/gtest.h>

#include <QAccessible>

#include "gui/audio/CPlayerPane.h"
#include "gui/audio/CWaveformCtrl.h"
#include "gui/audio/PlayerTestRig.h"
#include "support/audio/RecordingFiles.h"
#include "support/audio/TestEncoders.h"
#include "support/audio/TestSignals.h"

namespace orvix::gui {
namespace {

using test::PlayerRig;
using test::WaitUntil;

std::string TwoSecondRecording() {
    return orvix::test::MakeXtr(orvix::test::EncodeMuLaw(orvix::test::Tone(440, 16000)), 7);
}

bool RowInView(const CSortListCtrl& list, int row) {
    const QRect cell = list.visualRect(list.model()->index(row, 0));
    return cell.isValid() && list.viewport()->rect().contains(cell);
}

TEST(PlayerListFollowTest, NextAndPreviousSelectThePlayedRowAndShowIt) {
    PlayerRig rig;
    // More rows than the 200-pixel list shows, so that wrapping around must scroll.
    constexpr int kRows = 40;
    for (int i = 0; i < kRows; ++i) {
        rig.AddRecording("r" + std::to_string(i) + ".xtr", TwoSecondRecording());
    }
    rig.PlayRow(kRows - 1);
    ASSERT_TRUE(rig.WaitPlaying());
    rig.list->SetItemSelected(3, true);  // a stray selection the step must not keep

    struct Step {
        int button;
        int row;
    } steps[] = {{CPlayerPane::IDC_NEXT, 0},  // past the last row: the first
                 {CPlayerPane::IDC_NEXT, 1},
                 {CPlayerPane::IDC_PREVIOUS, 0},
                 {CPlayerPane::IDC_PREVIOUS, kRows - 1}};
    for (const Step& step : steps) {
        rig.pane->OnCommand(step.button);
        ASSERT_TRUE(rig.WaitPlaying());
        EXPECT_EQ(rig.pane->CurrentRow(), step.row);
        EXPECT_EQ(rig.list->GetSelectedRows(), std::vector<int>{step.row});
        EXPECT_EQ(rig.list->currentIndex().row(), step.row) << "the keyboard goes on from here";
        EXPECT_TRUE(RowInView(*rig.list, step.row)) << "row " << step.row;
    }
}

TEST(PlayerListFollowTest, ClearStopsAndShowsNothing) {
    PlayerRig rig;
    rig.AddRecording("a.xtr", TwoSecondRecording());
    rig.AddRecording("b.xtr", TwoSecondRecording());
    rig.PlayRow(0);
    ASSERT_TRUE(rig.WaitPlaying());
    ASSERT_GT(rig.pane->Waveform()->TotalSeconds(), 0);

    rig.pane->Clear();
    EXPECT_EQ(rig.pane->PlayStateValue(), CPlayerPane::PLAY_STOPPED);
    EXPECT_FALSE(rig.pane->IsPlayStepTimerActive());
    EXPECT_EQ(rig.pane->BlockCount(), 0);
    EXPECT_EQ(rig.pane->Waveform()->TotalSeconds(), 0);
    EXPECT_EQ(rig.pane->Button(CPlayerPane::IDC_PLAY)->text(), QStringLiteral("Play"));
    // Nothing is left to play or to step through.
    const size_t played = rig.PlayedCount();
    rig.pane->OnCommand(CPlayerPane::IDC_PLAY);
    rig.pane->OnCommand(CPlayerPane::IDC_NEXT);
    QApplication::processEvents();
    EXPECT_EQ(rig.pane->PlayStateValue(), CPlayerPane::PLAY_STOPPED);
    EXPECT_EQ(rig.PlayedCount(), played);
    EXPECT_EQ(rig.pane->BlockCount(), 0);
    EXPECT_EQ(rig.pane->CurrentRecord().filePath[0], 0);
    EXPECT_EQ(rig.list->GetItemBkColor(0, 0), CPlayerPane::kIdleRowColour);
}

TEST(PlayerListFollowTest, WaveformAndButtonsHaveNamesForScreenReaders) {
    PlayerRig rig;
    const std::string texts = rig.dir.Read("Config/VeskLang.ini");
    rig.dir.Write("Config/VeskLang.ini", texts + "0224=Waveform\n");
    rig.pane->ApplyLanguage();
    auto nameOf = [](QWidget* widget) {
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
        return face != nullptr ? face->text(QAccessible::Name) : QString();
    };
    EXPECT_EQ(nameOf(rig.pane->Waveform()), QStringLiteral("Waveform"));
    for (int id :
         {CPlayerPane::IDC_PREVIOUS, CPlayerPane::IDC_PLAY, CPlayerPane::IDC_PLAY_SELECTION,
          CPlayerPane::IDC_PLAY_MARKED, CPlayerPane::IDC_STOP, CPlayerPane::IDC_NEXT}) {
        EXPECT_FALSE(nameOf(rig.pane->Button(id)).isEmpty()) << id;
        EXPECT_EQ(nameOf(rig.pane->Button(id)), rig.pane->Button(id)->text());
    }
}

}  // namespace
}  // namespace orvix::gui
