#pragma once
// Turns one second of decoded audio into the pixel columns of a waveform picture: for each column
// the rows a one-pixel polyline through every sample would cover (a polyline whose x only grows
// covers one unbroken run of rows per column), so a renderer fills a few vertical runs instead of
// drawing thousands of line segments. Second `a` of `b` starts at x = W / b * a; its samples are
// spaced W / n / b apart (single-precision steps, as the display has always placed them); a sample
// s lies at y = centre + height * s / 65535, positive samples below the centre line. The last
// point of the polyline is not drawn, a single sample draws nothing. Pure computation; a builder is
// used by one thread at a time.
#include <cstdint>
#include <vector>

namespace orvix {

struct WaveformSpan {
    int x = 0;
    int top = 0;     // first row covered
    int bottom = 0;  // last row covered (inclusive)
};

class WaveformBuilder {
public:
    // `width` W and `areaHeight` A of the waveform area (rows 0..A-1); spans are clipped to
    // columns 0..W-1 and rows 0..clipHeight-1 (the surface the waveform is held in).
    WaveformBuilder(int width, int areaHeight, int clipHeight);

    // Replaces `spans` with the columns of second `second` of `seconds`, drawn from `count`
    // samples, in ascending x. Nothing for an empty input or a non-positive size.
    void BuildSecond(const int16_t* samples, int count, int second, int seconds,
                     std::vector<WaveformSpan>& spans) const;

    // Row of one sample.
    int SampleY(int16_t sample) const { return centre_ + (height_ * sample) / 65535; }

    int Width() const { return width_; }

private:
    int width_;
    int clipHeight_;
    int centre_;
    int height_;
};

}  // namespace orvix
