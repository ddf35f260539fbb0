#pragma once
// The argument rules the sub-commands share: a card root and its drive letter, the device type, a
// backup folder, the choice between a card and a backup folder, and --json. Each Add* declares
// the options on a command and a check that turns what was given into the values below; a value
// that cannot be used stops the command before it runs.
#include <filesystem>
#include <optional>
#include <string>

#include "cli/CommandLine.h"

namespace orvix::cli {

// CARD_ROOT [--drive X]: a card's root folder and the letter its stored paths name.
struct CardRootArgs {
    std::string given;
    std::optional<std::string> driveGiven;
    // After the check:
    std::filesystem::path root;
    char drive = 'D';  // --drive X upper-cased, else the removable volume mounted at root, else D
};
void AddCardRoot(Command& command, CardRootArgs& card);

// --type N, 0 or 1.
struct DeviceTypeArgs {
    std::optional<std::string> given;
    int value = 0;  // after the check
};
// [--type N], else the type of the card (1 when it holds PhoneBook.dat). Add after the card root.
void AddCardDeviceType(Command& command, DeviceTypeArgs& type, const CardRootArgs& card);
// --type N, required: a backup folder keeps the records of each device type apart.
void AddDeviceType(Command& command, DeviceTypeArgs& type);

// A backup folder. `path` is absolute and ends in a separator, as the `BackupPath` setting holds
// it.
struct BackupFolderArgs {
    std::string given;
    std::string path;  // after the check
};
// BACKUP_PATH, an existing folder to read.
void AddBackupFolder(Command& command, BackupFolderArgs& folder);
// BACKUP_PATH a backup run writes to: not empty; the run makes the folder.
void AddBackupDestination(Command& command, BackupFolderArgs& folder);

// CARD_ROOT [--drive X] | --backups BACKUP_PATH, and --type N: read from the card unless given,
// required with --backups.
struct RecordSourceArgs {
    CardRootArgs card;
    BackupFolderArgs backups;
    DeviceTypeArgs type;
    bool fromBackups = false;  // after the check
};
void AddRecordSource(Command& command, RecordSourceArgs& source);

void AddJson(Command& command, bool& json);

// A positional argument, listed in help without a type.
CLI::Option* AddPositional(Command& command, const std::string& name, std::string& value,
                           const std::string& description);

bool IsFolder(const std::filesystem::path& path);
// Throws BadArguments unless `path` names a folder.
void CheckFolder(const std::string& path);

}  // namespace orvix::cli
