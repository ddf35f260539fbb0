#pragma once
// What the backup window tells the user once a run has ended without doing everything: which
// records did not reach the store and why, recordings left on the card, a store that could not be
// flushed, a call log that was kept. A run that did everything has nothing to say.
#include <QString>
#include <vector>

#include "core/backup/BackupRecordResult.h"
#include "core/backup/BackupRun.h"

namespace orvix::gui {

// At most this many records are named; the rest are counted.
inline constexpr size_t kNamedFailures = 5;

// Empty when the run did everything it was asked. `failures` are the first records that were not
// done (at most kNamedFailures of them).
QString BackupProblemText(const BackupRunSummary& summary,
                          const std::vector<BackupRecordResult>& failures);

}  // namespace orvix::gui
