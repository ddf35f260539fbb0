/*
 * Rasterises one second of samples as a polyline into per-column row spans. BuildSecond walks the
 * samples with a float x that grows by a fixed step and turns each sample into a row with SampleY.
 * It hands every pixel to a ColumnCollector, which merges the pixels of one column into a single
 * clipped span. Steps within one column touch only their end rows; steps across columns go through
 * RasteriseSegment, which draws one pixel per column or per row depending on the slope.
 */
#include "core/audio/WaveformBuilder.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace orvix {

namespace {

// Collects the covered pixels column by column; pixels arrive with x never decreasing.
class ColumnCollector {
public:
    ColumnCollector(int width, int clipHeight, std::vector<WaveformSpan>& spans)
        : width_(width), clipHeight_(clipHeight), spans_(spans) {}

    // A new column closes the previous one first, so each column yields at most one span as long
    // as x never decreases.
    void Touch(int x, int y) {
        if (x != x_ || !open_) {
            Flush();
            open_ = true;
            x_ = x;
            top_ = bottom_ = y;
            return;
        }
        top_ = std::min(top_, y);
        bottom_ = std::max(bottom_, y);
    }

    void Flush() {
        if (!open_) {
            return;
        }
        open_ = false;
        // Columns left of 0 or at the width and beyond are dropped; rows are clipped to
        // 0..clipHeight-1, and a span wholly outside is dropped.
        if (x_ < 0 || x_ >= width_) {
            return;
        }
        int top = std::max(top_, 0);
        int bottom = std::min(bottom_, clipHeight_ - 1);
        if (top <= bottom) {
            spans_.push_back({x_, top, bottom});
        }
    }

private:
    int width_;
    int clipHeight_;
    std::vector<WaveformSpan>& spans_;
    bool open_ = false;
    int x_ = 0;
    int top_ = 0;
    int bottom_ = 0;
};

// std::lround rounds halves away from zero: 2 * 3 / 4 = 1.5 gives 2.
int RoundedRatio(int numerator, int multiplier, int denominator) {
    return static_cast<int>(std::lround(static_cast<double>(numerator) * multiplier /
                                        static_cast<double>(denominator)));
}

// The pixels of a one-pixel line from p to q without q itself (the next segment starts there).
void RasteriseSegment(int px, int py, int qx, int qy, ColumnCollector& columns) {
    int dx = qx - px;
    int dy = qy - py;
    if (dx == 0 && dy == 0) {
        return;
    }
    // Shallow segments get one pixel per column; dx is positive here because BuildSecond calls
    // this only when qx is greater than px.
    if (std::abs(dy) <= dx) {
        for (int c = px; c < qx; ++c) {
            columns.Touch(c, py + RoundedRatio(dy, c - px, dx));
        }
        return;
    }
    // Steep segments get one pixel per row: from (0,0) to (2,5), rows 0..4 get x = 0, 0, 1, 1, 2.
    int stepY = dy > 0 ? 1 : -1;
    for (int r = py; r != qy; r += stepY) {
        columns.Touch(px + RoundedRatio(dx, r - py, dy), r);
    }
}

}  // namespace

// The centre row is the area height halved: 101 rows put it at row 50.
WaveformBuilder::WaveformBuilder(int width, int areaHeight, int clipHeight)
    : width_(width), clipHeight_(clipHeight), centre_(areaHeight / 2), height_(areaHeight) {}

void WaveformBuilder::BuildSecond(const int16_t* samples, int count, int second, int seconds,
                                  std::vector<WaveformSpan>& spans) const {
    spans.clear();
    if (samples == nullptr || count < 2 || seconds <= 0 || width_ <= 0 || clipHeight_ <= 0) {
        return;
    }
    ColumnCollector columns(width_, clipHeight_, spans);
    // For W = 800 and 10 seconds, second 3 starts at x = 240; with 8000 samples, each step is 0.01
    // pixel.
    float x = static_cast<float>(static_cast<double>(width_) / seconds * second);
    const float step = static_cast<float>(static_cast<double>(width_) / count / seconds);
    int px = static_cast<int>(x);
    int py = SampleY(samples[0]);
    for (int i = 1; i < count; ++i) {
        x = x + step;
        int qx = static_cast<int>(x);
        int qy = SampleY(samples[i]);
        if (qx == px) {
            // Most samples stay in their column: only the run's ends matter.
            if (qy != py) {
                // From row 10 to row 14 this touches rows 10 and 13; the collector fills 10..13,
                // and row 14 starts the next step.
                columns.Touch(px, py);
                columns.Touch(px, qy > py ? qy - 1 : qy + 1);
            }
        } else {
            RasteriseSegment(px, py, qx, qy, columns);
        }
        px = qx;
        py = qy;
    }
    // Emits the last open column.
    columns.Flush();
}

}  // namespace orvix
