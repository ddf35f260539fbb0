// The player at another speed and its keys: a tone played at double speed lasts half as long at
// the same pitch while the cursor counts seconds of the recording; the speed is kept in the
// settings; the keys seek, pause, walk the list and change the speed from the list and the pane,
// and leave a text field's keys alone.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

#include "core/audio/PlaybackSpeed.h"
#include "gui/audio/CWaveformCtrl.h"
#include "gui/audio/ElidingButton.h"
#include "gui/audio/PlayerTestRig.h"
#include "support/audio/RecordingFiles.h"
#include "support/audio/TestEncoders.h"
#include "support/audio/TestSignals.h"

namespace orvix::gui {
namespace {

using test::PlayerRig;

// Builds a recording of `seconds` seconds of a tone at `hz` at 8000 samples a second, mu-law
// encoded and wrapped by MakeXtr. MuLawTone(10) gives 80000 samples, and 8000 samples make one
// block, the same size the seek test reads from the reference decoding.
std::string MuLawTone(int seconds, double hz = 440) {
    return orvix::test::MakeXtr(orvix::test::EncodeMuLaw(orvix::test::Tone(hz, seconds * 8000)), 7);
}

// The speed is set before the recording is added and played, so the run starts at double speed.
TEST(PlayerSpeedTest, DoubleSpeedHalvesTheTimeKeepsThePitchAndCountsRecordingSeconds) {
    PlayerRig rig;
    rig.pane->SetSpeed(2.0);
    rig.AddRecording("tone.xtr", MuLawTone(10));
    rig.PlayRow(0);
    ASSERT_TRUE(rig.WaitPlaying());
    // Ten seconds make ten blocks, one block per recording second.
    EXPECT_EQ(rig.pane->BlockCount(), 10);
    int steps = 0;
    // The cap of 100 steps ends the loop if the state never leaves playing.
    while (rig.pane->PlayStateValue() == CPlayerPane::PLAY_PLAYING && steps < 100) {
        rig.pane->PlayStep();
        ++steps;
        // The cursor moves a second of the recording a step, however fast the steps come.
        if (rig.pane->PlayStateValue() == CPlayerPane::PLAY_PLAYING) {
            // The check runs only while still playing, because the last step ends the run; the
            // final position, 10, is checked after the loop.
            EXPECT_EQ(rig.pane->Waveform()->PositionSeconds(), steps + 1);
        }
    }
    EXPECT_EQ(rig.pane->Waveform()->PositionSeconds(), 10);
    const std::vector<int16_t> played = rig.Played();
    // The 80000 recording samples at double speed give about 40000 played samples; 2% allows 800
    // samples either way.
    EXPECT_NEAR(static_cast<double>(played.size()), 40000.0, 40000 * 0.02);
    // The slice below reads up to sample 16000, so this stops the test before it could read past
    // the end.
    ASSERT_GT(played.size(), 20000U);
    // The slice is 8000 samples away from the start. An unchanged pitch means the slice stays at
    // 440 Hz within 2%, that is 8.8 Hz.
    const std::vector<int16_t> middle(played.begin() + 8000, played.begin() + 16000);
    EXPECT_NEAR(orvix::test::DominantFrequency(middle), 440.0, 440 * 0.02);
}

// The first rig checks one setting across the stored text, the engine and the box. The table then
// starts a new pane on each stored value.
TEST(PlayerSpeedTest, SpeedIsKeptInTheSettingsAndSetsTheStepPeriod) {
    {
        PlayerRig rig;
        // Uses a step period of 1000 instead of the rig's kManualStep.
        rig.pane->SetTimerIntervals(1000, 20);
        EXPECT_EQ(rig.pane->Speed(), 1.0) << "normal speed without a setting";
        rig.pane->SetSpeed(1.5);
        EXPECT_EQ(GetSettingString("PlaybackSpeed"), "1.5");
        EXPECT_EQ(rig.engine->speed(), 1.5);
        EXPECT_EQ(rig.pane->SpeedBox()->currentData().toDouble(), 1.5);
        // Half speed is set before the recording opens, and the step timer must still run once
        // playback starts.
        rig.pane->SetSpeed(0.5);
        rig.AddRecording("tone.xtr", MuLawTone(3));
        rig.PlayRow(0);
        ASSERT_TRUE(rig.WaitPlaying());
        EXPECT_TRUE(rig.pane->IsPlayStepTimerActive());
    }
    const struct {
        const char* stored;
        double speed;
    } cases[] = {{"0.75", 0.75}, {"2", 2.0}, {"9", 1.0}, {"fast", 1.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        PlayerRig rig;
        // The setting is written after the rig is made, because the rig's constructor points
        // ORVIX_HOME at its own folder.
        WriteSettingString("PlaybackSpeed", c.stored);
        // The pane is built after the write because the speed is read when a pane is made. The
        // rig's own pane was made before the write.
        CPlayerPane pane(*rig.engine);
        EXPECT_EQ(pane.Speed(), c.speed);
        EXPECT_EQ(rig.engine->speed(), c.speed);
        // The box shows the entry that PlaybackSpeedIndex gives for the same speed.
        EXPECT_EQ(pane.SpeedBox()->currentIndex(), PlaybackSpeedIndex(c.speed));
    }
}

// Each test gets a 60-second 440 Hz recording in row 0 and a 3-second 700 Hz one in row 1. The
// list's keys are routed to the player.
class PlayerKeysTest : public ::testing::Test {
protected:
    void SetUp() override {
        rig_.AddRecording("long.xtr", MuLawTone(60));
        rig_.AddRecording("short.xtr", MuLawTone(3, 700));
        rig_.pane->TakeKeysFrom(rig_.list);
    }
    void Press(QWidget* target, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(target, key, modifiers);
    }

    PlayerRig rig_;
};

// Space starts the selected row, then pauses. Space on the stop button resumes rather than
// stopping, because the pane takes Space from its buttons too.
TEST_F(PlayerKeysTest, SpaceStartsPausesAndResumesFromTheList) {
    rig_.list->SetItemSelected(0, true);
    Press(rig_.list, Qt::Key_Space);
    ASSERT_TRUE(rig_.WaitPlaying());
    EXPECT_EQ(rig_.pane->CurrentRow(), 0);
    Press(rig_.list, Qt::Key_Space);
    EXPECT_EQ(rig_.pane->PlayStateValue(), CPlayerPane::PLAY_PAUSED);
    Press(rig_.pane->Button(CPlayerPane::IDC_STOP), Qt::Key_Space);
    EXPECT_EQ(rig_.pane->PlayStateValue(), CPlayerPane::PLAY_PLAYING);
}

TEST_F(PlayerKeysTest, SeekKeysMoveInRecordingSecondsInsideTheRecording) {
    rig_.PlayRow(0);
    ASSERT_TRUE(rig_.WaitPlaying());
    rig_.pane->PlayPause();  // paused at second 1: the positions below are exact
    ASSERT_EQ(rig_.pane->HeardSecond(), 1);
    // Trace from second 1: Right adds 5 to reach 6, Shift+Right adds 30 to reach 36, and Left
    // gives 31. End goes to 59, the last second. Shift+Right stays at 59. Shift+Left gives 29.
    // Home gives 0. Left at 0 stays at 0. Keypad Right gives 5.
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int second;
    } cases[] = {
        {Qt::Key_Right, Qt::NoModifier, 6},     {Qt::Key_Right, Qt::ShiftModifier, 36},
        {Qt::Key_Left, Qt::NoModifier, 31},     {Qt::Key_End, Qt::NoModifier, 59},
        {Qt::Key_Right, Qt::ShiftModifier, 59}, {Qt::Key_Left, Qt::ShiftModifier, 29},
        {Qt::Key_Home, Qt::NoModifier, 0},      {Qt::Key_Left, Qt::NoModifier, 0},
        {Qt::Key_Right, Qt::KeypadModifier, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "key " << c.key << " to " << c.second);
        Press(rig_.list, c.key, c.modifiers);
        EXPECT_EQ(rig_.pane->HeardSecond(), c.second);
        EXPECT_EQ(rig_.pane->Waveform()->PositionSeconds(), c.second);
        // Seeking while paused never resumes playback.
        EXPECT_EQ(rig_.pane->PlayStateValue(), CPlayerPane::PLAY_PAUSED);
    }

    // Playing, a seek plays on from the second sought, as the recording holds it.
    const auto reference = test::ReferenceDecode(rig_.dir.Path() / "long.xtr");
    rig_.pane->PlayPause();
    // Marks where the samples written after the seek begin.
    const size_t before = rig_.PlayedCount();
    // The key goes to the pane itself this time: Shift+Right from second 5 goes to second 35.
    Press(rig_.pane, Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(rig_.pane->HeardSecond(), 35);
    const std::vector<int16_t> played = rig_.Played();
    const std::vector<int16_t> after(played.begin() + static_cast<std::ptrdiff_t>(before),
                                     played.end());
    // With steps made by hand, the seek writes exactly blocks 35 and 36 of the reference, 16000
    // samples, matching the recording sample for sample.
    EXPECT_TRUE(after == test::Blocks(reference, 8000, 35, 37));
}

TEST_F(PlayerKeysTest, StoppedListKeepsItsOwnNavigationKeys) {
    // A second column lets the current cell sit in column 1, so Home has somewhere to move to.
    rig_.list->InsertColumn(1, QStringLiteral("Name"), 100);
    rig_.list->setFocus();
    rig_.list->setCurrentIndex(rig_.list->model()->index(1, 1));
    Press(rig_.list, Qt::Key_Home);  // a table's Home goes to the row's first column
    // While stopped, Home must neither start nor seek the player.
    EXPECT_EQ(rig_.pane->PlayStateValue(), CPlayerPane::PLAY_STOPPED);
    EXPECT_EQ(rig_.list->currentIndex().column(), 0) << "Home went to the list";
}

TEST_F(PlayerKeysTest, ControlArrowsWalkTheListAndBracketsChangeTheSpeed) {
    rig_.PlayRow(0);
    ASSERT_TRUE(rig_.WaitPlaying());
    // Ctrl+Down from the list plays the next row.
    Press(rig_.list, Qt::Key_Down, Qt::ControlModifier);
    ASSERT_TRUE(rig_.WaitPlaying());
    EXPECT_EQ(rig_.pane->CurrentRow(), 1);
    // Ctrl+Up from the waveform plays the previous row.
    Press(rig_.pane->Waveform(), Qt::Key_Up, Qt::ControlModifier);
    ASSERT_TRUE(rig_.WaitPlaying());
    EXPECT_EQ(rig_.pane->CurrentRow(), 0);

    // The speed steps 1.0 → 1.25 → 1.5 → 2.0, stays at the top value 2.0, then steps back down.
    const struct {
        Qt::Key key;
        double speed;
    } steps[] = {{Qt::Key_BracketRight, 1.25}, {Qt::Key_BracketRight, 1.5},
                 {Qt::Key_BracketRight, 2.0},  {Qt::Key_BracketRight, 2.0},
                 {Qt::Key_BracketLeft, 1.5},   {Qt::Key_BracketLeft, 1.25}};
    for (const auto& s : steps) {
        Press(rig_.list, s.key);
        EXPECT_EQ(rig_.pane->Speed(), s.speed);
    }
    // The speed box follows the last key's speed.
    EXPECT_EQ(rig_.pane->SpeedBox()->currentData().toDouble(), 1.25);
}

TEST_F(PlayerKeysTest, TextFieldKeepsItsKeys) {
    rig_.PlayRow(0);
    ASSERT_TRUE(rig_.WaitPlaying());
    rig_.pane->PlayPause();
    // A filter box above the list: its keys type and move the text cursor, never the player.
    auto* field = new QLineEdit(rig_.host.get());
    field->show();
    field->setFocus();
    for (Qt::Key key : {Qt::Key_Space, Qt::Key_BracketRight, Qt::Key_Home, Qt::Key_Right}) {
        Press(field, key);
    }
    // Space and ] are typed as text. Home then moves the text cursor to the start, and Right moves
    // it one place.
    EXPECT_EQ(field->text(), " ]");
    EXPECT_EQ(rig_.pane->PlayStateValue(), CPlayerPane::PLAY_PAUSED);
    // The player stays paused at second 1 with its speed unchanged.
    EXPECT_EQ(rig_.pane->HeardSecond(), 1);
    EXPECT_EQ(rig_.pane->Speed(), 1.0);
}

TEST_F(PlayerKeysTest, TooltipsNameTheKeys) {
    auto hover = [&](int id) {
        // Left-to-right marks keep a key's name whole in Arabic; they are not looked at here.
        return static_cast<ElidingButton*>(rig_.pane->Button(id))
            ->HoverText()
            .remove(QChar(0x200E));
    };
    EXPECT_EQ(hover(CPlayerPane::IDC_PLAY), "Play (Space)");
    EXPECT_EQ(hover(CPlayerPane::IDC_NEXT), "Next (Ctrl+Down)");
    EXPECT_EQ(hover(CPlayerPane::IDC_PREVIOUS), "Previous (Ctrl+Up)");
    // The stop button has no hover text.
    EXPECT_TRUE(hover(CPlayerPane::IDC_STOP).isEmpty());
    const QString wave = rig_.pane->Waveform()->toolTip();
    for (const char* key : {"Space", "Left", "Shift+Right", "Home", "End"}) {
        EXPECT_TRUE(wave.contains(key)) << key;
    }
    // The speed box's tooltip names both bracket keys.
    EXPECT_TRUE(rig_.pane->SpeedBox()->toolTip().contains('['));
    EXPECT_TRUE(rig_.pane->SpeedBox()->toolTip().contains(']'));
}

}  // namespace
}  // namespace orvix::gui
