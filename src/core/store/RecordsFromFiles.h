#pragma once
// Records built from recording file names: a card record appended to the card's CallLog.dat when
// its call log is rebuilt, and an imported CallRecord for a loose recording. Any thread; the
// caller makes sure nobody else uses `importedRecords`, and holds the card lock while appending.
//
// A rebuilt record keeps the recording's card path whole or not at all: device type 0 has 45
// path bytes (a path of exactly 45 fills the field without terminator, as the recorder's own
// records may), device type 1 has 64. A file whose path does not fit is not rebuilt, since a cut
// path would name no recording.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "core/platform/VolumeTable.h"
#include "core/store/CardLogAppender.h"
#include "core/store/RecordStore.h"

namespace orvix {

// The card record (128 or 256 bytes) for the recording `fileName` (UTF-8) in its month folder,
// with both durations set to `seconds`; nothing when the name breaks a rule or the path does not
// fit.
std::optional<std::vector<uint8_t>> BuildCardRecordFromFile(std::string_view fileName, int devType,
                                                            uint32_t seconds);

// Rebuilds one record from the recording `fileName` in its month folder of the card rooted at
// `cardRoot` and appends it to `log` (CardLogAppender.h), unless the log names that path already.
// A recording that is a symbolic link, a FIFO or reached through a link is no recording of the
// card; a missing one gives a record without length. 1 appended.
int AppendRecordFromFileTo(CardLogAppender& log, const std::filesystem::path& cardRoot,
                           std::string_view fileName, int devType);

// The same as one step: opens the card's CallLog.dat (created if missing), appends and flushes.
// The caller holds the card lock. 1 appended and flushed.
int AppendRecordFromFileAt(const std::filesystem::path& cardRoot, std::string_view fileName,
                           int devType);
// The same for the card in `drive`.
int AppendRecordFromFile(char drive, std::string_view fileName, int devType,
                         const VolumeTable& volumes = SystemVolumes());

// The imported record for the recording at `path` (UTF-8; its name follows the last separator),
// with its name matched against `contacts`; nothing when the name breaks a rule.
std::unique_ptr<CallRecord> BuildRecordFromRecordingFile(std::string_view path,
                                                         const ContactList& contacts);
// Builds it and appends it to the store's `importedRecords`. 1 added.
int RecordFromRecordingFile(RecordStore& store, std::string_view path);

}  // namespace orvix
