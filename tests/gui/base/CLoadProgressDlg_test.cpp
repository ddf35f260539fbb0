/*
 * Checks that the load progress dialog shortens a long status line so it fits its label, keeping
 * the start of the path and the file name with its count. Text keeps the full string. A wider
 * dialog shows more of the line, and a short line is shown whole.
 */
#include "gui/base/CLoadProgressDlg.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLayout>

namespace orvix::gui {
namespace {

TEST(LoadProgressDlgTest, ALongLineKeepsItsStartAndItsFileName) {
    CLoadProgressDlg dialog;
    dialog.Start(QStringLiteral("Loading"), 300);
    const QString path = QStringLiteral("/media/card/RECORD/") + QString(60, QLatin1Char('d')) +
                         QStringLiteral("/20110810093015-I-13800138000.wav 12/300");
    dialog.SetProgress(12, path);
    const QString shown = dialog.ShownText();
    EXPECT_EQ(dialog.Text(), path);
    EXPECT_LT(shown.size(), path.size());
    EXPECT_TRUE(shown.startsWith(QStringLiteral("/media/card/"))) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(QStringLiteral("13800138000.wav 12/300"))) << shown.toStdString();
    // The status label is found by its object name "1002".
    const auto* label = dialog.findChild<QLabel*>(QStringLiteral("1002"));
    ASSERT_NE(label, nullptr);
    // The shortened text must fit within the label's content width as measured in the label's own
    // font.
    EXPECT_LE(label->fontMetrics().horizontalAdvance(shown), label->contentsRect().width());

    // Wider, the line shows more of itself; a short line is shown whole.
    dialog.setFixedWidth(dialog.width() + 200);
    // The layout is activated so the label takes its new width before ShownText is read again.
    dialog.layout()->activate();
    EXPECT_GT(dialog.ShownText().size(), shown.size());
    // A line that fits is shown unchanged, and Position follows the latest SetProgress.
    dialog.SetProgress(13, QStringLiteral("13/300"));
    EXPECT_EQ(dialog.ShownText(), QStringLiteral("13/300"));
    EXPECT_EQ(dialog.Position(), 13);
}

}  // namespace
}  // namespace orvix::gui
