// The player pane at the widths the main window gives it, in the shipped languages: every button
// shows its whole text (or, when the pane is too narrow, cuts it with "…" and offers the whole text
// as tooltip), the speed box keeps its place beside them, every time-strip item lies whole inside
// the strip, and a right-to-left language mirrors the button row as it mirrors the rest of the
// window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "core/audio/CWaveOutPlayer.h"
#include "core/settings/Settings.h"
#include "gui/audio/CPlayerPane.h"
#include "gui/audio/CWaveformCtrl.h"
#include "gui/audio/ElidingButton.h"
#include "gui/base/LangText.h"
#include "gui/views/IPlayerPane.h"
#include "support/TempDir.h"

namespace orvix::gui {
namespace {

// The record lists and the player sit right of the 260-pixel category tree.
constexpr int kTreeWidth = 260;
constexpr int kPauseText = 191;

// Buttons in their reading order.
constexpr int kRow[] = {CPlayerPane::IDC_PREVIOUS,       CPlayerPane::IDC_PLAY,
                        CPlayerPane::IDC_PLAY_SELECTION, CPlayerPane::IDC_PLAY_MARKED,
                        CPlayerPane::IDC_STOP,           CPlayerPane::IDC_NEXT};

std::string ShippedFile(const char* path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

class PlayerLayoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        home_.Write("Config/VeskLang.ini", ShippedFile(ORVIX_SOURCE_DIR "/Config/VeskLang.ini"));
        setenv("ORVIX_HOME", home_.Path().c_str(), 1);
        savedLanguage_ = CurrentLanguage();
        // The program's skin: its paddings and minimum widths decide what room a text has.
        qApp->setStyleSheet(
            QString::fromStdString(ShippedFile(ORVIX_SOURCE_DIR "/Skin/Office2007.qss")));
    }
    void TearDown() override {
        pane_.reset();
        qApp->setStyleSheet(QString());
        SetCurrentLanguage(savedLanguage_);
        ApplyLanguageLook();
        unsetenv("ORVIX_HOME");
    }
    void UseLanguage(int language) {
        SetCurrentLanguage(language);
        ApplyLanguageLook();
    }
    // A shown pane as a window `windowWidth` pixels wide lays it out.
    CPlayerPane& Pane(int windowWidth) {
        pane_ = std::make_unique<CPlayerPane>(engine_);
        pane_->resize(windowWidth - kTreeWidth, kPlayerPaneHeight);
        pane_->show();
        QApplication::processEvents();
        return *pane_;
    }
    ElidingButton* Button(int id) const { return static_cast<ElidingButton*>(pane_->Button(id)); }

    test::TempDir home_;
    int savedLanguage_ = kEnglish;
    CWaveOutPlayer engine_{[] { return std::unique_ptr<AudioSink>(); }};
    std::unique_ptr<CPlayerPane> pane_;
};

TEST_F(PlayerLayoutTest, ButtonsAndTimeStripStayWholeAtWindowWidths) {
    struct Case {
        int language;
        int windowWidth;
        bool oneStripRow;  // wide enough for the strip's single line
    } cases[] = {
        {kEnglish, 800, false},     {kEnglish, 900, false},     {kEnglish, 1100, true},
        {kEnglish, 1400, true},     {kArabic, 800, false},      {kArabic, 900, false},
        {kArabic, 1100, true},      {kArabic, 1400, true},      {kSimplified, 800, false},
        {kTraditional, 800, false}, {kTraditional, 1400, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "language " << c.language << ", " << c.windowWidth << " px");
        UseLanguage(c.language);
        CPlayerPane& pane = Pane(c.windowWidth);
        const QRect paneRect = pane.rect();
        for (size_t i = 1; i < std::size(kRow); ++i) {
            EXPECT_FALSE(Button(kRow[i])->geometry().intersects(Button(kRow[i - 1])->geometry()))
                << "button " << i << " overlaps the one before";
        }
        for (int id : kRow) {
            ElidingButton* button = Button(id);
            SCOPED_TRACE(button->text().toStdString());
            EXPECT_TRUE(paneRect.contains(button->geometry())) << "inside the pane";
            const QFontMetrics metrics = button->fontMetrics();
            EXPECT_LE(metrics.horizontalAdvance(button->text()), button->TextRoom());
            EXPECT_EQ(button->ShownText(), button->text());
            EXPECT_TRUE(button->toolTip().isEmpty());
            if (id == CPlayerPane::IDC_PLAY || id == CPlayerPane::IDC_PLAY_SELECTION ||
                id == CPlayerPane::IDC_PLAY_MARKED) {
                // Such a button says "Pause" while its mode plays, in the same place.
                EXPECT_LE(metrics.horizontalAdvance(Lang(kPauseText)), button->TextRoom());
            }
        }
        // The speed box keeps its place after Next, its speed whole, at any width a window has.
        const QComboBox* speed = pane.SpeedBox();
        EXPECT_TRUE(speed->isVisibleTo(&pane)) << "the speed box is shown";
        EXPECT_TRUE(paneRect.contains(speed->geometry()));
        EXPECT_FALSE(speed->geometry().intersects(Button(kRow[std::size(kRow) - 1])->geometry()));
        EXPECT_LE(speed->fontMetrics().horizontalAdvance(speed->currentText()) + 24,
                  speed->width());

        CWaveformCtrl* wave = pane.Waveform();
        const QFontMetrics stripMetrics(wave->StripFont());
        const std::vector<QRect> rects = wave->StripItemRects();
        ASSERT_EQ(rects.size(), 5u);
        for (size_t i = 0; i < rects.size(); ++i) {
            const QString& item = wave->StripItems()[static_cast<int>(i)];
            SCOPED_TRACE(item.toStdString());
            EXPECT_LE(stripMetrics.horizontalAdvance(item), rects[i].width());
            EXPECT_TRUE(
                QRect(0, wave->WaveHeight(), wave->width(), wave->StripHeight()).contains(rects[i]))
                << "inside the strip";
            for (size_t j = i + 1; j < rects.size(); ++j) {
                EXPECT_FALSE(rects[i].intersects(rects[j])) << "overlaps item " << j;
            }
        }
        EXPECT_EQ(wave->StripHeight() == CWaveformCtrl::kStripHeight, c.oneStripRow);
        EXPECT_GE(wave->WaveHeight(), 90) << "the waveform keeps most of the pane";
    }
}

TEST_F(PlayerLayoutTest, TooNarrowAPaneCutsButtonTextsAndShowsThemWholeAsTooltips) {
    UseLanguage(kEnglish);
    CPlayerPane& pane = Pane(kTreeWidth + 360);  // narrower than any window makes it
    int cut = 0;
    for (int id : kRow) {
        ElidingButton* button = Button(id);
        SCOPED_TRACE(button->text().toStdString());
        EXPECT_LE(button->fontMetrics().horizontalAdvance(button->ShownText()), button->TextRoom());
        if (button->ShownText() != button->text()) {
            ++cut;
            EXPECT_TRUE(button->ShownText().endsWith(QChar(0x2026)));
            EXPECT_EQ(button->toolTip(), button->text());
        }
    }
    EXPECT_GT(cut, 0);
    // Wide again: whole texts, no tooltips left behind.
    pane.resize(900, kPlayerPaneHeight);
    QApplication::processEvents();
    for (int id : kRow) {
        EXPECT_EQ(Button(id)->ShownText(), Button(id)->text());
        EXPECT_TRUE(Button(id)->toolTip().isEmpty());
    }
}

TEST_F(PlayerLayoutTest, ButtonRowAndTimeStripReadFromTheRightInArabic) {
    UseLanguage(kEnglish);
    CPlayerPane& pane = Pane(1000);
    auto leftToRight = [&] {
        for (size_t i = 1; i < std::size(kRow); ++i) {
            if (Button(kRow[i])->x() <= Button(kRow[i - 1])->x()) {
                return false;
            }
        }
        return true;
    };
    auto rightToLeft = [&] {
        for (size_t i = 1; i < std::size(kRow); ++i) {
            if (Button(kRow[i])->x() >= Button(kRow[i - 1])->x()) {
                return false;
            }
        }
        return true;
    };
    EXPECT_TRUE(leftToRight());
    EXPECT_EQ(Button(CPlayerPane::IDC_PREVIOUS)->x(), 2);

    // Switched while shown, as the language menu does.
    UseLanguage(kArabic);
    pane.ApplyLanguage();
    QApplication::processEvents();
    EXPECT_TRUE(rightToLeft());
    const QRect first = Button(CPlayerPane::IDC_PREVIOUS)->geometry();
    EXPECT_EQ(first.right(), pane.width() - 3) << "mirrors the left margin";
    const std::vector<QRect> strip = pane.Waveform()->StripItemRects();
    ASSERT_EQ(strip.size(), 5u);
    EXPECT_GT(strip[0].x(), strip[1].x()) << "the first item on the right";

    UseLanguage(kEnglish);
    pane.ApplyLanguage();
    QApplication::processEvents();
    EXPECT_TRUE(leftToRight());
}

}  // namespace
}  // namespace orvix::gui
