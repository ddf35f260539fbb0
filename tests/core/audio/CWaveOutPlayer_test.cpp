// The wave output engine over a capture sink: open and close rules, the queue cap, Reset, and
// the PCM each output type becomes.
#include "core/audio/CWaveOutPlayer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "core/audio/CaptureSink.h"
#include "core/audio/G711.h"
#include "core/audio/ImaAdpcm.h"
#include "support/TempDir.h"
#include "support/audio/RecordingFiles.h"
#include "support/audio/TestEncoders.h"
#include "support/audio/TestSignals.h"

namespace orvix {
namespace {

using Pace = CaptureSink::Pace;

// Waits up to two seconds for a condition the notification thread brings about.
template <typename Condition>
bool Eventually(Condition condition) {
    // Polls 200 times 10 ms apart, then checks once more, so a condition met during the last sleep
    // still counts.
    for (int i = 0; i < 200; ++i) {
        if (condition()) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return condition();
}

// The device factory counts each device it makes and keeps a pointer to the newest sink. Tests can
// then check how many opens reached the factory and inspect what was played.
class EngineTest : public ::testing::Test {
protected:
    // An engine whose devices are capture sinks of the given pace; `sink_` is the open one.
    CWaveOutPlayer& Engine(Pace pace) {
        // The lambda captures `this`. Calling Engine again replaces engine_, destroying the
        // previous engine, and sink_ then follows the next device made.
        engine_ = std::make_unique<CWaveOutPlayer>([this, pace] {
            ++devicesMade_;
            auto sink = std::make_unique<CaptureSink>(CaptureSink::Options{pace, true, {}});
            sink_ = sink.get();
            return sink;
        });
        return *engine_;
    }

    // This pointer does not own the sink; the unique_ptr returned from the factory goes to the
    // engine.
    CaptureSink* sink_ = nullptr;
    int devicesMade_ = 0;
    std::unique_ptr<CWaveOutPlayer> engine_;
};

// Before Open, Write and Reset fail, but Close still succeeds.
TEST_F(EngineTest, WriteBeforeOpenFails) {
    CWaveOutPlayer& engine = Engine(Pace::kAtOnce);
    uint8_t bytes[2] = {};
    EXPECT_FALSE(engine.Write(bytes, sizeof bytes));
    EXPECT_FALSE(engine.HasDevice());
    EXPECT_FALSE(engine.Reset());
    EXPECT_TRUE(engine.Close());
}

TEST_F(EngineTest, OpenTwiceKeepsTheFirstDevice) {
    CWaveOutPlayer& engine = Engine(Pace::kAtOnce);
    ASSERT_TRUE(engine.Open(WAVEOUT_MULAW));
    CaptureSink* first = sink_;
    // A second Open fails and makes no new device, yet outputType() already reports the new type.
    EXPECT_FALSE(engine.Open(WAVEOUT_PCM16));
    EXPECT_EQ(engine.outputType(), WAVEOUT_PCM16);
    EXPECT_EQ(devicesMade_, 1);
    EXPECT_EQ(sink_, first);
    // Still decoding as the device was opened: one mu-law byte is one sample.
    uint8_t bytes[4] = {0x80, 0x00, 0xFF, 0x7F};
    ASSERT_TRUE(engine.Write(bytes, sizeof bytes));
    // The bytes decode as 0x80 to 32124 and 0x00 to -32124, while 0xFF and 0x7F both give 0. These
    // match the G.711 fixed points checked elsewhere.
    EXPECT_EQ(first->Played(), (std::vector<int16_t>{32124, -32124, 0, 0}));
    EXPECT_TRUE(engine.Close());
    EXPECT_FALSE(engine.threadRunning());
    EXPECT_FALSE(engine.deviceOpen());
}

TEST_F(EngineTest, TypeOutsideTheTableOpensNoDevice) {
    CWaveOutPlayer& engine = Engine(Pace::kAtOnce);
    // Type 7 is accepted by Open but makes no device. Writes then fail, leave a non-ok lastResult
    // and queue nothing.
    ASSERT_TRUE(engine.Open(7));
    EXPECT_FALSE(engine.HasDevice());
    EXPECT_EQ(devicesMade_, 0);
    uint8_t bytes[8] = {};
    EXPECT_FALSE(engine.Write(bytes, sizeof bytes));
    EXPECT_NE(engine.lastResult(), kWaveOk);
    EXPECT_EQ(engine.queuedBuffers(), 0);
    // Closing it leaves the engine free to open a real format again.
    EXPECT_TRUE(engine.Close());
    ASSERT_TRUE(engine.Open(WAVEOUT_PCM16));
    EXPECT_TRUE(engine.HasDevice());
    engine.Close();
}

TEST_F(EngineTest, NoOutputDeviceMeansNoDevice) {
    // A factory that returns an empty pointer stands for a machine with no output. Open fails with
    // kWaveNoDevice, and no notification thread is running.
    CWaveOutPlayer engine([] { return std::unique_ptr<AudioSink>(); });
    EXPECT_FALSE(engine.Open(WAVEOUT_IMA_ADPCM));
    EXPECT_FALSE(engine.HasDevice());
    EXPECT_FALSE(engine.threadRunning());
    EXPECT_EQ(engine.lastResult(), kWaveNoDevice);
    uint8_t bytes[2] = {};
    EXPECT_FALSE(engine.Write(bytes, sizeof bytes));
    EXPECT_TRUE(engine.Close());
}

// Hold pace keeps every buffer until Release. Each write is 8000 int16 samples (16000 bytes), and
// the 602nd is accepted but queued nowhere, so the cap is 601 buffers.
TEST_F(EngineTest, QueueCapDropsWritesUntilBuffersComeBack) {
    CWaveOutPlayer& engine = Engine(Pace::kHold);
    ASSERT_TRUE(engine.Open(WAVEOUT_PCM16));
    int16_t second[8000] = {};
    for (int i = 0; i < 601; ++i) {
        ASSERT_TRUE(engine.Write(second, sizeof second)) << i;
    }
    EXPECT_EQ(engine.queuedBuffers(), 601);
    // A write dropped at the cap still returns true.
    EXPECT_TRUE(engine.Write(second, sizeof second));
    EXPECT_EQ(engine.queuedBuffers(), 601);
    EXPECT_EQ(sink_->QueuedCount(), 601u);

    // Buffers come back on the notification thread, so the count is awaited. At 599 there is room
    // again, and one more write brings it to 600.
    sink_->Release(2);
    ASSERT_TRUE(Eventually([&] { return engine.queuedBuffers() == 599; }));
    EXPECT_TRUE(engine.Write(second, sizeof second));
    EXPECT_EQ(engine.queuedBuffers(), 600);
    EXPECT_EQ(sink_->QueuedCount(), 600u);
    EXPECT_TRUE(engine.Reset());
    engine.Close();
}

TEST_F(EngineTest, ResetReturnsEveryBuffer) {
    CWaveOutPlayer& engine = Engine(Pace::kRealTime);
    ASSERT_TRUE(engine.Open(WAVEOUT_MULAW));
    // 8000 one-byte mu-law samples per write is one second of audio at 8000 samples a second.
    std::string second(8000, '\x7f');
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(engine.Write(second.data(), second.size()));
    }
    // At least four rather than five, because the device may already have taken the first buffer
    // off the queue.
    EXPECT_GE(engine.queuedBuffers(), 4);
    EXPECT_TRUE(engine.Reset());
    EXPECT_TRUE(Eventually([&] { return engine.queuedBuffers() == 0; }));
    EXPECT_EQ(sink_->QueuedCount(), 0u);
    // Nothing was played: the first buffer takes a second.
    EXPECT_TRUE(sink_->Played().empty());
    // Playing goes on after a reset.
    ASSERT_TRUE(engine.Write(second.data(), 80));
    EXPECT_TRUE(Eventually([&] { return sink_->Played().size() == 80; }));
    engine.Close();
}

TEST_F(EngineTest, RealTimePaceTakesAsLongAsTheAudio) {
    CWaveOutPlayer& engine = Engine(Pace::kRealTime);
    ASSERT_TRUE(engine.Open(WAVEOUT_PCM16));
    // 800 samples is a tenth of a second. Three writes give 2400 samples and must take at least
    // 290 ms, which leaves 10 ms of slack.
    std::vector<int16_t> tenth(800, 5);
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(engine.Write(tenth.data(), tenth.size() * 2));
    }
    ASSERT_TRUE(Eventually([&] { return engine.queuedBuffers() == 0; }));
    auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_GE(elapsed, std::chrono::milliseconds(290));
    EXPECT_EQ(sink_->Played().size(), 2400u);
    engine.Close();
}

// Close with three held buffers empties the queue and drops the device, so a later Write fails.
TEST_F(EngineTest, CloseWithBuffersQueuedFreesThem) {
    CWaveOutPlayer& engine = Engine(Pace::kHold);
    ASSERT_TRUE(engine.Open(WAVEOUT_ALAW));
    std::string second(8000, '\x55');
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(engine.Write(second.data(), second.size()));
    }
    EXPECT_TRUE(engine.Close());
    EXPECT_EQ(engine.queuedBuffers(), 0);
    EXPECT_FALSE(engine.HasDevice());
    EXPECT_FALSE(engine.Write(second.data(), second.size()));
}

TEST_F(EngineTest, EachOutputTypeBecomesPcm) {
    // Expected output per type: IMA comes from ImaAdpcmDecodeBlock, G.711 is expanded byte by
    // byte, PCM16 is the input itself, and GSM is a whole decode of the frames.
    std::vector<int16_t> pcm = test::Tone(440, 1010);
    std::string ima = test::EncodeImaAdpcm(pcm);  // two units
    std::vector<int16_t> imaPcm(1010);
    ImaAdpcmDecodeBlock(reinterpret_cast<const uint8_t*>(ima.data()), ima.size(), imaPcm.data());
    std::string mu = test::EncodeMuLaw(pcm);
    std::string alaw = test::EncodeALaw(pcm);
    std::vector<int16_t> muPcm;
    std::vector<int16_t> aPcm;
    for (size_t i = 0; i < pcm.size(); ++i) {
        muPcm.push_back(MuLawToLinear(static_cast<uint8_t>(mu[i])));
        aPcm.push_back(ALawToLinear(static_cast<uint8_t>(alaw[i])));
    }
    std::string gsm = test::EncodeGsmWav49(test::Tone(440, 640));
    std::string pcmBytes(reinterpret_cast<const char*>(pcm.data()), pcm.size() * 2);

    struct Case {
        int32_t type;
        std::string bytes;
        std::vector<int16_t> expected;
    };
    const Case cases[] = {
        {WAVEOUT_IMA_ADPCM, ima, imaPcm},
        {WAVEOUT_MULAW, mu, muPcm},
        {WAVEOUT_ALAW, alaw, aPcm},
        {WAVEOUT_PCM16, pcmBytes, pcm},
        // A part block at the end is dropped.
        {WAVEOUT_GSM610, gsm + "part", test::DecodeGsmWav49(gsm)},
    };
    // Each case gets a fresh engine through Engine, so sink_ holds only that case's samples.
    for (const auto& c : cases) {
        CWaveOutPlayer& engine = Engine(Pace::kAtOnce);
        ASSERT_TRUE(engine.Open(c.type)) << c.type;
        ASSERT_TRUE(engine.Write(c.bytes.data(), c.bytes.size())) << c.type;
        EXPECT_EQ(sink_->Played(), c.expected) << c.type;
        engine.Close();
    }
}

TEST_F(EngineTest, GsmStateRunsOnAcrossWrites) {
    // The first write is 260 bytes, four 65-byte WAV49 pairs. The output must equal a single
    // decode of the whole, so the GSM state carries from one Write to the next.
    std::string gsm = test::EncodeGsmWav49(test::Sweep(200, 3000, 3200));
    CWaveOutPlayer& engine = Engine(Pace::kAtOnce);
    ASSERT_TRUE(engine.Open(WAVEOUT_GSM610));
    ASSERT_TRUE(engine.Write(gsm.data(), 65 * 4));
    ASSERT_TRUE(engine.Write(gsm.data() + 65 * 4, gsm.size() - 65 * 4));
    EXPECT_EQ(sink_->Played(), test::DecodeGsmWav49(gsm));
    engine.Close();
}

// ORVIX_AUDIO picks the sink. "wav:<path>" writes a WAV file, "null" accepts and discards, and an
// empty value asks for the platform sink.
TEST(AudioSinkFactoryTest, NullAndWavOutputs) {
    test::TempDir dir;
    std::string wavPath = (dir.Path() / "played.wav").string();
    ASSERT_EQ(::setenv("ORVIX_AUDIO", ("wav:" + wavPath).c_str(), 1), 0);
    {
        CWaveOutPlayer engine;
        ASSERT_TRUE(engine.Open(WAVEOUT_MULAW));
        EXPECT_TRUE(engine.HasDevice());
        std::string bytes(100, '\x80');
        ASSERT_TRUE(engine.Write(bytes.data(), bytes.size()));
        ASSERT_TRUE(engine.Write(bytes.data(), bytes.size()));
        engine.Close();
    }
    std::string wav = dir.Read("played.wav");
    // Two writes of 100 mu-law bytes give 200 samples, which is 400 PCM bytes after a 44-byte
    // header. RIFF size is 36 + 400, format 1, 8000 Hz, 16 bits, and the first sample (0x80) is
    // 32124.
    ASSERT_EQ(wav.size(), 44u + 400);
    EXPECT_EQ(wav.substr(0, 4), "RIFF");
    EXPECT_EQ(test::U32At(wav, 4), 36u + 400);
    EXPECT_EQ(test::U16At(wav, 20), 1);
    EXPECT_EQ(test::U32At(wav, 24), 8000u);
    EXPECT_EQ(test::U16At(wav, 34), 16);
    EXPECT_EQ(test::U32At(wav, 40), 400u);
    EXPECT_EQ(static_cast<int16_t>(test::U16At(wav, 44)), 32124);

    // When the WAV file cannot be created, Open fails and no device is left behind.
    ASSERT_EQ(::setenv("ORVIX_AUDIO", "wav:/nonexistent-folder/x.wav", 1), 0);
    {
        CWaveOutPlayer engine;
        EXPECT_FALSE(engine.Open(WAVEOUT_MULAW));
        EXPECT_FALSE(engine.HasDevice());
    }
    ASSERT_EQ(::setenv("ORVIX_AUDIO", "null", 1), 0);
    {
        CWaveOutPlayer engine;
        EXPECT_TRUE(engine.Open(WAVEOUT_IMA_ADPCM));
        EXPECT_TRUE(engine.HasDevice());
    }
    // Neither: the platform sink, which a core-only program does not have.
    ASSERT_EQ(::setenv("ORVIX_AUDIO", "", 1), 0);
    {
        CWaveOutPlayer engine;
        EXPECT_FALSE(engine.Open(WAVEOUT_IMA_ADPCM));
        EXPECT_FALSE(engine.HasDevice());
    }
    ::setenv("ORVIX_AUDIO", "null", 1);
}

}  // namespace
}  // namespace orvix
