#include "core/audio/PlaybackRun.h"

#include <algorithm>

namespace orvix {

void PlaybackRun::SetRecording(int blocks, int segmentStart, int segmentEnd) {
    blocks_ = blocks;
    segmentStart_ = segmentStart;
    segmentEnd_ = segmentEnd;
}

void PlaybackRun::Clear() {
    blocks_ = position_ = 0;
    state_ = State::kStopped;
}

void PlaybackRun::Rewind() {
    mode_ = Mode::kAll;
    state_ = State::kStopped;
    start_ = 0;
}

PlaybackRun::Action PlaybackRun::Play() {
    if (mode_ != Mode::kAll || state_ == State::kStopped) {
        mode_ = Mode::kAll;
        state_ = State::kPlaying;
        position_ = start_ = 0;
        return Action::kStart;
    }
    if (state_ == State::kPaused) {
        state_ = State::kPlaying;
        return Action::kStart;
    }
    state_ = State::kPaused;
    return Action::kPause;
}

PlaybackRun::Action PlaybackRun::PlaySelection(int selectionStart, int selectionEnd) {
    if (selectionStart >= selectionEnd) {
        return Action::kNone;
    }
    if (mode_ == Mode::kSelection && state_ == State::kPaused) {
        state_ = State::kPlaying;
        return Action::kStart;
    }
    if (mode_ == Mode::kSelection && state_ == State::kPlaying) {
        state_ = State::kPaused;
        return Action::kPause;
    }
    selectionEnd_ = selectionEnd;
    mode_ = Mode::kSelection;
    state_ = State::kPlaying;
    start_ = position_ = selectionStart + 1;
    return Action::kStart;
}

PlaybackRun::Action PlaybackRun::PlayMarked() {
    // Marks written for a longer recording play up to its end; marks wholly past it play nothing.
    if (segmentStart_ >= std::min(segmentEnd_, blocks_)) {
        return Action::kNone;
    }
    if (mode_ == Mode::kMarked && state_ == State::kPaused) {
        state_ = State::kPlaying;
        return Action::kStart;
    }
    if (mode_ == Mode::kMarked && state_ == State::kPlaying) {
        state_ = State::kPaused;
        return Action::kPause;
    }
    markEnd_ = std::min(segmentEnd_, blocks_);
    mode_ = Mode::kMarked;
    state_ = State::kPlaying;
    start_ = position_ = segmentStart_;
    return Action::kStart;
}

void PlaybackRun::PlayFrom(int second) {
    mode_ = Mode::kAll;
    state_ = State::kPlaying;
    position_ = start_ = second;
}

bool PlaybackRun::Stop() {
    const bool running = state_ != State::kStopped;
    state_ = State::kStopped;
    return running;
}

bool PlaybackRun::Seek(int second) {
    if (state_ == State::kStopped) {
        return false;
    }
    const int first = mode_ == Mode::kAll ? 0 : start_;
    const int last = RunEnd() - 1;
    if (last < first) {
        return false;
    }
    position_ = std::clamp(second, first, last);
    return true;
}

int PlaybackRun::Playable(int block) const {
    return block >= 0 && block < blocks_ ? block : -1;
}

int PlaybackRun::WriteAhead() {
    // The output gets the next block while the current one still plays: a step that comes a
    // little late then finds it busy rather than run dry, which would be heard as a gap.
    if (position_ < RunEnd()) {
        queuedAhead_ = position_;
        return Playable(position_);
    }
    return -1;
}

PlaybackRun::Writes PlaybackRun::Begin() {
    Writes writes;
    writes.block = Playable(position_++);
    queuedAhead_ = -1;
    writes.ahead = WriteAhead();
    return writes;
}

PlaybackRun::Step PlaybackRun::Advance() {
    Step step;
    const int end = RunEnd();
    // A run that starts at its end (a one-second selection) plays no block past it.
    if (position_ < end) {
        const int block = position_++;
        if (block != queuedAhead_) {
            step.writes.block = Playable(block);
        }
        step.writes.ahead = WriteAhead();
        step.moved = true;
    }
    if (position_ >= end) {
        state_ = State::kStopped;
        step.ended = true;
    }
    return step;
}

int PlaybackRun::HeardSecond() const {
    // A playing run has written the block it plays and moved on to the next.
    if (state_ == State::kPlaying) {
        return std::max(position_ - 1, mode_ == Mode::kAll ? 0 : start_);
    }
    return state_ == State::kPaused ? position_ : 0;
}

int PlaybackRun::RunEnd() const {
    const int end = mode_ == Mode::kSelection ? selectionEnd_
                    : mode_ == Mode::kMarked  ? markEnd_
                                              : blocks_;
    return std::min(end, blocks_);
}

int PlaybackRun::StepRow(int row, int direction, int rows) {
    row += direction;
    if (row < 0) {
        return rows - 1;
    }
    return row >= rows ? 0 : row;
}

}  // namespace orvix
