// The player pane end to end: recordings of every coding opened from a list, drawn, and played
// into a capture sink, whose samples must be those `orvix-cli decode` gives for the blocks
// played; the runs (all, selection, marked, seek), pause/resume/stop, previous/next, deferred
// opens, the no-device warning and resizing while playing.
#include "gui/audio/CPlayerPane.h"

#include <gtest/gtest.h>

#include <QMouseEvent>

#include "gui/audio/CWaveformCtrl.h"
#include "gui/audio/PlayerTestRig.h"
#include "support/audio/RecordingFiles.h"
#include "support/audio/TestEncoders.h"
#include "support/audio/TestSignals.h"

namespace orvix::gui {
namespace {

using test::Blocks;
using test::PlayerRig;
using test::ReferenceDecode;
using test::WaitUntil;

// Builds a test signal whose sound changes every 3000 samples: the tone is multiplied by (i /
// 3000) % 2, which is 0 for samples 0..2999 and 1 for 3000..5999, so the 440 tone is added to the
// sweep only in alternate stretches.
std::vector<int16_t> Speechlike(int samples) {
    auto sweep = orvix::test::Sweep(120, 3200, samples, 9000);
    auto tone = orvix::test::Tone(440, samples, 6000);
    for (size_t i = 0; i < sweep.size(); ++i) {
        // The int arithmetic keeps the sum from wrapping before the cast; with the amplitudes
        // passed above (9000 and 6000) the sum stays inside int16.
        sweep[i] = static_cast<int16_t>(sweep[i] + tone[i] * static_cast<int>((i / 3000) % 2));
    }
    return sweep;
}

// kUnknownTag writes mu-law data under a tag value that none of the other codings use, and
// kCodings expects it to play as mu-law.
enum class Coding { kGsm, kImaXtr, kRecorderWav, kMuLaw, kALaw, kUnknownTag };

// One row of the coding table: the file name it is stored under, how it is encoded, the output
// type the engine must report once it plays, and how many samples a whole block decodes to.
struct CodingCase {
    const char* name;
    Coding coding;
    int outputType;
    // IMA ADPCM blocks hold 8080 samples (16 units of 505), so one of them lasts a little more
    // than the 8000 of the other codings.
    int perBlock;  // samples in a whole block
};

// Every coding must reach the engine with the output type in its row, and be played block by block
// with the sizes given.
const CodingCase kCodings[] = {
    {"gsm.xtr", Coding::kGsm, WAVEOUT_PCM16, 8000},
    {"ima.xtr", Coding::kImaXtr, WAVEOUT_IMA_ADPCM, 8080},
    {"recorder.wav", Coding::kRecorderWav, WAVEOUT_IMA_ADPCM, 8080},
    {"mulaw.xtr", Coding::kMuLaw, WAVEOUT_MULAW, 8000},
    {"alaw.xtr", Coding::kALaw, WAVEOUT_ALAW, 8000},
    {"tag99.xtr", Coding::kUnknownTag, WAVEOUT_MULAW, 8000},
};

// Encodes the same PCM in the chosen coding and wraps it as a recording file. The second argument
// of MakeXtr is the coding's tag, and `text` is stored with it, so marks can travel in the file.
// The recorder WAV takes no text.
std::string MakeRecording(Coding coding, const std::vector<int16_t>& pcm,
                          const std::string& text = {}) {
    using namespace orvix::test;
    switch (coding) {
        case Coding::kGsm:
            return MakeXtr(EncodeGsmFrames(pcm), 49, text);
        case Coding::kImaXtr:
            return MakeXtr(EncodeImaAdpcm(pcm), 17, text);
        case Coding::kRecorderWav:
            return MakeRecorderWav(EncodeImaAdpcm(pcm));
        case Coding::kMuLaw:
            return MakeXtr(EncodeMuLaw(pcm), 7, text);
        case Coding::kALaw:
            return MakeXtr(EncodeALaw(pcm), 6, text);
        case Coding::kUnknownTag:
            return MakeXtr(EncodeMuLaw(pcm), 99, text);
    }
    // Reached only for a value outside the enum; it yields an empty file.
    return {};
}

// True as soon as any pixel has exactly the waveform colour; a blank or black surface scans every
// pixel and gives false.
bool HasWaveform(const QImage& surface) {
    const QRgb green = CWaveformCtrl::WaveColour().rgb();
    for (int y = 0; y < surface.height(); ++y) {
        for (int x = 0; x < surface.width(); ++x) {
            if (surface.pixel(x, y) == green) {
                return true;
            }
        }
    }
    return false;
}

// Samples played from `from` on.
std::vector<int16_t> Since(const std::vector<int16_t>& played, size_t from) {
    // `from` must not exceed played.size(); callers take it from PlayedCount() before the run
    // whose samples they want.
    return std::vector<int16_t>(played.begin() + static_cast<std::ptrdiff_t>(from), played.end());
}

TEST(PlayerPaneTest, EveryCodingPlaysWhatTheDecoderGives) {
    // 44000 samples is five whole 8000-sample blocks plus a half one, so the pane must count 6
    // blocks and 6 seconds. At 8080 per IMA block it is also 6 blocks (five whole, one of 3600).
    const auto pcm = Speechlike(8000 * 5 + 4000);  // five and a half seconds
    for (const CodingCase& c : kCodings) {
        SCOPED_TRACE(c.name);
        PlayerRig rig;
        auto path = rig.AddRecording(c.name, MakeRecording(c.coding, pcm));
        // The command-line decoder is the reference: every sample the sink receives over the whole
        // run must match its output in order and length.
        const auto reference = ReferenceDecode(path);
        ASSERT_FALSE(reference.empty()) << "orvix-cli decode failed";

        rig.PlayRow(0);
        ASSERT_TRUE(rig.WaitPlaying());
        // A partly filled last block still counts as a block and as a second on the waveform.
        EXPECT_EQ(rig.pane->BlockCount(), 6);
        EXPECT_EQ(rig.engine->outputType(), c.outputType);
        EXPECT_EQ(rig.pane->Waveform()->TotalSeconds(), 6);
        EXPECT_TRUE(HasWaveform(rig.pane->Waveform()->SurfaceSnapshot()));
        // The row being played is painted in the playing colour, and the Play button turns into
        // Pause while the run goes.
        EXPECT_EQ(rig.list->GetItemBkColor(0, 0), CPlayerPane::kPlayingRowColour);
        EXPECT_EQ(rig.pane->Button(CPlayerPane::IDC_PLAY)->text(), "Pause");

        rig.StepToEnd();
        EXPECT_EQ(rig.pane->PlayStateValue(), CPlayerPane::PLAY_STOPPED);
        EXPECT_EQ(rig.pane->Button(CPlayerPane::IDC_PLAY)->text(), "Play");
        // After the last block the cursor rests at the recording's end (6), not back at 0.
        EXPECT_EQ(rig.pane->Waveform()->PositionSeconds(), 6);
        EXPECT_TRUE(rig.Played() == reference)
            << rig.PlayedCount() << " samples played, " << reference.size() << " decoded";
        EXPECT_EQ(rig.warnings, 0);
    }
}

// Checks a last block of a single byte. Three full 4096-byte blocks hold 3 * 8080 samples. The one
// byte left after them must still open a fourth block and play 505 samples.
TEST(PlayerPaneTest, RecorderWavWithAOneByteLastBlock) {
    PlayerRig rig;
    std::string units = orvix::test::EncodeImaAdpcm(Speechlike(505 * 16 * 3 + 505));
    // The encoded units are cut right after the first byte of the fourth block.
    units.resize(3 * 4096 + 1);
    auto path = rig.AddRecording("short.wav", orvix::test::MakeRecorderWav(units));
    // The file is the WAV header (60 bytes here) plus the units, so its size shows the cut took
    // effect.
    ASSERT_EQ(std::filesystem::file_size(path), 60u + 3 * 4096 + 1);
    const auto reference = ReferenceDecode(path);
    rig.PlayRow(0);
    ASSERT_TRUE(rig.WaitPlaying());
    EXPECT_EQ(rig.pane->BlockCount(), 4);
    rig.StepToEnd();
    EXPECT_EQ(rig.PlayedCount(), 3u * 8080 + 505);
    EXPECT_TRUE(rig.Played() == reference);
}

// Rows 1 to 3 are a header with no audio, an empty file and a path whose file has been deleted.
// Selecting any of them must stop and clear the pane instead of playing or drawing anything.
TEST(PlayerPaneTest, FilesWithoutAudioDrawAndPlayNothing) {
    PlayerRig rig;
    rig.AddRecording("playable.xtr", MakeRecording(Coding::kMuLaw, Speechlike(16000)));
    rig.AddRecording("header-only.xtr", orvix::test::MakeXtr("", 49));  // as long as its offset
    rig.AddRecording("empty.xtr", "");
    // The file is written and then removed, so the row names a path that no longer exists on disk.
    auto gone = rig.AddRecording("gone.xtr", orvix::test::MakeXtr(std::string(3300, '\xD5'), 49));
    std::filesystem::remove(gone);
    rig.PlayRow(0);
    ASSERT_TRUE(rig.WaitPlaying());
    // Samples heard from the playable row so far; nothing may be added to this count by the rows
    // that follow.
    const size_t played = rig.PlayedCount();
    for (int row = 1; row < 4; ++row) {
        SCOPED_TRACE(row);
        rig.PlayRow(row);
        // Loading one of these rows returns without starting a decode.
        EXPECT_FALSE(rig.pane->IsDecoding());
        // Lets queued updates from the load reach the pane before its state is checked.
        QApplication::processEvents();
        EXPECT_EQ(rig.pane->BlockCount(), 0);
        EXPECT_EQ(rig.pane->Waveform()->TotalSeconds(), 0);
        EXPECT_FALSE(HasWaveform(rig.pane->Waveform()->SurfaceSnapshot()));
        EXPECT_EQ(rig.pane->PlayStateValue(), CPlayerPane::PLAY_STOPPED);
        EXPECT_EQ(rig.pane->Button(CPlayerPane::IDC_PLAY)->text(), "Play");
    }
    // Play on such a record starts a run that ends at once, with nothing written.
    rig.pane->OnCommand(CPlayerPane::IDC_PLAY);
    rig.StepToEnd();
    // The last row loaded is the deleted file, so the run has no blocks to write.
    EXPECT_EQ(rig.PlayedCount(), played);
}

TEST(PlayerPaneTest, MarkedSegmentPlaysItsBlocks) {
    // The text before the bookmark is a plain note; the marks select seconds 5 to 9.
    const std::string marks =
        "Kitchen\r\n<bookmark><bstart>00:00:05</bstart><bend>00:00:09</bend><bookmark>";
    for (Coding coding : {Coding::kMuLaw, Coding::kImaXtr, Coding::kGsm}) {
        SCOPED_TRACE(static_cast<int>(coding));
        PlayerRig rig;
        // IMA blocks are 8080 samples, the other two codings 8000, so Blocks must slice the
        // reference by the right size.
        const int perBlock = coding == Coding::kImaXtr ? 8080 : 8000;
        auto path =
            rig.AddRecording("marked.xtr", MakeRecording(coding, Speechlike(8000 * 12), marks));
        const auto reference = ReferenceDecode(path);
        rig.PlayRow(0);
        ASSERT_TRUE(rig.WaitPlaying());
        EXPECT_EQ(rig.pane->Waveform()->MarkStartSeconds(), 5);
        EXPECT_EQ(rig.pane->Waveform()->MarkEndSeconds(), 9);
        // Stops the run started by opening the row, so the samples counted from here on come from
        // the marked run alone.
        rig.pane->OnCommand(CPlayerPane::IDC_STOP);
        const size_t before = rig.PlayedCount();

        rig.pane->OnCommand(CPlayerPane::IDC_PLAY_MARKED);
        EXPECT_EQ(rig.pane->PlayModeValue(), CPlayerPane::PLAY_MARKED);
        EXPECT_EQ(rig.pane->Button(CPlayerPane::IDC_PLAY_MARKED)->text(), "Pause");
        EXPECT_EQ(rig.pane->Button(CPlayerPane::IDC_PLAY)->text(), "Play");
        rig.StepToEnd();
        // The marked run plays blocks 5 to 8 and ends with the position at the mark's end, 9.
        EXPECT_EQ(rig.pane->PlayPosition(), 9);
        // A GSM run that starts mid-stream decodes the two blocks before it first, so it sounds
        // as when the recording is played through.
        EXPECT_TRUE(Since(rig.Played(), before) == Blocks(reference, perBlock, 5, 9));
    }
}

// Marks may lie past the recording. A mark that starts inside it plays until the audio ends; a
// mark that starts after it plays nothing. Either way the pane ends stopped, with no step timer
// left running.
TEST(PlayerPaneTest, MarkedSegmentPastTheEndStopsWithTheRecording) {
    // Nine seconds of audio, marks written for a longer recording.
    const struct {
        const char* marks;
        // -1 means the run must add no samples; otherwise it is the first block expected.
        int firstBlock;  // of the run; -1: nothing plays
    } cases[] = {
        {"<bookmark><bstart>00:00:05</bstart><bend>00:00:14</bend><bookmark>", 5},
        {"<bookmark><bstart>00:00:12</bstart><bend>00:00:14</bend><bookmark>", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.marks);
        PlayerRig rig;
        auto path = rig.AddRecording("marked.xtr",
                                     MakeRecording(Coding::kMuLaw, Speechlike(8000 * 9), c.marks));
        const auto reference = ReferenceDecode(path);
        rig.PlayRow(0);
        ASSERT_TRUE(rig.WaitPlaying());
        ASSERT_EQ(rig.pane->BlockCount(), 9);
        rig.pane->OnCommand(CPlayerPane::IDC_STOP);
        const size_t before = rig.PlayedCount();

        rig.pane->OnCommand(CPlayerPane::IDC_PLAY_MARKED);
        // Capped at nine steps, so a run that never stops fails the checks below instead of
        // hanging the test.
        for (int step = 0; step < 9 && rig.pane->PlayStateValue() == CPlayerPane::PLAY_PLAYING;
             ++step) {
            rig.pane->PlayStep();
            // The cursor must never move past the ninth second, whatever the mark's end says.
            EXPECT_LE(rig.pane->Waveform()->PositionSeconds(), 9);
        }
        EXPECT_EQ(rig.pane->PlayStateValue(), CPlayerPane::PLAY_STOPPED);
        EXPECT_FALSE(rig.pane->IsPlayStepTimerActive());
        EXPECT_EQ(rig.pane->Button(CPlayerPane::IDC_PLAY_MARKED)->text(), "Play marked");
        if (c.firstBlock < 0) {
            EXPECT_EQ(rig.PlayedCount(), before);
        } else {
            EXPECT_EQ(rig.pane->PlayPosition(), 9);
            EXPECT_TRUE(Since(rig.Played(), before) == Blocks(reference, 8000, c.firstBlock, 9));
        }
    }
}

TEST(PlayerPaneTest, SelectionPlaysFromTheSecondAfterItsStart) {
    // 600 pixels for 30 seconds is 20 pixels a second, so x 60 is second 3, x 80 second 4 and x
    // 120 second 6.
    PlayerRig rig;  // waveform 600 pixels wide
    auto path = rig.AddRecording("sel.xtr", MakeRecording(Coding::kMuLaw, Speechlike(8000 * 30)));
    const auto reference = ReferenceDecode(path);
    rig.PlayRow(0);
    ASSERT_TRUE(rig.WaitPlaying());
    rig.pane->OnCommand(CPlayerPane::IDC_STOP);
    CWaveformCtrl* wave = rig.pane->Waveform();
    ASSERT_EQ(wave->WaveWidth(), 600);

    // A click without a drag: start and end equal, nothing plays.
    auto send = [&](QEvent::Type type, int x, Qt::MouseButtons buttons) {
        // Moves carry no button of their own; presses and releases name the left button, and
        // `buttons` is what is held after the event.
        QMouseEvent e(type, QPointF(x, 40), wave->mapToGlobal(QPointF(x, 40)),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                      Qt::NoModifier);
        QApplication::sendEvent(wave, &e);
    };
    send(QEvent::MouseButtonPress, 60, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, 60, Qt::NoButton);
    size_t before = rig.PlayedCount();
    rig.pane->OnCommand(CPlayerPane::IDC_PLAY_SELECTION);
    // With start equal to end the selection is empty, so Play selection does not start a run at
    // all.
    EXPECT_EQ(rig.pane->PlayStateValue(), CPlayerPane::PLAY_STOPPED);
    EXPECT_EQ(rig.PlayedCount(), before);

    // Seconds 3 to 6: blocks 4 and 5.
    send(QEvent::MouseButtonPress, 60, Qt::LeftButton);
    send(QEvent::MouseMove, 120, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, 120, Qt::NoButton);
    ASSERT_EQ(wave->GetSelectionStartSeconds(), 3);
    ASSERT_EQ(wave->GetSelectionEndSeconds(), 6);
    rig.pane->OnCommand(CPlayerPane::IDC_PLAY_SELECTION);
    EXPECT_EQ(rig.pane->PlayModeValue(), CPlayerPane::PLAY_SELECTION);
    rig.StepToEnd();
    // A selection from second 3 to 6 plays blocks 4 and 5: the run begins one second after the
    // start and stops at the end.
    EXPECT_TRUE(Since(rig.Played(), before) == Blocks(reference, 8000, 4, 6));

    // One second selected (3 to 4): block 4 alone, nothing past the selection's end.
    send(QEvent::MouseButtonPress, 60, Qt::LeftButton);
    send(QEvent::MouseMove, 80, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, 80, Qt::NoButton);
    before = rig.PlayedCount();
    rig.pane->OnCommand(CPlayerPane::IDC_PLAY_SELECTION);
    rig.StepToEnd();
    // Seconds 3 to 4 play block 4 alone: nothing past the selection's end is written.
    EXPECT_TRUE(Since(rig.Played(), before) == Blocks(reference, 8000, 4, 5));
}

TEST(PlayerPaneTest, PauseResumeAndStop) {
    // The sink holds each block until told it has been played, as a device does.
    PlayerRig rig(true, 604, CaptureSink::Pace::kHold);
    auto path = rig.AddRecording("p.xtr", MakeRecording(Coding::kImaXtr, Speechlike(8080 * 8)));
    const auto reference = ReferenceDecode(path);
    // Builds the expected sound from whole reference blocks in the order given and compares it
    // with everything the sink has let through so far.
    auto heard = [&](std::initializer_list<int> blocks) {
        std::vector<int16_t> expected;
        for (int b : blocks) {
            auto part = Blocks(reference, 8080, b, b + 1);
            expected.insert(expected.end(), part.begin(), part.end());
        }
        return rig.Played() == expected;
    };
    rig.PlayRow(0);
    ASSERT_TRUE(rig.WaitPlaying());
    // The next block waits behind the one playing, so a late step leaves no gap.
    EXPECT_EQ(rig.sink->QueuedCount(), 2u);
    rig.sink->Release(1);  // a second later block 0 has been heard
    rig.pane->PlayStep();  // block 1 plays, block 2 waits
    EXPECT_EQ(rig.sink->QueuedCount(), 2u);
    // The cursor counts the blocks written: after block 2 is queued it reads 2.
    EXPECT_EQ(rig.pane->Waveform()->PositionSeconds(), 2);

    rig.pane->OnCommand(CPlayerPane::IDC_PLAY);  // pause: what was queued goes
    EXPECT_EQ(rig.pane->PlayStateValue(), CPlayerPane::PLAY_PAUSED);
    EXPECT_FALSE(rig.pane->IsPlayStepTimerActive());
    EXPECT_EQ(rig.pane->Button(CPlayerPane::IDC_PLAY)->text(), "Play");
    // Pausing drops both the block playing and the one waiting, so block 1 is never heard in full
    // and is left out of the sound.
    EXPECT_EQ(rig.sink->QueuedCount(), 0u);

    rig.pane->OnCommand(CPlayerPane::IDC_PLAY);  // resumes with the block after the one cut
    EXPECT_EQ(rig.pane->PlayStateValue(), CPlayerPane::PLAY_PLAYING);
    EXPECT_TRUE(rig.pane->IsPlayStepTimerActive());
    EXPECT_EQ(rig.pane->Button(CPlayerPane::IDC_PLAY)->text(), "Pause");
    rig.sink->Release(2);
    // Resuming writes block 2 and block 3. Releasing both adds them right after block 0, so blocks
    // 0, 2 and 3 have been heard.
    EXPECT_TRUE(heard({0, 2, 3}));

    rig.pane->OnCommand(CPlayerPane::IDC_STOP);
    EXPECT_EQ(rig.pane->PlayStateValue(), CPlayerPane::PLAY_STOPPED);
    EXPECT_FALSE(rig.pane->Waveform()->CursorShown());
    EXPECT_EQ(rig.sink->QueuedCount(), 0u);
    rig.pane->OnCommand(CPlayerPane::IDC_STOP);  // stopping a stopped run does nothing
    rig.pane->OnCommand(CPlayerPane::IDC_PLAY);  // starts again at block 0
    rig.sink->Release(2);
    // After a stop, Play starts over at block 0, so blocks 0 and 1 follow what was heard before.
    EXPECT_TRUE(heard({0, 2, 3, 0, 1}));

    // The run's last block is written a step ahead and left to play out at the end.
    while (rig.pane->PlayStateValue() == CPlayerPane::PLAY_PLAYING) {
        rig.pane->PlayStep();
        rig.sink->Release(1);
    }
    // The run stops with its last block still queued, and this release lets it play out.
    rig.sink->Release(1);
    // Every block up to 7 has been written, so the position reads 8.
    EXPECT_EQ(rig.pane->PlayPosition(), 8);
    EXPECT_TRUE(heard({0, 2, 3, 0, 1, 2, 3, 4, 5, 6, 7}));
}

TEST(PlayerPaneTest, DoubleClickAtSecond12Of30PlaysTheRest) {
    for (Coding coding : {Coding::kMuLaw, Coding::kGsm}) {
        SCOPED_TRACE(static_cast<int>(coding));
        PlayerRig rig;
        auto path = rig.AddRecording("seek.xtr", MakeRecording(coding, Speechlike(8000 * 30)));
        const auto reference = ReferenceDecode(path);
        rig.PlayRow(0);
        ASSERT_TRUE(rig.WaitPlaying());
        rig.pane->PlayStep();
        // Pausing after one step leaves the run in the middle, so the seek must restart it from
        // another place.
        rig.pane->OnCommand(CPlayerPane::IDC_PLAY);  // paused in the middle
        const size_t before = rig.PlayedCount();

        CWaveformCtrl* wave = rig.pane->Waveform();
        // Press, release, double-click, release is the order a real double-click arrives in. At 20
        // pixels a second x 240 is second 12.
        for (auto type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                          QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
            QMouseEvent e(
                type, QPointF(240, 40), wave->mapToGlobal(QPointF(240, 40)), Qt::LeftButton,
                type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(wave, &e);
        }
        // The seek is posted, so the test waits for it. The position reads 13 once block 12, the
        // first one of the new run, has been written.
        ASSERT_TRUE(WaitUntil([&] { return rig.pane->PlayPosition() == 13; }));
        // A seek plays to the end of the recording, in the play-all mode.
        EXPECT_EQ(rig.pane->PlayModeValue(), CPlayerPane::PLAY_ALL);
        rig.StepToEnd();
        EXPECT_EQ(rig.pane->PlayPosition(), 30);
        // From the seek on, the sink gets blocks 12 to 29 and nothing from before the pause.
        EXPECT_TRUE(Since(rig.Played(), before) == Blocks(reference, 8000, 12, 30));
    }
}

TEST(PlayerPaneTest, PreviousAndNextWrapAroundTheList) {
    PlayerRig rig;
    const auto pcm = Speechlike(8000 * 2);
    rig.AddRecording("a.xtr", MakeRecording(Coding::kMuLaw, pcm));
    rig.AddRecording("b.xtr", MakeRecording(Coding::kALaw, pcm));
    rig.AddRecording("c.wav", MakeRecording(Coding::kRecorderWav, pcm));
    // The file path of the record the pane has open, as UTF-8.
    auto fileOf = [&] { return FieldUtf8(rig.pane->CurrentRecord().filePath); };
    // The full path of the file a row shows, built from the row's name in the rig's folder.
    auto nameOf = [&](int row) {
        return (rig.dir.Path() / rig.list->GetItemText(row, 0).toStdString()).string();
    };

    rig.PlayRow(2);
    ASSERT_TRUE(rig.WaitPlaying());
    EXPECT_EQ(rig.pane->CurrentRow(), 2);
    // Next from the last row wraps to row 0, and the playing colour moves with it.
    rig.pane->OnCommand(CPlayerPane::IDC_NEXT);  // past the last row: row 0
    ASSERT_TRUE(rig.WaitPlaying());
    EXPECT_EQ(rig.pane->CurrentRow(), 0);
    EXPECT_EQ(fileOf(), nameOf(0));
    EXPECT_EQ(rig.list->GetItemBkColor(2, 0), CPlayerPane::kIdleRowColour);
    EXPECT_EQ(rig.list->GetItemBkColor(0, 0), CPlayerPane::kPlayingRowColour);

    // Previous from row 0 wraps to the last row.
    rig.pane->OnCommand(CPlayerPane::IDC_PREVIOUS);  // before row 0: the last row
    ASSERT_TRUE(rig.WaitPlaying());
    EXPECT_EQ(rig.pane->CurrentRow(), 2);
    EXPECT_EQ(fileOf(), nameOf(2));
    EXPECT_EQ(rig.list->GetItemBkColor(0, 0), CPlayerPane::kIdleRowColour);

    // A sort moves the played record to another row: next goes on from where it is now.
    rig.list->OnColumnClick(0);
    rig.list->OnColumnClick(0);  // descending: c, b, a
    ASSERT_EQ(rig.list->GetItemText(0, 0), "c.wav");
    // After the sort the record being played (c.wav) sits in row 0, so next must take row 1,
    // b.xtr, and not the row the record had before.
    rig.pane->OnCommand(CPlayerPane::IDC_NEXT);
    ASSERT_TRUE(rig.WaitPlaying());
    EXPECT_EQ(fileOf(), nameOf(1));
    EXPECT_EQ(rig.list->GetItemText(1, 0), "b.xtr");
    EXPECT_EQ(rig.list->GetItemBkColor(0, 0), CPlayerPane::kIdleRowColour);
    EXPECT_EQ(rig.list->GetItemBkColor(1, 0), CPlayerPane::kPlayingRowColour);
}

TEST(PlayerPaneTest, LoadingWhileDecodingOpensTheNewRecordLater) {
    PlayerRig rig;
    // Ten minutes of GSM takes a while to draw; the second recording is short.
    rig.AddRecording("long.xtr", MakeRecording(Coding::kGsm, Speechlike(8000 * 600)));
    auto second = rig.AddRecording("short.xtr", MakeRecording(Coding::kMuLaw, Speechlike(16000)));
    const auto reference = ReferenceDecode(second);
    rig.PlayRow(0);
    ASSERT_TRUE(rig.pane->IsOpening());
    // Commands that play wait for the open.
    rig.pane->OnCommand(CPlayerPane::IDC_PLAY);
    rig.pane->OnCommand(CPlayerPane::IDC_NEXT);
    EXPECT_EQ(rig.pane->CurrentRow(), 0);

    const auto start = std::chrono::steady_clock::now();
    // Loading must not block until the long decode ends: it returns within a second and leaves the
    // new record as a pending open.
    rig.pane->LoadRecord(*rig.records[1]);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1000));
    EXPECT_FALSE(rig.pane->IsDecoding());
    EXPECT_TRUE(rig.pane->IsDeferredOpenPending());
    ASSERT_TRUE(rig.WaitPlaying());
    // 16000 mu-law samples make two blocks.
    EXPECT_EQ(rig.pane->BlockCount(), 2);
    rig.StepToEnd();
    // Only the second recording is heard, exactly as the decoder gives it.
    EXPECT_TRUE(rig.Played() == reference) << "nothing of the first recording is heard";
}

TEST(PlayerPaneTest, WithoutADeviceEveryPlayWarns) {
    PlayerRig rig(/*withDevice=*/false);
    rig.AddRecording("a.xtr", MakeRecording(Coding::kMuLaw, Speechlike(16000)));
    EXPECT_FALSE(rig.pane->HasDevice());
    rig.PlayRow(0);
    // Opening a row still decodes and draws the waveform, then warns once that there is no device
    // instead of playing.
    ASSERT_TRUE(WaitUntil([&] { return !rig.pane->IsDecoding() && rig.warnings == 1; }));
    EXPECT_TRUE(HasWaveform(rig.pane->Waveform()->SurfaceSnapshot()));
    EXPECT_EQ(rig.pane->PlayStateValue(), CPlayerPane::PLAY_STOPPED);
    rig.pane->OnCommand(CPlayerPane::IDC_PLAY);
    rig.pane->OnWaveformSeek(1);
    // Play and a seek each warn once more, three warnings in all, and neither starts the step
    // timer.
    EXPECT_EQ(rig.warnings, 3);
    EXPECT_FALSE(rig.pane->IsPlayStepTimerActive());
}

TEST(PlayerPaneTest, ResizingRedrawsWithoutStoppingTheSound) {
    PlayerRig rig;
    auto path = rig.AddRecording("r.xtr", MakeRecording(Coding::kGsm, Speechlike(8000 * 20)));
    const auto reference = ReferenceDecode(path);
    rig.PlayRow(0);
    ASSERT_TRUE(rig.WaitPlaying());
    rig.pane->PlayStep();
    // Two steps after the start, blocks 0 to 2 have been written.
    rig.pane->PlayStep();  // blocks 0..2 played

    rig.pane->resize(404, 180);
    rig.pane->resize(504, 180);
    // Each resize throws the drawing away and queues a new open to redraw it at the new width; the
    // run keeps playing during it.
    EXPECT_TRUE(rig.pane->IsDeferredOpenPending());
    // The waveform is the pane's width less a 2-pixel margin on each side: 504 - 4 = 500.
    EXPECT_EQ(rig.pane->Waveform()->WaveWidth(), 500);
    EXPECT_FALSE(HasWaveform(rig.pane->Waveform()->SurfaceSnapshot()));  // blank until redrawn
    rig.pane->PlayStep();  // the sound goes on meanwhile
    ASSERT_TRUE(WaitUntil([&] {
        // The decoding threads end before their finish reaches the pane: wait for the cursor too.
        return !rig.pane->IsDeferredOpenPending() && !rig.pane->IsDecoding() &&
               HasWaveform(rig.pane->Waveform()->SurfaceSnapshot()) &&
               rig.pane->Waveform()->CursorShown();
    }));
    EXPECT_EQ(rig.pane->PlayStateValue(), CPlayerPane::PLAY_PLAYING);
    EXPECT_EQ(rig.pane->Waveform()->TotalSeconds(), 20);
    EXPECT_TRUE(rig.pane->Waveform()->CursorShown());
    // Blocks 0 to 3 have been written by now, so position 4 of 20 seconds on 500 pixels puts the
    // cursor at x 100.
    EXPECT_EQ(rig.pane->Waveform()->CursorX(), 500 * 4 / 20);
    rig.StepToEnd();
    EXPECT_TRUE(rig.Played() == reference) << "one run, no gap, no restart";

    // The layout: waveform at (2, 2), six buttons and, with room for it, the speed box in a row
    // 26 pixels from the bottom, from the left margin to the right one, 3 pixels apart.
    EXPECT_EQ(rig.pane->Waveform()->geometry(), QRect(2, 2, 500, 151));
    int x = 2;
    for (int id :
         {CPlayerPane::IDC_PREVIOUS, CPlayerPane::IDC_PLAY, CPlayerPane::IDC_PLAY_SELECTION,
          CPlayerPane::IDC_PLAY_MARKED, CPlayerPane::IDC_STOP, CPlayerPane::IDC_NEXT}) {
        const QRect place = rig.pane->Button(id)->geometry();
        EXPECT_EQ(place.topLeft(), QPoint(x, 154)) << id;
        EXPECT_EQ(place.height(), 25);
        // The next control starts 3 pixels past this one's last column.
        x = place.right() + 1 + 3;
    }
    // The speed box joins the row only when the layout left room to show it.
    if (rig.pane->SpeedBox()->isVisibleTo(rig.pane)) {
        const QRect speed = rig.pane->SpeedBox()->geometry();
        EXPECT_EQ(speed.topLeft(), QPoint(x, 154));
        x = speed.right() + 1 + 3;
    }
    // Taking back the last gap, the row must end at 502, the pane's width less its right margin.
    EXPECT_EQ(x - 3, 504 - 2) << "the row ends at the right margin";
}

TEST(PlayerPaneTest, DestroyedWhileDecoding) {
    // Held by pointer so the rig can be destroyed in the middle of the test while the long decode
    // still runs.
    auto rig = std::make_unique<PlayerRig>();
    rig->AddRecording("long.xtr", MakeRecording(Coding::kGsm, Speechlike(8000 * 300)));
    rig->PlayRow(0);
    EXPECT_TRUE(rig->pane->IsOpening());
    rig.reset();  // joins the decode threads before the waveform goes
}

}  // namespace
}  // namespace orvix::gui
