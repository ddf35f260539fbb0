#pragma once
// Changes the tempo of 16-bit mono PCM at 8000 Hz and keeps the pitch (SoundTouch, tuned for
// speech). At normal speed it is a bypass: the samples pass untouched. At any other tempo it
// holds back a little of the sound, which Drain hands out at the end of a run. One thread.
#include <cstdint>
#include <memory>
#include <vector>

namespace soundtouch {
class SoundTouch;
}

namespace orvix {

class TempoStage {
public:
    TempoStage();
    ~TempoStage();
    TempoStage(const TempoStage&) = delete;
    TempoStage& operator=(const TempoStage&) = delete;

    // 2.0 plays twice as fast. The sound held back goes on at the new tempo; switching to
    // normal speed drops it (drain first to keep it).
    void SetTempo(double tempo);
    double Tempo() const { return tempo_; }
    bool IsBypass() const;

    // Replaces `samples` with what comes out for them: the same samples in a bypass, else
    // about size / tempo samples, fewer while the stage fills up.
    void Process(std::vector<int16_t>& samples);
    // Hands out in `samples` what is held back, as though the input had ended.
    void Drain(std::vector<int16_t>& samples);
    // Forgets what is held back (a jump or a stop).
    void Clear();

private:
    void Receive(std::vector<int16_t>& samples);

    std::unique_ptr<soundtouch::SoundTouch> touch_;
    std::vector<float> work_;
    double tempo_ = 1.0;
};

}  // namespace orvix
