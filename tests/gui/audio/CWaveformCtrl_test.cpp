// The waveform display: seconds from pixels (seek and selection), the time strip, the mark band,
// the cursor, the inverted selection band, drags released outside, and the drawn waveform against
// a plain polyline through every sample.
#include "gui/audio/CWaveformCtrl.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalSpy>
#include <cstdlib>
#include <memory>
#include <string>

#include "core/settings/Settings.h"
#include "gui/audio/TimeStripText.h"
#include "support/TempDir.h"
#include "support/audio/TestSignals.h"

namespace orvix::gui {
namespace {

// Builds a left-button mouse event and delivers it at once. Moves carry no button of their own,
// and `buttons` is the set held after the event.
void SendMouse(QWidget* w, QEvent::Type type, QPoint p, Qt::MouseButtons buttons) {
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, QPointF(p), w->mapToGlobal(QPointF(p)), button, buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}
void Press(QWidget* w, QPoint p) {
    SendMouse(w, QEvent::MouseButtonPress, p, Qt::LeftButton);
}
void Move(QWidget* w, QPoint p, bool held = true) {
    SendMouse(w, QEvent::MouseMove, p, held ? Qt::LeftButton : Qt::NoButton);
}
void Release(QWidget* w, QPoint p) {
    SendMouse(w, QEvent::MouseButtonRelease, p, Qt::NoButton);
}
// Sends the events of a real double-click in the order they arrive: press, release, double-click,
// release.
void DoubleClick(QWidget* w, QPoint p) {
    Press(w, p);
    Release(w, p);
    SendMouse(w, QEvent::MouseButtonDblClick, p, Qt::LeftButton);
    Release(w, p);
}

// A 600 x 100 waveform area over its strip, with English labels.
class WaveformTest : public ::testing::Test {
protected:
    // Writes a language file holding the five strip labels into a temporary home and points
    // ORVIX_HOME at it, so the strip reads these English labels. The language in use is saved for
    // TearDown.
    void SetUp() override {
        home_.Write("Config/VeskLang.ini",
                    "[English]\n0165=Selection start:\n0166=Selection end:\n"
                    "0167=Selection length:\n0168=Total:\n0193=Position:\n");
        setenv("ORVIX_HOME", home_.Path().c_str(), 1);
        savedLanguage_ = CurrentLanguage();
        SetCurrentLanguage(kEnglish);
        host_ = std::make_unique<QWidget>();
        wave_ = new CWaveformCtrl(host_.get());
        // Set first with the fixed strip height; Size below adjusts it to the strip the width
        // needs.
        wave_->setGeometry(0, 0, 600, 100 + CWaveformCtrl::kStripHeight);
        host_->resize(700, 200);
        host_->show();
        Size(600, 100);
    }
    // Sizes the control so that its waveform area is `areaHeight` high over a strip of as many
    // rows as `width` needs.
    void Size(int width, int areaHeight) {
        wave_->resize(width, areaHeight + CWaveformCtrl::kStripHeight);
        wave_->resize(width, areaHeight + wave_->StripHeight());
    }
    void TearDown() override {
        // Destroying the host also deletes wave_, its child, so the control is gone before the
        // language and home are restored.
        host_.reset();
        SetCurrentLanguage(savedLanguage_);
        unsetenv("ORVIX_HOME");
    }
    // Renders the control as shown, in RGB32, so pixels can be compared with plain colours.
    QImage Screen() { return wave_->grab().toImage().convertToFormat(QImage::Format_RGB32); }

    orvix::test::TempDir home_;
    int savedLanguage_ = kEnglish;
    std::unique_ptr<QWidget> host_;
    CWaveformCtrl* wave_ = nullptr;
};

TEST_F(WaveformTest, DoubleClickAsksForTheClickedSecondLater) {
    // 60 seconds over 600 pixels is 10 pixels a second, so x 300 is second 30.
    wave_->SetTotalSeconds(60);
    QSignalSpy seek(wave_, &CWaveformCtrl::seekRequested);
    DoubleClick(wave_, {300, 40});
    EXPECT_EQ(seek.count(), 0) << "posted, not sent";
    QApplication::processEvents();
    ASSERT_EQ(seek.count(), 1);
    EXPECT_EQ(seek.at(0).at(0).toInt(), 30);

    // x 9 is 0.9 seconds, truncated to second 0.
    DoubleClick(wave_, {9, 40});  // truncated toward the start of the second
    QApplication::processEvents();
    ASSERT_EQ(seek.count(), 2);
    EXPECT_EQ(seek.at(1).at(0).toInt(), 0);
}

TEST_F(WaveformTest, DragShowsStartEndAndLengthInTheStrip) {
    wave_->SetTotalSeconds(60);
    Press(wave_, {100, 50});
    Move(wave_, {250, 50});
    Move(wave_, {400, 60});
    Release(wave_, {400, 60});
    // x 100 and x 400 at 10 pixels a second give seconds 10 and 40, so the selection is 30 long.
    EXPECT_EQ(wave_->GetSelectionStartSeconds(), 10);
    EXPECT_EQ(wave_->GetSelectionEndSeconds(), 40);
    EXPECT_EQ(wave_->SelectionLengthSeconds(), 30);
    EXPECT_EQ(wave_->StripText(),
              "Selection start: 00:00:10      Selection end: 00:00:40      "
              "Selection length: 00:00:30      Position: 00:00:00      Total: 00:01:00");
    // The band runs between the press and the last position, in pixels.
    EXPECT_EQ(wave_->SelectionBand(), std::make_pair(100, 400));
    EXPECT_FALSE(wave_->IsDragging());

    // Dragging leftwards past the anchor selects the other side of it.
    Press(wave_, {300, 50});
    Move(wave_, {120, 50});
    // The anchor stays at x 300 (second 30); moving to x 120 makes second 12 the start and the
    // anchor the end.
    EXPECT_EQ(wave_->GetSelectionStartSeconds(), 12);
    EXPECT_EQ(wave_->GetSelectionEndSeconds(), 30);
    EXPECT_EQ(wave_->SelectionBand(), std::make_pair(120, 300));
}

TEST_F(WaveformTest, NoSelectionOrSeekWithoutALength) {
    wave_->SetTotalSeconds(60);
    // Reset clears the total length, so pixels map to no second at all.
    wave_->Reset();
    QSignalSpy seek(wave_, &CWaveformCtrl::seekRequested);
    Press(wave_, {100, 50});
    Move(wave_, {300, 50});
    Release(wave_, {300, 50});
    DoubleClick(wave_, {200, 50});
    QApplication::processEvents();
    EXPECT_EQ(seek.count(), 0);
    EXPECT_FALSE(wave_->IsDragging());
    // With no length nothing is selected and no band is shown.
    EXPECT_EQ(wave_->SelectionBand(), std::make_pair(0, 0));
    EXPECT_EQ(wave_->GetSelectionEndSeconds(), 0);
}

TEST_F(WaveformTest, ClickWithoutMovementSelectsNothingAndShowsTheAnchor) {
    wave_->SetTotalSeconds(60);
    Press(wave_, {200, 50});
    Release(wave_, {200, 50});
    EXPECT_EQ(wave_->GetSelectionStartSeconds(), 20);
    EXPECT_EQ(wave_->GetSelectionEndSeconds(), 20);
    // An empty selection shows no band; only the anchor line is drawn.
    EXPECT_EQ(wave_->SelectionBand(), std::make_pair(0, 0));
    QImage screen = Screen();
    // Column 200 is the anchor's dashed line; its neighbour, 201, is the black background.
    EXPECT_EQ(screen.pixelColor(200, 0), CWaveformCtrl::AnchorColour());  // dashed line
    EXPECT_EQ(screen.pixelColor(201, 0), QColor(Qt::black));
}

TEST_F(WaveformTest, ReleaseOutsideKeepsTheDragGoing) {
    wave_->SetTotalSeconds(60);
    Press(wave_, {100, 50});
    Move(wave_, {200, 50});
    // x 700 is past the 600-pixel control, so the move leaves the selection at second 20.
    Move(wave_, {700, 50});     // outside: not ours
    Release(wave_, {700, 50});  // released over another window
    EXPECT_TRUE(wave_->IsDragging());
    EXPECT_EQ(wave_->GetSelectionEndSeconds(), 20);
    Move(wave_, {350, 50}, /*held=*/false);  // back over the control, button up
    // Back over the control with the button up, the drag still follows the mouse: x 350 is second
    // 35.
    EXPECT_EQ(wave_->GetSelectionEndSeconds(), 35);
    Release(wave_, {360, 50});
    EXPECT_FALSE(wave_->IsDragging());
    Move(wave_, {500, 50}, false);
    // The release at x 360 ended the drag without taking its position: the end stays 35 and later
    // moves change nothing.
    EXPECT_EQ(wave_->GetSelectionEndSeconds(), 35);
}

TEST_F(WaveformTest, SelectionBandShowsTheSurfaceInverted) {
    wave_->SetTotalSeconds(60);
    // Seconds 10 to 20 at 10 pixels a second cover columns 100 to 199.
    wave_->SetMarkedSegment(10, 20);  // columns 100..199
    Press(wave_, {150, 50});
    Move(wave_, {250, 50});
    QImage screen = Screen();
    const QColor mark = CWaveformCtrl::MarkColour();
    const QColor inverted(255 - mark.red(), 255 - mark.green(), 255 - mark.blue());
    EXPECT_EQ(screen.pixelColor(149, 10), mark);
    // Inside the band each pixel is inverted: the mark becomes its complement, black becomes
    // white.
    EXPECT_EQ(screen.pixelColor(150, 10), inverted);
    EXPECT_EQ(screen.pixelColor(199, 10), inverted);
    EXPECT_EQ(screen.pixelColor(200, 10), QColor(Qt::white));
    EXPECT_EQ(screen.pixelColor(249, 10), QColor(Qt::white));
    EXPECT_EQ(screen.pixelColor(250, 10), QColor(Qt::black));  // the end column is not included
}

TEST_F(WaveformTest, MarkBandCoversItsSecondsOnly) {
    struct Case {
        int width, total, start, end, left, right;  // band columns [left, right)
    } cases[] = {
        {600, 60, 5, 9, 50, 90},
        {1000, 7, 2, 3, 285, 427},  // (int)285.71 and a width of (int)(428.57 - 285.71)
    };
    // Each case resizes and resets the control, then checks the first and last column of the band
    // and the column on each side of it, at its top row and bottom row.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " px, " << c.start << ".." << c.end);
        Size(c.width, 100);
        wave_->Reset();
        wave_->SetTotalSeconds(c.total);
        wave_->SetMarkedSegment(c.start, c.end);
        QImage surface = wave_->SurfaceSnapshot();
        // The surface for a 100-row area is 98 rows high; row 97 is its bottom.
        ASSERT_EQ(surface.height(), 98);
        EXPECT_EQ(surface.pixelColor(c.left - 1, 0), QColor(Qt::black));
        EXPECT_EQ(surface.pixelColor(c.left, 0), CWaveformCtrl::MarkColour());
        EXPECT_EQ(surface.pixelColor(c.right - 1, 97), CWaveformCtrl::MarkColour());
        EXPECT_EQ(surface.pixelColor(c.right, 0), QColor(Qt::black));
    }
    // Start not before end, or no length yet: stored, nothing painted.
    wave_->Reset();
    wave_->SetTotalSeconds(60);
    wave_->SetMarkedSegment(9, 9);
    // A length of zero leaves no pixel for any second to map to.
    wave_->SetTotalSeconds(0);
    wave_->SetMarkedSegment(1, 5);
    EXPECT_EQ(wave_->MarkStartSeconds(), 1);
    EXPECT_EQ(wave_->MarkEndSeconds(), 5);
    QImage blank(wave_->SurfaceSnapshot().size(), QImage::Format_RGB32);
    blank.fill(Qt::black);
    // Neither mark painted anything, so the whole surface is still black.
    EXPECT_EQ(wave_->SurfaceSnapshot(), blank);
}

TEST_F(WaveformTest, PlayCursorMovesAndStripShowsPosition) {
    wave_->SetTotalSeconds(60);
    wave_->SetPlayPosition(30, 60);
    // Second 30 of 60 on 600 pixels is x 300.
    EXPECT_EQ(wave_->CursorX(), 300);
    EXPECT_TRUE(wave_->StripText().contains("Position: 00:00:30"));
    EXPECT_TRUE(wave_->StripText().contains("Total: 00:01:00"));
    QImage screen = Screen();
    EXPECT_EQ(screen.pixelColor(300, 50), CWaveformCtrl::CursorColour());

    // Back to the start: one cursor only, nothing left behind at the old place.
    wave_->SetPlayPosition(0, 60);
    screen = Screen();
    EXPECT_EQ(screen.pixelColor(0, 50), CWaveformCtrl::CursorColour());
    // Moving the cursor erases its previous column, so exactly one line shows.
    EXPECT_EQ(screen.pixelColor(300, 50), QColor(Qt::black));

    wave_->RedrawWaveform();  // stop: the cursor goes
    EXPECT_FALSE(wave_->CursorShown());

    // Position 5 with a length of 0 puts the cursor at x 0.
    wave_->SetPlayPosition(5, 0);  // no length: no division by zero
    EXPECT_EQ(wave_->CursorX(), 0);
}

TEST_F(WaveformTest, ResizeBlanksTheSurfaceAtTheNewSize) {
    wave_->SetTotalSeconds(2);
    auto tone = orvix::test::Tone(300, 8000, 20000);
    // Draws the first of two seconds, so the surface has green on it before the resize.
    wave_->DrawSamples(8000, tone.data(), 0, 2);
    Size(400, 80);
    QImage surface = wave_->SurfaceSnapshot();
    // Width 400 and a 78-row surface for an 80-row area; the drawing was thrown away.
    EXPECT_EQ(surface.size(), QSize(400, 78));
    QImage blank(surface.size(), QImage::Format_RGB32);
    blank.fill(Qt::black);
    EXPECT_EQ(surface, blank);
    EXPECT_EQ(wave_->WaveWidth(), 400);
    EXPECT_EQ(wave_->WaveHeight(), 80);
}

// The per-column runs paint what a one-pixel polyline through every sample paints.
TEST_F(WaveformTest, DrawnSecondsMatchAPolylineThroughEverySample) {
    // Three seconds of 200 columns each: a full-scale sweep, a short stretch of 505 samples, and
    // silence, which draws along the middle row.
    const int seconds = 3;
    std::vector<std::vector<int16_t>> audio = {
        orvix::test::Sweep(100, 3000, 8000, 25000),
        orvix::test::Tone(50, 505, 30000),  // a short IMA ADPCM last block: sparse samples
        std::vector<int16_t>(8000, 0),
    };
    wave_->SetTotalSeconds(seconds);
    QImage reference(wave_->SurfaceSnapshot().size(), QImage::Format_RGB32);
    reference.fill(Qt::black);
    QPainter painter(&reference);
    painter.setPen(QPen(CWaveformCtrl::WaveColour(), 0));
    for (int a = 0; a < seconds; ++a) {
        const auto& s = audio[static_cast<size_t>(a)];
        const int n = static_cast<int>(s.size());
        wave_->DrawSamples(n, s.data(), a, seconds);
        QPolygon line;
        // Second a starts at column 200 * a; the step spreads its n samples over 200 columns,
        // added as float as the control does it.
        float x = static_cast<float>(600.0 / seconds * a);
        const float step = static_cast<float>(600.0 / n / seconds);
        for (int i = 0; i < n; ++i) {
            if (i > 0) {
                x = x + step;
            }
            // Row 50 is the middle; the sample scaled by 100 / 65535 moves it up or down,
            // truncated toward zero. For example 30000 gives 3000000 / 65535 = 45, row 95.
            line << QPoint(static_cast<int>(x), 50 + (100 * s[static_cast<size_t>(i)]) / 65535);
        }
        painter.drawPolyline(line);
    }
    painter.end();
    QImage drawn = wave_->SurfaceSnapshot();
    const QRgb green = CWaveformCtrl::WaveColour().rgb();
    // The first and last rows of a column that have the waveform colour, or -1 for both if none.
    auto rows = [&](const QImage& image, int x) {
        int top = -1, bottom = -1;
        for (int y = 0; y < image.height(); ++y) {
            if (image.pixel(x, y) == green) {
                top = top < 0 ? y : top;
                bottom = y;
            }
        }
        return std::make_pair(top, bottom);
    };
    int mismatched = 0;
    for (int x = 0; x < 600; ++x) {
        auto [refTop, refBottom] = rows(reference, x);
        auto [top, bottom] = rows(drawn, x);
        // A column fails when only one image has green in it, or when its top or bottom row
        // differs by more than one pixel; after six failures the check stops.
        if ((refTop < 0) != (top < 0) || std::abs(refTop - top) > 1 ||
            std::abs(refBottom - bottom) > 1) {
            ++mismatched;
            ADD_FAILURE() << "column " << x << ": polyline rows " << refTop << ".." << refBottom
                          << ", drawn " << top << ".." << bottom;
            if (mismatched > 5) {
                break;
            }
        }
    }
}

TEST(TimeStripTextTest, ClockAndOverlongLabels) {
    EXPECT_EQ(ClockText(0), "00:00:00");
    // 3 hours, 25 minutes and 7 seconds; the hours are not limited to two digits, as 100 hours
    // shows.
    EXPECT_EQ(ClockText(3 * 3600 + 25 * 60 + 7), "03:25:07");
    EXPECT_EQ(ClockText(100 * 3600 + 59), "100:00:59");

    orvix::test::TempDir home;
    // Five labels of 200 characters each make the strip line too long for its limit.
    const std::string label(200, 'L');
    home.Write("Config/VeskLang.ini", "[English]\n0165=" + label + "\n0166=" + label + "\n0167=" +
                                          label + "\n0168=" + label + "\n0193=" + label + "\n");
    setenv("ORVIX_HOME", home.Path().c_str(), 1);
    const int saved = CurrentLanguage();
    SetCurrentLanguage(kEnglish);
    QString line = TimeStripText(1, 2, 1, 0, 9);
    // The language and home are restored before the checks, so a failed check leaves neither
    // behind.
    SetCurrentLanguage(saved);
    unsetenv("ORVIX_HOME");
    // The line is cut to exactly the limit, and it still begins with the first label, its time and
    // the spacing that follows it.
    EXPECT_EQ(line.size(), kTimeStripMaxChars);
    EXPECT_TRUE(line.startsWith(QString::fromStdString(label) + " 00:00:01      "));
}

}  // namespace
}  // namespace orvix::gui
