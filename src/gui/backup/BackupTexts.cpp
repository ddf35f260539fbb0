/*
 * Turns a backup run's summary and its first unfinished records into the warning text that the
 * backup window shows. Each fact goes on its own line under a language heading. When there is
 * nothing to report, the result is an empty string.
 */
#include "gui/backup/BackupTexts.h"

#include <QStringList>

#include "gui/base/LangText.h"

namespace orvix::gui {

namespace {

constexpr int kTextFailed = 204;

// A recording that was copied but left on the card gets its own wording; any other record shows
// its outcome text.
QString RecordLine(const BackupRecordResult& r) {
    const QString path = QString::fromStdString(r.cardPath);
    if (r.cardFileKept) {
        return QStringLiteral("%1: copied, but it could not be removed from the card").arg(path);
    }
    return QStringLiteral("%1: %2").arg(path, QString::fromUtf8(BackupOutcomeText(r.outcome)));
}

}  // namespace

QString BackupProblemText(const BackupRunSummary& summary,
                          const std::vector<BackupRecordResult>& failures) {
    QStringList lines;
    switch (summary.end) {
        case BackupRunEnd::kNoBackupPath:
            lines << QStringLiteral("No backup folder is set; nothing was backed up.");
            break;
        case BackupRunEnd::kStoreUnavailable:
            lines << QStringLiteral(
                "The backup folder (or the card) cannot be used; nothing was backed up.");
            break;
        case BackupRunEnd::kCompleted:
        case BackupRunEnd::kStopped:
            break;
    }
    // Both failed records and records copied but not removed from the card count as not done.
    const size_t notDone = summary.failed + summary.notMoved;
    if (notDone > 0) {
        lines << QStringLiteral("%1 of %2 records were not backed up as asked:")
                     .arg(notDone)
                     .arg(summary.records);
        size_t named = 0;
        // failures holds only the first records that were not done, and the rest are counted. With
        // 8 not done and 5 named, the last line reads "… and 3 more."
        for (const BackupRecordResult& r : failures) {
            // A record deleted in the program is passed over on purpose: no failure.
            if (r.outcome != BackupOutcome::kDeletedRecord) {
                lines << RecordLine(r);
                ++named;
            }
        }
        if (notDone > named) {
            lines << QStringLiteral("… and %1 more.").arg(notDone - named);
        }
    }
    if (summary.flushFailed) {
        lines << QStringLiteral("The disk reported a failure while the backup was saved to it.");
    }
    if (summary.callLogChanged) {
        lines << QStringLiteral(
            "The card's call log has changed since its records were read; it was kept on the "
            "card.");
    }
    // No lines means the run did everything, and the caller then shows no message.
    if (lines.isEmpty()) {
        return {};
    }
    return Lang(kTextFailed) + QLatin1Char('\n') + lines.join(QLatin1Char('\n'));
}

}  // namespace orvix::gui
