#pragma once
// Loading records on the calling thread, as the program's loader loads them. The tool never
// rebuilds a short call log: writing to the card is the repair command's business.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "cli/CommonArgs.h"
#include "core/store/DrivePaths.h"
#include "core/store/RecordLoader.h"
#include "core/store/RecordStore.h"

namespace orvix::cli {

RecordLoader::Options InlineLoaderOptions();

// A call log a load left out, and why ("cannot be read").
struct UnreadableLog {
    std::string path;
    std::string why;
};

// The card's records as the card loader reads them; false when CallLog.dat cannot be read whole,
// with the reason in `why` ("cannot be read"); without `why`, a call log too large to be one is
// reported on stderr. Throws std::bad_alloc when memory ran out, for the command runner to report.
bool LoadCardInline(RecordStore& store, const std::filesystem::path& callLog, char drive,
                    int devType, std::string* why = nullptr);

// The records of the card or the backup folder `source` names, into `store`, and how their stored
// paths resolve. The store is left as the program leaves it for record commands: the list read
// is the current one (ShowingBackup()), a card's folder bound to its drive letter. nullopt,
// reported, when the card's call log cannot be read. Backup month files that could not be read go
// to `unreadable` when it is given. Throws std::bad_alloc when memory ran out.
std::optional<PathResolver> LoadRecordSource(RecordStore& store, const RecordSourceArgs& source,
                                             std::vector<UnreadableLog>* unreadable = nullptr);

// store.cardRecords or store.backupRecords, as `source` chose.
const RecordList& SourceRecords(const RecordStore& store, const RecordSourceArgs& source);

}  // namespace orvix::cli
