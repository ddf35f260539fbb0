// The waveform column builder: where a second lands, which rows samples map to, and that the
// columns still draw one connected line when samples are sparser than pixels.
#include "core/audio/WaveformBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "support/audio/TestSignals.h"

namespace orvix {
namespace {

std::vector<WaveformSpan> Build(const WaveformBuilder& builder, const std::vector<int16_t>& pcm,
                                int second, int seconds) {
    std::vector<WaveformSpan> spans;
    builder.BuildSecond(pcm.data(), static_cast<int>(pcm.size()), second, seconds, spans);
    return spans;
}

// Columns strictly ascending without holes, and each run touching the next, as one line does.
void ExpectConnected(const std::vector<WaveformSpan>& spans) {
    for (size_t i = 1; i < spans.size(); ++i) {
        const WaveformSpan& a = spans[i - 1];
        const WaveformSpan& b = spans[i];
        ASSERT_EQ(b.x, a.x + 1) << "hole after column " << a.x;
        EXPECT_LE(b.top, a.bottom + 1) << "column " << b.x;
        EXPECT_GE(b.bottom, a.top - 1) << "column " << b.x;
    }
}

TEST(WaveformBuilderTest, SecondIsPlacedAtItsShareOfTheWidth) {
    struct Case {
        int width, seconds, second, samples;
    };
    const Case cases[] = {
        {600, 60, 30, 8000},   // 10 columns per second
        {600, 60, 0, 8000},    // first second starts at column 0
        {1000, 7, 6, 8000},    // last second of an uneven split
        {1000, 7, 6, 505},     // a short last block still spans its whole second
        {600, 30, 12, 8080},   // IMA ADPCM block
        {200, 400, 399, 8000}  // several seconds share one column
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " px, second " << c.second << " of "
                                        << c.seconds << ", " << c.samples << " samples");
        WaveformBuilder builder(c.width, 100, 98);
        auto spans = Build(builder, test::Tone(440, c.samples), c.second, c.seconds);
        ASSERT_FALSE(spans.empty());
        int first = static_cast<int>(static_cast<double>(c.width) / c.seconds * c.second);
        int last = static_cast<int>(static_cast<double>(c.width) / c.seconds * (c.second + 1));
        EXPECT_EQ(spans.front().x, first);
        // Single-precision steps may run a hair past the second's end, never past the area.
        EXPECT_GE(spans.back().x, last - 1);
        EXPECT_LE(spans.back().x, std::min(last, c.width - 1));
        ExpectConnected(spans);
    }
}

TEST(WaveformBuilderTest, SamplesMapToRowsAroundTheCentre) {
    WaveformBuilder builder(600, 100, 98);
    EXPECT_EQ(builder.SampleY(0), 50);
    EXPECT_EQ(builder.SampleY(1000), 51);  // positive samples lie below the centre line
    EXPECT_EQ(builder.SampleY(-1000), 49);
    EXPECT_EQ(builder.SampleY(-32768), 0);
    EXPECT_EQ(builder.SampleY(32767), 99);

    // Full-scale samples are clipped to the surface, which is two rows shorter than the area.
    std::vector<int16_t> square;
    for (int i = 0; i < 8000; ++i) {
        square.push_back((i / 40) % 2 ? 32767 : -32768);
    }
    auto spans = Build(builder, square, 0, 60);
    ASSERT_FALSE(spans.empty());
    for (const auto& s : spans) {
        EXPECT_EQ(s.top, 0);
        EXPECT_EQ(s.bottom, 97);
    }
}

TEST(WaveformBuilderTest, SparseSamplesStillDrawOneConnectedLine) {
    // 20 samples over 300 columns, swinging between the extremes.
    std::vector<int16_t> pcm;
    for (int i = 0; i < 20; ++i) {
        pcm.push_back(i % 2 ? 20000 : -20000);
    }
    WaveformBuilder builder(600, 200, 198);
    auto spans = Build(builder, pcm, 1, 2);
    ASSERT_FALSE(spans.empty());
    EXPECT_EQ(spans.front().x, 300);
    ExpectConnected(spans);
    // The line passes through every sample but the last one.
    float x = 300.0f;
    const float step = static_cast<float>(600.0 / 20 / 2);
    for (size_t i = 0; i + 1 < pcm.size(); ++i) {
        int col = static_cast<int>(x);
        int row = builder.SampleY(pcm[i]);
        auto it = std::find_if(spans.begin(), spans.end(), [&](auto& s) { return s.x == col; });
        ASSERT_NE(it, spans.end()) << "sample " << i;
        EXPECT_LE(it->top, row) << "sample " << i;
        EXPECT_GE(it->bottom, row) << "sample " << i;
        x = x + step;
    }
}

TEST(WaveformBuilderTest, SilenceIsAFlatLineOnTheCentre) {
    WaveformBuilder builder(600, 100, 98);
    auto spans = Build(builder, std::vector<int16_t>(8000, 0), 3, 60);
    ASSERT_GE(spans.size(), 9u);
    for (const auto& s : spans) {
        EXPECT_EQ(s.top, 50);
        EXPECT_EQ(s.bottom, 50);
    }
}

TEST(WaveformBuilderTest, NothingToDraw) {
    WaveformBuilder builder(600, 100, 98);
    std::vector<int16_t> one{1000};
    std::vector<int16_t> tone = test::Tone(440, 8000);
    EXPECT_TRUE(Build(builder, {}, 0, 60).empty());
    EXPECT_TRUE(Build(builder, one, 0, 60).empty());  // a line needs two points
    EXPECT_TRUE(Build(builder, tone, 0, 0).empty());  // no length known
    EXPECT_TRUE(Build(WaveformBuilder(0, 100, 98), tone, 0, 60).empty());
    EXPECT_TRUE(Build(WaveformBuilder(600, 2, 0), tone, 0, 60).empty());
}

}  // namespace
}  // namespace orvix
