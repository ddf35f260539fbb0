#pragma once
// The player's run through an opened recording, in seconds (one block a second): which mode plays
// (the whole recording, the selection dragged on the waveform, the marked segment), whether it
// plays, where it is and where it ends. The player asks it what a button means, which blocks to
// write to the output and when the run is over; the player itself only drives the output, the
// timer and the widgets. One thread (the player's).
namespace orvix {

class PlaybackRun {
public:
    enum class Mode : int { kAll = 0, kSelection = 1, kMarked = 2 };
    enum class State : int { kStopped = 0, kPaused = 1, kPlaying = 2 };
    // What a play button asks of the output.
    enum class Action { kNone, kStart, kPause };
    // Blocks to write to the output, in this order; -1 where there is none.
    struct Writes {
        int block = -1;
        int ahead = -1;  // the next block, written while `block` still plays
    };
    // What one step of the run did.
    struct Step {
        Writes writes;
        bool moved = false;  // the position went on by a second
        bool ended = false;  // the run is over and stopped
    };

    // The opened recording: `blocks` seconds long, with the marked segment [segmentStart,
    // segmentEnd) it carries (0, 0 for none). Leaves the mode, state and position alone.
    void SetRecording(int blocks, int segmentStart, int segmentEnd);
    // No recording any more: stopped at 0. The mode is kept.
    void Clear();
    // A recording just opened: the whole of it from its start, not yet playing.
    void Rewind();

    // Play: starts the whole recording from 0, resumes it or pauses it.
    Action Play();
    // Play selection for a selection from `selectionStart` to `selectionEnd` seconds, which plays
    // from the second after its start: starts, resumes or pauses it; nothing for an empty one.
    Action PlaySelection(int selectionStart, int selectionEnd);
    // Play marked: starts, resumes or pauses the marked segment; nothing when the recording has
    // none or it lies wholly past the recording's end.
    Action PlayMarked();
    // The waveform asked for `second`: the whole recording plays on from there.
    void PlayFrom(int second);
    // Stop; false when nothing was playing or paused.
    bool Stop();

    // Moves a playing or paused run to `second`, kept inside the run; false when stopped or the
    // run holds no second.
    bool Seek(int second);
    // A run starts or resumes at its position: the block there and the one after it.
    Writes Begin();
    // One step of the output timer: the next block and the one after it, and the end of the run.
    Step Advance();

    // The second being heard, or where a paused run goes on; 0 when stopped.
    int HeardSecond() const;
    // Where the run of the mode stops: the end of the selection, of the marked segment or of the
    // recording, never past the recording.
    int RunEnd() const;

    // The row of a list of `rows` one `direction` (-1, +1) from `row`, going round at the ends.
    static int StepRow(int row, int direction, int rows);

    Mode GetMode() const { return mode_; }
    State GetState() const { return state_; }
    bool IsPlaying() const { return state_ == State::kPlaying; }
    int Position() const { return position_; }
    int BlockCount() const { return blocks_; }
    int SegmentStart() const { return segmentStart_; }
    int SegmentEnd() const { return segmentEnd_; }

private:
    // A block the recording has, or -1.
    int Playable(int block) const;
    // The block after the position, when the run still holds it; -1 otherwise.
    int WriteAhead();

    Mode mode_ = Mode::kAll;
    State state_ = State::kStopped;
    int position_ = 0;  // the next block to write
    int start_ = 0;     // where the run of the mode began
    int selectionEnd_ = 0;
    int markEnd_ = 0;
    int blocks_ = 0;
    int segmentStart_ = 0;
    int segmentEnd_ = 0;
    int queuedAhead_ = -1;  // the block written ahead of the position, or -1
};

}  // namespace orvix
