/*
 * Builds the repair window's status strings. The running line shows the added count. The final
 * line either reports success with the count, or names the first failure found and then lists up
 * to five folders that could not be listed.
 */
#include "gui/backup/RepairTexts.h"

#include <system_error>

#include "gui/base/LangText.h"

namespace orvix::gui {

namespace {

constexpr int kTextRepairFinished = 221;
constexpr int kTextRepairing = 222;
constexpr int kTextRepairFailed = 204;
constexpr int kTextNotScanned = 296;
constexpr size_t kFoldersNamed = 5;  // the rest are counted, so the window stays readable

QString FailureDetail(const RepairSummary& summary) {
    // Checks run in order, so a summary with several failures names only the first: missing card,
    // a refusal, the backup copy, the write, and otherwise an unlisted folder.
    if (!summary.cardFound) {
        return QStringLiteral("the card's folder cannot be found; nothing was changed");
    }
    // This refusal's text stands alone, without the file name in front of it.
    if (summary.refusal == RepairRefusal::kNoLock) {
        return QString::fromUtf8(RepairRefusalText(summary.refusal)) +
               QStringLiteral("; nothing was changed");
    }
    if (summary.refusal != RepairRefusal::kNone) {
        return QStringLiteral("CallLog.dat ") +
               QString::fromUtf8(RepairRefusalText(summary.refusal)) +
               QStringLiteral("; nothing was changed");
    }
    if (summary.copyFailed) {
        return QStringLiteral("the copy CallLog_BK.dat could not be written; nothing was changed");
    }
    if (summary.writeFailed) {
        return QStringLiteral("not every record could be written to the card, %1 added")
            .arg(summary.added);
    }
    // This is the fallback when no earlier flag is set.
    return QStringLiteral("a folder could not be listed, %1 added").arg(summary.added);
}

// Each folder the scan could not list, with the reason.
QString UnscannedList(const RepairSummary& summary) {
    QString text = Lang(kTextNotScanned);
    // With 7 unlisted folders, five lines name a folder and its error text, and a last line reads
    // "+2".
    for (size_t i = 0; i < summary.unscanned.size() && i < kFoldersNamed; ++i) {
        const UnlistedFolder& folder = summary.unscanned[i];
        text += QStringLiteral("\n%1 (%2)")
                    .arg(QString::fromStdString(folder.path),
                         QString::fromStdString(std::generic_category().message(folder.error)));
    }
    if (summary.unscanned.size() > kFoldersNamed) {
        text += QStringLiteral("\n+%1").arg(summary.unscanned.size() - kFoldersNamed);
    }
    return text;
}

}  // namespace

QString RepairRunningText(int added) {
    return QStringLiteral("%1  %2").arg(Lang(kTextRepairing)).arg(added);
}

QString RepairFinalText(const RepairSummary& summary) {
    if (summary.Done()) {
        return QStringLiteral("%1 - %2").arg(Lang(kTextRepairFinished)).arg(summary.added);
    }
    QString text = QStringLiteral("%1: %2").arg(Lang(kTextRepairFailed), FailureDetail(summary));
    if (!summary.unscanned.empty()) {
        text += QLatin1Char('\n') + UnscannedList(summary);
    }
    return text;
}

}  // namespace orvix::gui
