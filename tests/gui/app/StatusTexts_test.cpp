// The status bar's figures as they are seen: laid out in the language's direction, each figure
// reads left to right, keeps to its unit (on the side the language reads it) and, in Arabic, is
// set apart from it rather than run into it.
#include "gui/app/StatusTexts.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTextLayout>
#include <algorithm>
#include <climits>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/settings/Settings.h"
#include "core/store/RecordCategory.h"
#include "gui/base/LangText.h"
#include "support/TempDir.h"

namespace orvix::gui {
namespace {

std::string ShippedLanguageFile() {
    std::ifstream in(ORVIX_SOURCE_DIR "/Config/VeskLang.ini", std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The character seen at each pixel column of a laid-out line.
std::vector<int> CharactersSeen(const QTextLine& line) {
    std::vector<int> seen;
    for (int x = 0; x <= static_cast<int>(line.naturalTextWidth()); ++x) {
        seen.push_back(line.xToCursor(x, QTextLine::CursorOnCharacter));
    }
    return seen;
}

// Left and right edge of where the characters [first, first + count) are seen.
std::pair<int, int> Span(const std::vector<int>& seen, qsizetype first, qsizetype count) {
    int left = INT_MAX;
    int right = INT_MIN;
    for (int x = 0; x < static_cast<int>(seen.size()); ++x) {
        if (seen[x] >= first && seen[x] < first + count) {
            left = std::min(left, x);
            right = std::max(right, x + 1);
        }
    }
    return {left, right};
}

TEST(StatusTextsTest, FiguresKeepToTheirUnitsInTheLanguagesDirection) {
    test::TempDir home;
    home.Write("Config/VeskLang.ini", ShippedLanguageFile());
    setenv("ORVIX_HOME", home.Path().c_str(), 1);
    const int saved = CurrentLanguage();

    // 3584 MB free: 3.50 GB and 256.00 hours on device type 0.
    constexpr uint64_t kFree = 3584ull << 20;
    struct Case {
        int language;
        int textKind;  // 0: free space, 1: category count
        const char* figure;
        int unitText;  // language text of the unit, 0 for "GB", -1 for the category's label
        bool unitOnTheRight;
        bool apart;  // a visible gap between figure and unit
    } cases[] = {
        {kEnglish, 0, "3.50", 0, true, false},    {kEnglish, 0, "256.00", 148, true, false},
        {kEnglish, 1, "123", -1, false, true},    {kArabic, 0, "3.50", 0, true, true},
        {kArabic, 0, "256.00", 148, false, true}, {kArabic, 1, "123", -1, true, true},
    };
    for (const Case& c : cases) {
        SetCurrentLanguage(c.language);
        const QString text =
            c.textKind == 0 ? DiskStatusText(false, kFree, 0) : CategoryStatusText(2, 123, 0);
        SCOPED_TRACE(text.toStdString());
        const QString figure = QString::fromLatin1(c.figure);
        const QString unit = c.unitText > 0    ? Lang(c.unitText)
                             : c.unitText == 0 ? QStringLiteral("GB")
                                               : Lang(CategoryLabelTextId(2));
        const qsizetype at = text.indexOf(figure);
        const qsizetype unitAt = text.indexOf(unit, c.textKind == 0 ? at : 0);
        ASSERT_GE(at, 0);
        ASSERT_GE(unitAt, 0);

        QTextLayout layout(text, QApplication::font());
        QTextOption option;
        option.setTextDirection(c.language == kArabic ? Qt::RightToLeft : Qt::LeftToRight);
        layout.setTextOption(option);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        line.setLineWidth(5000);
        layout.endLayout();
        const std::vector<int> seen = CharactersSeen(line);

        // The digits in their own order, left to right.
        const int n = static_cast<int>(figure.size());
        EXPECT_LT(Span(seen, at, 1).first, Span(seen, at + n - 1, 1).first);
        const auto [figureLeft, figureRight] = Span(seen, at, n);
        const auto [unitLeft, unitRight] = Span(seen, unitAt, unit.size());
        const int gap = c.unitOnTheRight ? unitLeft - figureRight : figureLeft - unitRight;
        EXPECT_GE(gap, 0) << "unit on the " << (c.unitOnTheRight ? "right" : "left");
        if (c.apart) {
            EXPECT_GE(gap, 2);
        }
        // Nothing else is seen between the figure and its unit.
        const int low = c.unitOnTheRight ? figureRight : unitRight;
        const int high = c.unitOnTheRight ? unitLeft : figureLeft;
        for (int i = 0; i < text.size(); ++i) {
            const bool own = (i >= at && i < at + n) || (i >= unitAt && i < unitAt + unit.size());
            if (own || !text[i].isLetterOrNumber()) {
                continue;
            }
            const auto [left, right] = Span(seen, i, 1);
            EXPECT_FALSE(left >= low && right <= high)
                << "character " << i << " between figure and unit";
        }
    }
    SetCurrentLanguage(saved);
    unsetenv("ORVIX_HOME");
}

}  // namespace
}  // namespace orvix::gui
