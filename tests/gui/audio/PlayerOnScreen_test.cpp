// The player as the user sees it: a GSM recording drawn with its marked segment, a selection
// and the play cursor, checked on the window's own picture. By hand:
//  - ORVIX_PLAYER_SHOW_SECONDS=N keeps the player on the screen for N seconds (for a
//    screenshot); ORVIX_PLAYER_SHOT=FILE also saves the window's own picture there.
//  - PlaysThroughTheSystemOutput needs ORVIX_PULSE_CAPTURE=FILE, where a recorder of the default
//    output's monitor (parec, raw 16-bit mono 8000 Hz) writes; tests/scripts/real_audio_playback.sh
//    sets up a private sound server for it. The captured sound must hold exactly the decoded
//    samples, without gaps.
#include <gtest/gtest.h>

#include <QMouseEvent>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "gui/audio/CPlayerPane.h"
#include "gui/audio/CWaveformCtrl.h"
#include "gui/audio/PlayerTestRig.h"
#include "gui/audio/QtAudioSink.h"
#include "support/audio/RecordingFiles.h"
#include "support/audio/TestEncoders.h"
#include "support/audio/TestSignals.h"

namespace orvix::gui {
namespace {

using test::PlayerRig;
using test::WaitUntil;

std::vector<int16_t> Voice(int samples) {
    // Syllable-like bursts: a swept tone under a slow envelope.
    auto sweep = orvix::test::Sweep(150, 1800, samples, 14000);
    for (size_t i = 0; i < sweep.size(); ++i) {
        const double t = static_cast<double>(i) / 8000.0;
        const double envelope = 0.5 + 0.5 * std::sin(t * 2.1) * std::sin(t * 7.3);
        sweep[i] = static_cast<int16_t>(sweep[i] * envelope);
    }
    return sweep;
}

void Drag(CWaveformCtrl* wave, int fromX, int toX) {
    auto send = [&](QEvent::Type type, int x, Qt::MouseButtons buttons) {
        QMouseEvent e(type, QPointF(x, 30), wave->mapToGlobal(QPointF(x, 30)),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                      Qt::NoModifier);
        QApplication::sendEvent(wave, &e);
    };
    send(QEvent::MouseButtonPress, fromX, Qt::LeftButton);
    send(QEvent::MouseMove, (fromX + toX) / 2, Qt::LeftButton);
    send(QEvent::MouseMove, toX, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, toX, Qt::NoButton);
}

TEST(PlayerOnScreen, GsmRecordingWithMarksSelectionAndCursor) {
    const char* seconds = std::getenv("ORVIX_PLAYER_SHOW_SECONDS");
    PlayerRig rig(true, 1020);
    rig.host->setWindowTitle(QStringLiteral("Orvix player"));
    rig.host->resize(1040, 420);
    const std::string marks =
        "Supplier call\r\n<bookmark><bstart>00:00:20</bstart><bend>00:00:35</bend><bookmark>";
    rig.AddRecording("call.xtr", orvix::test::MakeXtr(
                                     orvix::test::EncodeGsmFrames(Voice(8000 * 60)), 49, marks));
    rig.PlayRow(0);
    ASSERT_TRUE(rig.WaitPlaying());
    CWaveformCtrl* wave = rig.pane->Waveform();
    Drag(wave, wave->WaveWidth() * 42 / 60, wave->WaveWidth() * 51 / 60);
    for (int i = 0; i < 11; ++i) {
        rig.pane->PlayStep();
    }
    if (seconds != nullptr) {
        const auto until =
            std::chrono::steady_clock::now() + std::chrono::seconds(std::atoi(seconds));
        WaitUntil([&] { return std::chrono::steady_clock::now() > until; },
                  std::chrono::minutes(5));
    }
    if (const char* shot = std::getenv("ORVIX_PLAYER_SHOT")) {
        EXPECT_TRUE(rig.host->grab().save(QString::fromLocal8Bit(shot)));
    }

    // What the window shows: each band of the picture holds its own colour.
    ASSERT_FALSE(rig.pane->IsDecoding());
    const QImage picture = wave->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const int width = wave->WaveWidth();
    const int middle = wave->height() / 4;  // above the time strip
    auto columnsHolding = [&](int fromSecond, int toSecond, const QColor& colour) {
        int found = 0;
        for (int x = width * fromSecond / 60 + 2; x < width * toSecond / 60 - 2; ++x) {
            for (int y = 1; y < middle * 2; ++y) {
                if (picture.pixelColor(x, y) == colour) {
                    ++found;
                    break;
                }
            }
        }
        return found;
    };
    const QColor inverted(255 - CWaveformCtrl::WaveColour().red(),
                          255 - CWaveformCtrl::WaveColour().green(),
                          255 - CWaveformCtrl::WaveColour().blue());
    EXPECT_GT(columnsHolding(0, 19, CWaveformCtrl::WaveColour()), (width * 19 / 60 - 4) * 9 / 10)
        << "the voice is drawn";
    EXPECT_GT(columnsHolding(21, 34, CWaveformCtrl::MarkColour()), (width * 13 / 60 - 4) * 9 / 10)
        << "the marked segment is shaded";
    EXPECT_GT(columnsHolding(43, 50, inverted), (width * 7 / 60 - 4) * 9 / 10)
        << "the selection is inverted";
    EXPECT_EQ(columnsHolding(0, 19, inverted), 0) << "nothing outside the selection is inverted";
    EXPECT_GT(columnsHolding(0, 60, CWaveformCtrl::CursorColour()), 0) << "the cursor is drawn";
}

TEST(PlayerOnScreen, PlaysThroughTheSystemOutput) {
    const char* capture = std::getenv("ORVIX_PULSE_CAPTURE");
    if (capture == nullptr) {
        GTEST_SKIP() << "set ORVIX_PULSE_CAPTURE with a sound server running";
    }
    PlayerRig rig;
    // The pane keeps the engine it was made with: both are made again, on the system output.
    delete rig.pane;
    rig.engine = std::make_unique<CWaveOutPlayer>([] { return std::make_unique<QtAudioSink>(); });
    rig.engine->Open(WAVEOUT_IMA_ADPCM);
    rig.pane = new CPlayerPane(*rig.engine, rig.host.get());
    rig.pane->SetWarningHandler([&](const QString&, const QString&) { ++rig.warnings; });
    rig.pane->setGeometry(0, 220, 604, 180);
    rig.pane->show();
    auto path = rig.AddRecording(
        "real.xtr", orvix::test::MakeXtr(orvix::test::EncodeGsmFrames(Voice(8000 * 4)), 49));
    const auto reference = test::ReferenceDecode(path);
    rig.PlayRow(0);
    ASSERT_TRUE(rig.WaitPlaying());
    ASSERT_TRUE(rig.pane->HasDevice()) << "no output device";
    ASSERT_TRUE(rig.WaitStopped());  // timer 10 at its real period
    WaitUntil([] { return false; }, std::chrono::milliseconds(1500));  // the last block plays out

    std::ifstream in(capture, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<int16_t> heard(bytes.size() / 2);
    for (size_t i = 0; i < heard.size(); ++i) {
        heard[i] = static_cast<int16_t>(static_cast<uint8_t>(bytes[2 * i]) |
                                        static_cast<uint8_t>(bytes[2 * i + 1]) << 8);
    }
    auto firstSound = [](const std::vector<int16_t>& s) {
        return std::find_if(s.begin(), s.end(), [](int16_t v) { return v != 0; }) - s.begin();
    };
    const auto heardStart = firstSound(heard);
    const auto refStart = firstSound(reference);
    ASSERT_LT(heardStart, static_cast<std::ptrdiff_t>(heard.size())) << "silence captured";
    const size_t n = reference.size() - static_cast<size_t>(refStart);
    ASSERT_GE(heard.size() - static_cast<size_t>(heardStart), n) << "sound cut short";
    size_t differing = 0;
    for (size_t i = 0; i < n; ++i) {
        differing += heard[static_cast<size_t>(heardStart) + i] !=
                     reference[static_cast<size_t>(refStart) + i];
    }
    EXPECT_EQ(differing, 0u) << "of " << n << " samples";
}

}  // namespace
}  // namespace orvix::gui
