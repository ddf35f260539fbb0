// The player's run through a recording: what each play button starts, resumes or pauses, which
// blocks go to the output (each once, in order, never past the run's end), where seeks land,
// which second is reported as heard, and how the list is walked across recordings that are
// missing.
#include "core/audio/PlaybackRun.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace orvix {
namespace {

using Action = PlaybackRun::Action;
using Mode = PlaybackRun::Mode;
using State = PlaybackRun::State;

// Appends the blocks one write sent to the output, the main block before the one written ahead, so
// the list follows output order; a slot holding -1 or any negative value wrote nothing and is
// skipped.
void Collect(const PlaybackRun::Writes& writes, std::vector<int>& written) {
    for (int block : {writes.block, writes.ahead}) {
        if (block >= 0) {
            written.push_back(block);
        }
    }
}

// Every block a started run writes until its end, in order, as the player's timer steps it.
std::vector<int> PlayOut(PlaybackRun& run) {
    // Begin writes the run's first block, and one ahead when there is one; each Advance after it
    // writes only what the output does not hold yet, so every block should appear exactly once.
    std::vector<int> written;
    Collect(run.Begin(), written);
    // The guard caps the loop, so a run that never reports its end gives a long wrong list and a
    // failed comparison instead of a hung test.
    for (int guard = 0; guard < 100000; ++guard) {
        const PlaybackRun::Step step = run.Advance();
        Collect(step.writes, written);
        if (step.ended) {
            break;
        }
    }
    return written;
}

// Half-open range [first, end): Seconds(11, 15) gives 11, 12, 13, 14, and an end at or below first
// gives an empty list.
std::vector<int> Seconds(int first, int end) {
    std::vector<int> seconds;
    for (int s = first; s < end; ++s) {
        seconds.push_back(s);
    }
    return seconds;
}

// A recording of `blocks` seconds with the marked segment [markStart, markEnd).
PlaybackRun Opened(int blocks, int markStart = 0, int markEnd = 0) {
    // Rewind follows SetRecording, so every case begins from a stopped run on a freshly opened
    // recording, before any button is pressed.
    PlaybackRun run;
    run.SetRecording(blocks, markStart, markEnd);
    run.Rewind();
    return run;
}

// Each case opens a 30-second recording (or as given), presses one button once and plays the run
// out. A selection starts one second after its start: (10, 15) plays 11 to 14. A one-second
// selection (10, 11) has start and end both 11 yet still writes block 11. Marks and selections are
// cut at the recording's end, so marks 25 to 40 play 25 to 29. An empty or reversed range, or
// marks lying wholly at or past the end, asks nothing and leaves the mode kAll with end 30.
TEST(PlaybackRunTest, EachModeStartsAtItsStartAndPlaysUpToItsEnd) {
    struct Case {
        const char* name;
        int blocks, markStart, markEnd;
        std::function<Action(PlaybackRun&)> press;
        Action action;
        Mode mode;
        int start, end;
        std::vector<int> played;
    };
    const auto play = [](PlaybackRun& run) { return run.Play(); };
    const auto selection = [](int from, int to) {
        return [from, to](PlaybackRun& run) { return run.PlaySelection(from, to); };
    };
    const auto marked = [](PlaybackRun& run) { return run.PlayMarked(); };
    const Case cases[] = {
        {"whole recording", 30, 0, 0, play, Action::kStart, Mode::kAll, 0, 30, Seconds(0, 30)},
        {"one-second recording", 1, 0, 0, play, Action::kStart, Mode::kAll, 0, 1, {0}},
        {"empty recording", 0, 0, 0, play, Action::kStart, Mode::kAll, 0, 0, {}},
        {"selection plays from the second after its start", 30, 0, 0, selection(10, 15),
         Action::kStart, Mode::kSelection, 11, 15, Seconds(11, 15)},
        {"selection from 0",
         30,
         0,
         0,
         selection(0, 3),
         Action::kStart,
         Mode::kSelection,
         1,
         3,
         {1, 2}},
        // Its first second is its end: that block alone, nothing after it.
        {"one-second selection",
         30,
         0,
         0,
         selection(10, 11),
         Action::kStart,
         Mode::kSelection,
         11,
         11,
         {11}},
        {"selection past the end stops with the recording", 30, 0, 0, selection(25, 40),
         Action::kStart, Mode::kSelection, 26, 30, Seconds(26, 30)},
        {"empty selection", 30, 0, 0, selection(12, 12), Action::kNone, Mode::kAll, 0, 30, {}},
        {"reversed selection", 30, 0, 0, selection(15, 10), Action::kNone, Mode::kAll, 0, 30, {}},
        {"marked segment", 30, 5, 9, marked, Action::kStart, Mode::kMarked, 5, 9, Seconds(5, 9)},
        {"marked to the last second", 30, 27, 30, marked, Action::kStart, Mode::kMarked, 27, 30,
         Seconds(27, 30)},
        {"marks past the end stop with the recording", 30, 25, 40, marked, Action::kStart,
         Mode::kMarked, 25, 30, Seconds(25, 30)},
        {"marks wholly past the end", 30, 35, 40, marked, Action::kNone, Mode::kAll, 0, 30, {}},
        {"marks starting at the end", 30, 30, 40, marked, Action::kNone, Mode::kAll, 0, 30, {}},
        {"no marks", 30, 0, 0, marked, Action::kNone, Mode::kAll, 0, 30, {}},
        {"empty marks", 30, 5, 5, marked, Action::kNone, Mode::kAll, 0, 30, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlaybackRun run = Opened(c.blocks, c.markStart, c.markEnd);
        // ASSERT rather than EXPECT, because the checks below depend on which action the press
        // gave.
        ASSERT_EQ(c.press(run), c.action);
        EXPECT_EQ(run.GetMode(), c.mode);
        EXPECT_EQ(run.RunEnd(), c.end);
        // A refused press leaves the run stopped and its playback checks are skipped, since
        // nothing would be written.
        if (c.action == Action::kNone) {
            EXPECT_EQ(run.GetState(), State::kStopped);
            continue;
        }
        EXPECT_EQ(run.GetState(), State::kPlaying);
        EXPECT_EQ(run.Position(), c.start);
        // Before Begin no block is out yet, but the run already reports its start as heard.
        EXPECT_EQ(run.HeardSecond(), c.start) << "before its first block";
        EXPECT_EQ(PlayOut(run), c.played);
        EXPECT_EQ(run.GetState(), State::kStopped);
        // Once the run is over, it reports second 0 as heard and refuses any seek.
        EXPECT_EQ(run.HeardSecond(), 0);
        EXPECT_FALSE(run.Seek(c.start)) << "a run over is not seekable";
    }
}

// Each case presses a sequence of buttons on a 30-second recording marked 5 to 9, with a selection
// of 10 to 15 or 20 to 25. A start is followed at once by Begin, which writes the first block, so
// the position is one past the start: Play gives 1, the selection gives 12, the marks give 6. Each
// step then moves one further, so Play, Step, Play pauses at 2 and a second Play resumes, writing
// 2, which leaves 3.
TEST(PlaybackRunTest, ButtonsStartPauseResumeOrSwitchTheRun) {
    enum Press { kPlay, kSelection, kOtherSelection, kMarked, kStop, kStep, kWaveform12 };
    struct Case {
        const char* name;
        std::vector<Press> presses;
        Action last;  // what the last press asked of the output (nothing for kStop, kStep)
        Mode mode;
        State state;
        int position;  // the next block to write: a start writes one at once
        int end;
    };
    const Case cases[] = {
        {"play pauses a playing whole run",
         {kPlay, kStep, kPlay},
         Action::kPause,
         Mode::kAll,
         State::kPaused,
         2,
         30},
        {"play resumes where it paused",
         {kPlay, kStep, kPlay, kPlay},
         Action::kStart,
         Mode::kAll,
         State::kPlaying,
         3,
         30},
        {"play after stop starts again at 0",
         {kPlay, kStep, kStop, kPlay},
         Action::kStart,
         Mode::kAll,
         State::kPlaying,
         1,
         30},
        {"play while a selection plays switches to the whole run",
         {kSelection, kStep, kPlay},
         Action::kStart,
         Mode::kAll,
         State::kPlaying,
         1,
         30},
        {"play while the marks are paused switches to the whole run",
         {kMarked, kMarked, kPlay},
         Action::kStart,
         Mode::kAll,
         State::kPlaying,
         1,
         30},
        {"selection pauses its own run",
         {kSelection, kStep, kSelection},
         Action::kPause,
         Mode::kSelection,
         State::kPaused,
         13,
         15},
        // Resuming keeps the run that paused, whatever is selected now.
        {"selection resumes its paused run",
         {kSelection, kStep, kSelection, kOtherSelection},
         Action::kStart,
         Mode::kSelection,
         State::kPlaying,
         14,
         15},
        {"another selection while stopped starts it",
         {kSelection, kStop, kOtherSelection},
         Action::kStart,
         Mode::kSelection,
         State::kPlaying,
         22,
         25},
        {"selection while the whole run is paused starts the selection",
         {kPlay, kPlay, kSelection},
         Action::kStart,
         Mode::kSelection,
         State::kPlaying,
         12,
         15},
        {"selection while the whole run plays starts the selection",
         {kPlay, kSelection},
         Action::kStart,
         Mode::kSelection,
         State::kPlaying,
         12,
         15},
        {"marks pause their own run",
         {kMarked, kStep, kMarked},
         Action::kPause,
         Mode::kMarked,
         State::kPaused,
         7,
         9},
        {"marks resume",
         {kMarked, kMarked, kMarked},
         Action::kStart,
         Mode::kMarked,
         State::kPlaying,
         7,
         9},
        {"marks while a selection is paused start the marks",
         {kSelection, kSelection, kMarked},
         Action::kStart,
         Mode::kMarked,
         State::kPlaying,
         6,
         9},
        {"the waveform plays the rest from its second",
         {kSelection, kWaveform12},
         Action::kStart,
         Mode::kAll,
         State::kPlaying,
         13,
         30},
        {"stop keeps the mode",
         {kMarked, kStop},
         Action::kNone,
         Mode::kMarked,
         State::kStopped,
         6,
         9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlaybackRun run = Opened(30, 5, 9);
        // Holds only what the last press asked for; Stop and a step reset it to kNone, so a
        // trailing Stop or step is reported as asking nothing.
        Action last = Action::kNone;
        for (Press press : c.presses) {
            switch (press) {
                case kPlay:
                    last = run.Play();
                    break;
                case kSelection:
                    last = run.PlaySelection(10, 15);
                    break;
                case kOtherSelection:
                    last = run.PlaySelection(20, 25);
                    break;
                case kMarked:
                    last = run.PlayMarked();
                    break;
                case kStop:
                    run.Stop();
                    last = Action::kNone;
                    break;
                case kStep:
                    run.Advance();
                    last = Action::kNone;
                    break;
                case kWaveform12:
                    // PlayFrom's result is not read; the case counts it as a start so that Begin
                    // follows it as for the other buttons.
                    run.PlayFrom(12);
                    last = Action::kStart;
                    break;
            }
            // The player starts the output at once on a start.
            if (last == Action::kStart) {
                // Without this Begin, every position in the table would sit one block earlier.
                run.Begin();
            }
        }
        EXPECT_EQ(last, c.last);
        EXPECT_EQ(run.GetMode(), c.mode);
        EXPECT_EQ(run.GetState(), c.state);
        EXPECT_EQ(run.Position(), c.position);
        EXPECT_EQ(run.RunEnd(), c.end);
    }
}

// Stop returns true when it ended a run that was playing or paused, and false when the run was
// already stopped.
TEST(PlaybackRunTest, StopSaysWhetherAnythingRan) {
    PlaybackRun run = Opened(30);
    EXPECT_FALSE(run.Stop());
    run.Play();
    EXPECT_TRUE(run.Stop());
    EXPECT_FALSE(run.Stop());
    run.Play();
    run.Play();  // paused
    EXPECT_TRUE(run.Stop());
    EXPECT_EQ(run.GetState(), State::kStopped);
}

TEST(PlaybackRunTest, ResumeAndSeekWriteTheirBlockAgainAfterTheOutputWasReset) {
    // A pause or a seek resets the output, which drops the block written ahead: the run must
    // write it again rather than take it as written.
    PlaybackRun run = Opened(30);
    run.Play();
    std::vector<int> written;
    // After Begin the output holds 0 and 1, so the step writes only 2, ahead of the block being
    // played.
    Collect(run.Begin(), written);  // 0, and 1 ahead
    Collect(run.Advance().writes, written);
    EXPECT_EQ(written, (std::vector<int>{0, 1, 2}));
    ASSERT_EQ(run.Play(), Action::kPause);
    // The pause dropped the output's queue, so resuming at 2 writes 2 again and 3 ahead, although
    // 2 went out before the pause.
    ASSERT_EQ(run.Play(), Action::kStart);
    const PlaybackRun::Writes resumed = run.Begin();
    EXPECT_EQ(resumed.block, 2);
    EXPECT_EQ(resumed.ahead, 3);

    ASSERT_TRUE(run.Seek(3));  // the block written ahead before the seek
    const PlaybackRun::Writes sought = run.Begin();
    EXPECT_EQ(sought.block, 3);
    EXPECT_EQ(sought.ahead, 4);
    // After the seek to 3 and Begin, the output holds 3 and 4; the step plays 4 and only 5 goes
    // out, with the main slot left at -1.
    const PlaybackRun::Step step = run.Advance();
    EXPECT_EQ(step.writes.block, -1) << "4 went ahead already";
    EXPECT_EQ(step.writes.ahead, 5);
    EXPECT_TRUE(step.moved);
    EXPECT_FALSE(step.ended);
}

TEST(PlaybackRunTest, TheLastStepEndsTheRunAndLaterStepsWriteNothing) {
    // Three blocks: Begin writes 0 and 1, the first step writes 2 ahead, and the second step
    // reaches position 3, which is the end, with nothing left to write.
    PlaybackRun run = Opened(3);
    run.Play();
    run.Begin();                             // 0, 1 ahead
    PlaybackRun::Step step = run.Advance();  // to 2, 2 ahead
    EXPECT_FALSE(step.ended);
    step = run.Advance();  // to 3: the end
    EXPECT_TRUE(step.moved);
    EXPECT_EQ(step.writes.block, -1);
    EXPECT_EQ(step.writes.ahead, -1);
    EXPECT_TRUE(step.ended);
    EXPECT_EQ(run.GetState(), State::kStopped);
    EXPECT_EQ(run.Position(), 3);
    // A step after the end neither moves nor writes, and it still reports the run as ended, so a
    // late timer tick changes nothing.
    step = run.Advance();
    EXPECT_FALSE(step.moved);
    EXPECT_TRUE(step.ended);
    EXPECT_EQ(step.writes.block, -1);
}

// A seek lands inside the current run's seconds [first, end - 1]. Examples: the whole run maps -1
// to 0 and 30 to 29; the selection 10 to 15 maps 0 to 11 and 15 to 14; the marks 5 to 9 map 9 to
// 8. The one-second selection (10, 11) has no second before its end, so the seek is refused and
// the position stays at 12, one past its start after Begin.
TEST(PlaybackRunTest, SeeksAreKeptInsideTheRun) {
    enum Run { kWhole, kSelection10To15, kMarks5To9, kOneSecondSelection };
    struct Case {
        Run run;
        bool pause;
        int second;
        bool moves;
        int position;
    };
    const Case cases[] = {
        {kWhole, false, 12, true, 12},
        {kWhole, false, 0, true, 0},
        {kWhole, false, -1, true, 0},
        {kWhole, false, -100000, true, 0},
        {kWhole, false, 29, true, 29},
        {kWhole, false, 30, true, 29},  // the end: its last second
        {kWhole, false, 1000000, true, 29},
        {kWhole, true, 7, true, 7},
        {kWhole, true, -3, true, 0},
        {kWhole, true, 31, true, 29},
        {kSelection10To15, false, 0, true, 11},
        {kSelection10To15, false, 10, true, 11},
        {kSelection10To15, false, 13, true, 13},
        {kSelection10To15, false, 15, true, 14},
        {kSelection10To15, true, 100, true, 14},
        {kMarks5To9, false, 0, true, 5},
        {kMarks5To9, false, 9, true, 8},
        {kMarks5To9, true, 6, true, 6},
        // Its only second is its end: nowhere to go.
        {kOneSecondSelection, false, 11, false, 12},
        {kOneSecondSelection, false, 0, false, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "run " << c.run << (c.pause ? " paused" : " playing")
                                        << ", seek to " << c.second);
        PlaybackRun run = Opened(30, 5, 9);
        // Pressing the same button a second time pauses the run it started, which is how a case
        // gets its paused variant.
        const auto press = [&] {
            switch (c.run) {
                case kWhole:
                    return run.Play();
                case kSelection10To15:
                    return run.PlaySelection(10, 15);
                case kMarks5To9:
                    return run.PlayMarked();
                case kOneSecondSelection:
                    return run.PlaySelection(10, 11);
            }
            // Reached only for a value outside the enum, which no case uses.
            return Action::kNone;
        };
        press();
        // Begin puts the run into output, so its position is one past the start before the seek.
        run.Begin();
        if (c.pause) {
            ASSERT_EQ(press(), Action::kPause);
        }
        // The state is saved before the seek so the test can show the seek left it unchanged.
        const State state = run.GetState();
        EXPECT_EQ(run.Seek(c.second), c.moves);
        EXPECT_EQ(run.Position(), c.position);
        EXPECT_EQ(run.GetState(), state) << "a seek neither starts nor pauses";
    }
}

// A seek needs a running run with blocks: it is refused while stopped, after the recording is
// swapped for an empty one mid-run, and after Clear, which also brings the position, block count
// and heard second back to 0.
TEST(PlaybackRunTest, NothingToSeekWhenStoppedOrTheRecordingIsGone) {
    PlaybackRun run = Opened(30);
    EXPECT_FALSE(run.Seek(5)) << "stopped";
    run.Play();
    run.Begin();
    run.SetRecording(0, 0, 0);  // another recording is being opened, and fails
    EXPECT_FALSE(run.Seek(0));
    run.Clear();
    EXPECT_FALSE(run.Seek(0));
    EXPECT_EQ(run.Position(), 0);
    EXPECT_EQ(run.BlockCount(), 0);
    EXPECT_EQ(run.HeardSecond(), 0);
}

// Each case counts the Advance calls after Begin. While a run plays, the heard second is its start
// plus the steps, so the selection 10 to 15 reports 11 after no step and 13 after two. Once start
// + steps + 1 reaches the end the run is over and reports 0: the whole run after 29 steps, the
// selection and the marks after 3.
TEST(PlaybackRunTest, HeardSecondAtTheEdgesOfEachRun) {
    enum Run { kWhole, kSelection10To15, kMarks5To9 };
    struct Case {
        const char* name;
        Run run;
        int steps;  // of the output timer after the start; -1: not yet started
        int heard;
    };
    const Case cases[] = {
        {"whole, before the first block", kWhole, -1, 0},
        {"whole, first block playing", kWhole, 0, 0},
        {"whole, second block playing", kWhole, 1, 1},
        {"whole, last block playing", kWhole, 28, 28},
        {"whole, over", kWhole, 29, 0},
        // A run of a mode is heard from its start, even before its first block.
        {"selection, before the first block", kSelection10To15, -1, 11},
        {"selection, first block playing", kSelection10To15, 0, 11},
        {"selection, last block playing", kSelection10To15, 2, 13},
        {"selection, over", kSelection10To15, 3, 0},
        {"marks, before the first block", kMarks5To9, -1, 5},
        {"marks, last block playing", kMarks5To9, 2, 7},
        {"marks, over", kMarks5To9, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlaybackRun run = Opened(30, 5, 9);
        switch (c.run) {
            case kWhole:
                run.Play();
                break;
            case kSelection10To15:
                run.PlaySelection(10, 15);
                break;
            case kMarks5To9:
                run.PlayMarked();
                break;
        }
        if (c.steps >= 0) {
            run.Begin();
            for (int i = 0; i < c.steps; ++i) {
                run.Advance();
            }
        }
        EXPECT_EQ(run.HeardSecond(), c.heard);
    }
}

// While paused, a run reports the block it will resume with, one past the block that was playing:
// the whole run after 5 steps reports 6, not 5. The resume then begins there, as the last check
// shows.
TEST(PlaybackRunTest, PausedRunReportsWhereItGoesOn) {
    struct Case {
        bool selection;  // 10 to 15, else the whole recording
        int steps;
        int heard;
    };
    const Case cases[] = {
        {false, 0, 1}, {false, 5, 6}, {false, 28, 29}, {true, 0, 12}, {true, 2, 14}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << (c.selection ? "selection, " : "whole, ") << c.steps << " steps");
        // No marks here; the selection case uses 10 to 15, so it starts at 11 and pauses after two
        // steps at 14.
        PlaybackRun run = Opened(30);
        const auto press = [&] { return c.selection ? run.PlaySelection(10, 15) : run.Play(); };
        press();
        run.Begin();
        for (int i = 0; i < c.steps; ++i) {
            run.Advance();
        }
        ASSERT_EQ(press(), Action::kPause);
        EXPECT_EQ(run.HeardSecond(), c.heard);
        ASSERT_EQ(press(), Action::kStart);
        EXPECT_EQ(run.Begin().block, c.heard) << "resumes there";
    }
}

// Worked cases: from 4 forward in 5 rows comes back to 0, and from 0 back goes to 4. A single row
// stays at 0. With no rows, forward gives 0 but back gives -1. A row of 7 that now lies past a
// 5-row list steps forward to 0.
TEST(PlaybackRunTest, StepRowGoesRoundAtTheEnds) {
    struct Case {
        int row, direction, rows, next;
    };
    const Case cases[] = {
        {2, +1, 5, 3}, {2, -1, 5, 1}, {4, +1, 5, 0},  {0, -1, 5, 4}, {0, +1, 1, 0},
        {0, -1, 1, 0}, {0, +1, 0, 0}, {0, -1, 0, -1}, {7, +1, 5, 0},  // the list shrank under the
                                                                      // played row
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PlaybackRun::StepRow(c.row, c.direction, c.rows), c.next)
            << c.row << " by " << c.direction << " of " << c.rows;
    }
}

TEST(PlaybackRunTest, WalkingAListWithMissingRecordings) {
    // As the player opens each row it steps to: a missing file opens nothing and stops the run;
    // a present one opens and then plays from its start in the whole-recording mode.
    struct Row {
        bool missing;
        int blocks;
    };
    // Row 0 has four seconds, rows 1 and 2 are missing, row 3 has two seconds, and row 4 opens but
    // holds no blocks.
    const std::vector<Row> rows = {{false, 4}, {true, 0}, {true, 0}, {false, 2}, {false, 0}};
    struct Expect {
        int direction;
        int row;
        State state;
        std::vector<int> played;  // by a Play press and the run to its end
    };
    // Stepping forward from 0 visits 1 to 4 and wraps to 0; stepping back from 0 wraps to 4, whose
    // empty recording plays nothing.
    const std::vector<Expect> walk = {
        {+1, 1, State::kStopped, {}},           {+1, 2, State::kStopped, {}},
        {+1, 3, State::kPlaying, {0, 1}},       {+1, 4, State::kPlaying, {}},
        {+1, 0, State::kPlaying, {0, 1, 2, 3}},  // forwards round the end
        {-1, 4, State::kPlaying, {}},            // backwards round the start
    };
    // The walk begins while a selection plays on row 0, so the Play on each row that opens must
    // switch the run back to the whole recording.
    PlaybackRun run = Opened(rows[0].blocks);
    run.PlaySelection(0, 3);  // the first row plays a selection when the walk begins
    run.Begin();
    int row = 0;
    for (const Expect& e : walk) {
        row = PlaybackRun::StepRow(row, e.direction, static_cast<int>(rows.size()));
        SCOPED_TRACE(testing::Message() << "row " << row);
        ASSERT_EQ(row, e.row);
        // The recording is first set empty, as while the next file is opened; a missing row keeps
        // this empty recording and is stopped.
        run.SetRecording(0, 0, 0);
        if (rows[row].missing) {
            run.Stop();
        } else {
            run.SetRecording(rows[row].blocks, 0, 0);
            run.Rewind();
            ASSERT_EQ(run.Play(), Action::kStart);
        }
        EXPECT_EQ(run.GetState(), e.state);
        // Seek(0) succeeds only for a playing run with blocks: it fails on the stopped missing
        // rows and on row 4's empty recording.
        EXPECT_EQ(run.Seek(0), e.state == State::kPlaying && rows[row].blocks > 0);
        if (rows[row].missing) {
            // Play on a missing recording: nothing is written and the first step ends it.
            ASSERT_EQ(run.Play(), Action::kStart);
            EXPECT_EQ(run.GetMode(), Mode::kAll);
            EXPECT_EQ(run.HeardSecond(), 0);
        }
        // On a missing row this plays the run started just above; having no blocks, it writes
        // nothing and ends at the first step.
        EXPECT_EQ(PlayOut(run), e.played);
        EXPECT_EQ(run.GetState(), State::kStopped);
    }
}

}  // namespace
}  // namespace orvix
