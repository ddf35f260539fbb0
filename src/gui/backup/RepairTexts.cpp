#include "gui/backup/RepairTexts.h"

#include "gui/base/LangText.h"

namespace orvix::gui {

namespace {

constexpr int kTextRepairFinished = 221;
constexpr int kTextRepairing = 222;
constexpr int kTextFailed = 204;

QString FailureDetail(const RepairSummary& summary) {
    if (!summary.cardFound) {
        return QStringLiteral("the card's folder cannot be found; nothing was changed");
    }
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
    return QStringLiteral("a folder could not be listed, %1 added").arg(summary.added);
}

}  // namespace

QString RepairRunningText(int added) {
    return QStringLiteral("%1  %2").arg(Lang(kTextRepairing)).arg(added);
}

QString RepairFinalText(const RepairSummary& summary) {
    if (summary.Done()) {
        return QStringLiteral("%1 - %2").arg(Lang(kTextRepairFinished)).arg(summary.added);
    }
    return QStringLiteral("%1: %2").arg(Lang(kTextFailed), FailureDetail(summary));
}

}  // namespace orvix::gui
