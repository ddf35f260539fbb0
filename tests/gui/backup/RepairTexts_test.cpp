/*
 * Tests the helpers that scale a repair's file count to the progress bar and build its status
 * texts. ProgressMaximum caps the bar's range at 65535, and ProgressPosition scales the position
 * into that range, never past its end. RepairFinalText reads as finished only for a summary with
 * nothing failed. Any other summary starts with the failed text and names each unlisted folder
 * with its error message.
 */
#include "gui/backup/RepairTexts.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <system_error>

#include "gui/base/ProgressScale.h"
#include "gui/base/TextIds.h"
#include "gui/support/GuiFixture.h"

namespace orvix::gui::test {
namespace {

TEST(RepairProgressTest, LargeCardsAreScaledToTheBar) {
    struct Case {
        size_t files;
        size_t position;
        int maximum;
        int value;
    };
    // For 131070 files at position 65535 the expected value is 65535 × 65535 / 131070 = 32767.5,
    // truncated to 32767. Five billion files must not overflow while scaling.
    const Case cases[] = {
        {0, 0, 0, 0},
        {10, 3, 10, 3},
        {65535, 65535, 65535, 65535},
        {131070, 65535, 65535, 32767},
        {131070, 131070, 65535, 65535},
        {5'000'000'000ULL, 5'000'000'000ULL, 65535, 65535},  // no overflow on the way
        {10, 12, 10, 10},                                    // never past the end
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.files << " files, at " << c.position);
        EXPECT_EQ(ProgressMaximum(c.files), c.maximum);
        EXPECT_EQ(ProgressPosition(c.position, c.files), c.value);
    }
}

class RepairTextTest : public GuiFixture {};

TEST_F(RepairTextTest, OnlyACompleteRepairReadsAsFinished) {
    RepairSummary done;
    done.cardFound = true;
    done.added = 5;
    EXPECT_EQ(RepairFinalText(done),
              QStringLiteral("%1 - 5").arg(Lang(text::kRepairFinishedRecordsAdded)));
    // The running text has two spaces before the count, while the finished text uses " - ".
    EXPECT_EQ(RepairRunningText(2),
              QStringLiteral("%1  2").arg(Lang(text::kRepairingRecordsAdded)));

    // missing is default-constructed and never marked found; each other failure case is a copy of
    // done with one thing changed.
    RepairSummary missing;
    RepairSummary writeFailed = done;
    writeFailed.writeFailed = true;
    RepairSummary copyFailed = done;
    copyFailed.copyFailed = true;
    RepairSummary partScan = done;
    partScan.scanComplete = false;
    for (const RepairSummary& failed : {missing, writeFailed, copyFailed, partScan}) {
        const QString text = RepairFinalText(failed);
        EXPECT_FALSE(text.contains(Lang(text::kRepairFinishedRecordsAdded))) << text.toStdString();
        EXPECT_TRUE(text.startsWith(Lang(text::kFailed))) << text.toStdString();
    }
}

TEST_F(RepairTextTest, NamesEachFolderTheScanCouldNotList) {
    RepairSummary partScan;
    partScan.cardFound = true;
    partScan.scanComplete = false;
    partScan.added = 2;
    // Each unlisted folder is paired with the errno that stopped it.
    partScan.unscanned = {{"/media/card/201108/deep", EMFILE}, {"/media/card/misc", EACCES}};
    const QString text = RepairFinalText(partScan);
    EXPECT_TRUE(text.startsWith(Lang(text::kFailed))) << text.toStdString();
    EXPECT_TRUE(text.contains(Lang(text::kFoldersNotScanned))) << text.toStdString();
    // Each folder is followed by its error text from std::generic_category, in parentheses.
    EXPECT_TRUE(
        text.contains(QStringLiteral("/media/card/201108/deep (%1)")
                          .arg(QString::fromStdString(std::generic_category().message(EMFILE)))))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("/media/card/misc"))) << text.toStdString();
}

}  // namespace
}  // namespace orvix::gui::test
