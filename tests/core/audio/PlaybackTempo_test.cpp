// Playback at another speed: the offered speeds and their settings text, and the engine's tempo
// stage, whose output must last 1/speed as long with the pitch kept, and which must leave the
// samples untouched at normal speed.
#include <gtest/gtest.h>

#include <string>

#include "core/audio/CWaveOutPlayer.h"
#include "core/audio/CaptureSink.h"
#include "core/audio/PlaybackSpeed.h"
#include "support/audio/TestSignals.h"

namespace orvix {
namespace {

TEST(PlaybackSpeedTest, SettingsTextRoundTripsAndOddValuesPlayAtNormalSpeed) {
    for (double speed : kPlaybackSpeeds) {
        EXPECT_EQ(ParsePlaybackSpeed(FormatPlaybackSpeed(speed)), speed) << speed;
    }
    EXPECT_EQ(FormatPlaybackSpeed(0.5), "0.5");
    EXPECT_EQ(FormatPlaybackSpeed(1.0), "1");
    EXPECT_EQ(FormatPlaybackSpeed(1.25), "1.25");
    const struct {
        const char* text;
        double speed;
    } cases[] = {
        {" 1.5\r", 1.5}, {"2.0", 2.0}, {"", 1.0},      {"fast", 1.0}, {"1,5", 1.0},
        {"3", 1.0},      {"0", 1.0},   {"-2", 1.0},    {"nan", 1.0},  {"1.3", 1.0},
        {"2x", 1.0},     {"inf", 1.0}, {"0.75", 0.75},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ParsePlaybackSpeed(c.text), c.speed) << '"' << c.text << '"';
    }
}

TEST(PlaybackSpeedTest, StepsStopAtTheEnds) {
    EXPECT_EQ(SlowerSpeed(0.5), 0.5);
    EXPECT_EQ(FasterSpeed(2.0), 2.0);
    EXPECT_EQ(SlowerSpeed(1.0), 0.75);
    EXPECT_EQ(FasterSpeed(1.0), 1.25);
    EXPECT_EQ(FasterSpeed(1.5), 2.0);
}

class TempoEngineTest : public ::testing::Test {
protected:
    TempoEngineTest() { engine_.Open(WAVEOUT_PCM16); }
    // Writes `pcm` second by second, as the player writes blocks.
    void WriteSeconds(const std::vector<int16_t>& pcm) {
        for (size_t at = 0; at < pcm.size(); at += 8000) {
            const size_t n = std::min<size_t>(8000, pcm.size() - at);
            ASSERT_TRUE(engine_.Write(pcm.data() + at, n * 2));
        }
    }

    CaptureSink* sink_ = nullptr;
    CWaveOutPlayer engine_{[this] {
        auto sink = std::make_unique<CaptureSink>();
        sink_ = sink.get();
        return sink;
    }};
};

TEST_F(TempoEngineTest, ToneLastsOneOverSpeedWithItsPitchKept) {
    constexpr double kTone = 440;
    const std::vector<int16_t> tone = test::Tone(kTone, 80000);  // ten seconds
    for (double speed : {0.5, 0.75, 1.25, 1.5, 2.0}) {
        SCOPED_TRACE(speed);
        engine_.Reset();
        const size_t before = sink_->Played().size();
        engine_.SetSpeed(speed);
        WriteSeconds(tone);
        ASSERT_TRUE(engine_.Drain());
        const std::vector<int16_t> all = sink_->Played();
        const std::vector<int16_t> out(all.begin() + static_cast<std::ptrdiff_t>(before),
                                       all.end());
        const double expected = 80000 / speed;
        EXPECT_NEAR(static_cast<double>(out.size()), expected, expected * 0.02);
        ASSERT_GT(out.size(), 24000U);
        const std::vector<int16_t> middle(out.begin() + 8000, out.begin() + 16000);
        EXPECT_NEAR(test::DominantFrequency(middle), kTone, kTone * 0.02);
    }
}

TEST_F(TempoEngineTest, NormalSpeedPassesTheSamplesUntouched) {
    const std::vector<int16_t> sweep = test::Sweep(150, 3500, 16000);
    // Never changed, and changed back after a run at another speed: the same samples either way.
    WriteSeconds(sweep);
    ASSERT_TRUE(engine_.Drain());
    EXPECT_EQ(sink_->Played(), sweep);

    engine_.SetSpeed(2.0);
    WriteSeconds(sweep);
    const size_t heldBack = sink_->Played().size();
    engine_.SetSpeed(1.0);  // writes out what the stage held
    const size_t atSwitch = sink_->Played().size();
    EXPECT_GT(atSwitch, heldBack);
    EXPECT_NEAR(static_cast<double>(atSwitch - sweep.size()), 8000.0, 8000 * 0.02);
    WriteSeconds(sweep);
    const std::vector<int16_t> all = sink_->Played();
    EXPECT_EQ(std::vector<int16_t>(all.begin() + static_cast<std::ptrdiff_t>(atSwitch), all.end()),
              sweep);
}

TEST_F(TempoEngineTest, ResetDropsWhatTheStageHeldBack) {
    engine_.SetSpeed(1.5);
    WriteSeconds(test::Tone(300, 8000));
    const size_t played = sink_->Played().size();
    ASSERT_TRUE(engine_.Reset());
    ASSERT_TRUE(engine_.Drain());
    EXPECT_EQ(sink_->Played().size(), played);  // a jump must not replay the old position
}

}  // namespace
}  // namespace orvix
