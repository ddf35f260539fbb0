#pragma once
// Argument rules the card and backup sub-commands share: the positional count, --drive, --type,
// and the backup folder as the `BackupPath` setting holds it.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <set>
#include <string>

#include "cli/CliArgs.h"
#include "cli/CliCommands.h"
#include "core/store/RecordLoader.h"
#include "core/store/RecordStore.h"

namespace orvix::cli {

// Parses `args`; on an error or a wrong count of positional arguments prints why (with `usage`)
// and returns nullopt.
std::optional<ParsedArgs> ParseCommand(const Args& args, const std::set<std::string>& values,
                                       const std::set<std::string>& flags, size_t positional,
                                       const char* usage);

// The letter of the removable volume mounted exactly at `root`, else D.
char DefaultDrive(const std::filesystem::path& root);
// --drive X (upper-cased), else DefaultDrive(root); nullopt (reported) for a bad value.
std::optional<char> DriveOption(const ParsedArgs& parsed, const std::filesystem::path& root);
// "0" or "1"; nullopt (reported) for anything else.
std::optional<int> DeviceTypeValue(const std::string& value);
// --type N, else the type of the card at `root` (1 when it holds PhoneBook.dat).
std::optional<int> TypeOption(const ParsedArgs& parsed, const std::filesystem::path& root);

// The loader run on the calling thread. The tool never rebuilds a short call log: writing to
// the card is the repair command's business.
RecordLoader::Options InlineLoaderOptions();
// The card's records as the card loader reads them; false when CallLog.dat cannot be read.
bool LoadCardInline(RecordStore& store, const std::filesystem::path& callLog, char drive,
                    int devType);

bool IsFolder(const std::filesystem::path& path);
// Absolute and ending in a separator, as the `BackupPath` setting holds it.
std::string AsBackupPath(const std::string& folder);

}  // namespace orvix::cli
