// How the player's button row shares its width: equal buttons while every text fits, then what
// each text needs (with its blank margins, then without), and only when even that is too wide
// the same part of each need, never more than the row has.
#include "gui/audio/PlayerButtonRow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

namespace orvix::gui {
namespace {

using Widths = PlayerButtonRow::Widths;

int Sum(const Widths& widths) {
    return std::accumulate(widths.begin(), widths.end(), 0);
}

TEST(PlayerButtonRowTest, ShareOutKeepsTextsWholeWhileTheRowAllows) {
    const Widths small = {80, 80, 80, 80, 80, 80};
    const Widths needs = {120, 90, 90, 90, 90, 90};  // 570
    const Widths least = {100, 70, 70, 70, 70, 70};  // 450
    struct Case {
        const char* name;
        int available;
        Widths needs, least, widths;
    };
    const Case cases[] = {
        {"equal shares", 600, small, small, {100, 100, 100, 100, 100, 100}},
        {"odd pixels to the first", 603, small, small, {101, 101, 101, 100, 100, 100}},
        {"a need just fits an equal share", 480, small, small, {80, 80, 80, 80, 80, 80}},
        // One text wider than an equal share: each keeps its need and the rest is shared.
        {"needs kept, the rest shared", 600, needs, least, {125, 95, 95, 95, 95, 95}},
        {"needs exactly", 570, needs, least, needs},
        {"blank margins given up", 500, needs, least, {109, 79, 78, 78, 78, 78}},
        {"least exactly", 450, needs, least, least},
        // Narrower than every whole text: each its part of its need, the texts then cut.
        {"cut in proportion", 300, needs, least, {63, 47, 47, 47, 47, 47}},
        {"no room", 0, needs, least, {0, 0, 0, 0, 0, 0}},
        {"less than none", -40, needs, least, {0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Widths widths = PlayerButtonRow::ShareOut(c.available, c.needs, c.least);
        EXPECT_EQ(widths, c.widths);
        EXPECT_LE(Sum(widths), std::max(c.available, 0)) << "wider than the row";
    }
}

}  // namespace
}  // namespace orvix::gui
