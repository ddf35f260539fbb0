/*
 * Checks that the problem text of a completed backup run counts only the real failures and names
 * only their recordings, passing over records deleted in the program.
 */
#include "gui/backup/BackupTexts.h"

#include <gtest/gtest.h>

#include "gui/support/GuiFixture.h"

namespace orvix::gui::test {
namespace {

// Builds a result with the given outcome and card path, with its other fields at their defaults.
BackupRecordResult Result(BackupOutcome outcome, const char* cardPath) {
    BackupRecordResult r;
    r.outcome = outcome;
    r.cardPath = cardPath;
    return r;
}

// Records deleted in the program are passed over, not failed: only the real failure is named.
TEST(BackupTextsTest, RecordsDeletedInTheProgramAreNotNamedAmongTheFailures) {
    BackupRunSummary summary;
    summary.end = BackupRunEnd::kCompleted;
    summary.records = 3;
    summary.failed = 1;
    const std::vector<BackupRecordResult> failures = {
        Result(BackupOutcome::kDeletedRecord, "E:\\201108\\20110810093015-I-111.wav"),
        Result(BackupOutcome::kRecordingGone, "E:\\201108\\20110810093016-I-222.wav"),
    };
    const QString text = BackupProblemText(summary, failures);
    EXPECT_TRUE(text.contains(QStringLiteral("1 of 3 records")));
    EXPECT_TRUE(text.contains(QStringLiteral("-222.wav")));
    EXPECT_FALSE(text.contains(QStringLiteral("-111.wav"))) << text.toStdString();
    // With only one failure named, the text contains no "more".
    EXPECT_FALSE(text.contains(QStringLiteral("more"))) << text.toStdString();
}

}  // namespace
}  // namespace orvix::gui::test
