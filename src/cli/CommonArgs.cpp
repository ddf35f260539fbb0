/*
 * Declares the options that several sub-commands share and queues the checks that turn the given
 * strings into values the commands can use. Each public Add* binds its options to fields of an
 * args struct and pushes a lambda that captures that struct by reference, so the struct must
 * outlive the command. Checks run in push order, which is why AddCardDeviceType must be added
 * after AddCardRoot: it reads `card.root`, which CheckCard sets. AddRecordSource ties CARD_ROOT,
 * --backups and --type together with CLI11 excludes/needs, and its check decides which source is
 * used.
 */
#include "cli/CommonArgs.h"

#include <cctype>

#include "core/platform/VolumeTable.h"
#include "core/store/CardDetection.h"

namespace orvix::cli {

namespace {

namespace fs = std::filesystem;

// The letter of the removable volume mounted exactly at `root`, else D.
char DefaultDrive(const fs::path& root) {
    std::error_code ec;
    // weakly_canonical lets a relative path or one with ".." compare equal to a volume's mount
    // point.
    fs::path canonical = fs::weakly_canonical(root, ec);
    VolumeTable& volumes = SystemVolumes();
    // Rescanning makes a card mounted after the last scan visible.
    volumes.Rescan();
    for (const Volume& v : volumes.Volumes()) {
        // Only a removable volume mounted exactly at the root matches. A card root in a sub-folder
        // of a volume falls back to D.
        if (v.removable && fs::path(v.mountPoint) == canonical) {
            return v.letter;
        }
    }
    return 'D';
}

char DriveLetter(const std::string& given) {
    // "e" becomes 'E'. "E:" is rejected because it is two characters long.
    if (given.size() != 1 || !std::isalpha(static_cast<unsigned char>(given[0]))) {
        throw BadArguments("--drive takes one drive letter, not \"" + given + "\"");
    }
    return static_cast<char>(std::toupper(static_cast<unsigned char>(given[0])));
}

int DeviceType(const std::string& given) {
    // Only the exact strings "0" and "1" pass, so "01" and " 1" are rejected.
    if (given != "0" && given != "1") {
        throw BadArguments("--type takes 0 or 1, not \"" + given + "\"");
    }
    return given == "1" ? 1 : 0;
}

// Absolute and ending in a separator, as the `BackupPath` setting holds it.
std::string AsBackupPath(const std::string& folder) {
    std::error_code ec;
    // For example, "bk" run from /home/u becomes "/home/u/bk/", and "bk/" gives the same result
    // because its normal form already ends in '/'.
    std::string path = fs::absolute(folder, ec).lexically_normal().string();
    if (path.empty() || path.back() != '/') {
        path += '/';
    }
    return path;
}

void CheckBackupFolder(BackupFolderArgs& folder) {
    // The folder must exist before its path is made absolute.
    CheckFolder(folder.given);
    folder.path = AsBackupPath(folder.given);
}

CLI::Option* AddDriveOption(Command& command, CardRootArgs& card) {
    return command.options
        ->add_option("--drive", card.driveGiven,
                     "Drive letter of the card's paths (default: its volume's, else D)")
        ->type_name("X");
}

void CheckCard(CardRootArgs& card) {
    card.root = card.given;
    if (!IsFolder(card.root)) {
        throw BadArguments(card.given + ": no such folder");
    }
    // An explicit --drive always wins, even when the root's volume has another letter.
    card.drive = card.driveGiven ? DriveLetter(*card.driveGiven) : DefaultDrive(card.root);
}

// --type as given, else the type of the card.
int CardDeviceType(const DeviceTypeArgs& type, const CardRootArgs& card) {
    // The card's type is read from `card.root`, so CheckCard must have run first.
    return type.given ? DeviceType(*type.given) : DeviceTypeOfCard(card.root);
}

CLI::Option* AddTypeOption(Command& command, DeviceTypeArgs& type, const char* description) {
    return command.options->add_option("--type", type.given, description)->type_name("N");
}

}  // namespace

void AddCardRoot(Command& command, CardRootArgs& card) {
    AddPositional(command, "CARD_ROOT", card.given, "The card's root folder, holding CallLog.dat")
        ->required();
    AddDriveOption(command, card);
    command.checks.push_back([&card] { CheckCard(card); });
}

void AddCardDeviceType(Command& command, DeviceTypeArgs& type, const CardRootArgs& card) {
    AddTypeOption(command, type, "Device type 0 or 1 (default: 1 if the card has PhoneBook.dat)");
    // This check reads `card.root`, which only the CheckCard check queued by AddCardRoot sets, so
    // AddCardRoot must come first.
    command.checks.push_back([&type, &card] { type.value = CardDeviceType(type, card); });
}

void AddDeviceType(Command& command, DeviceTypeArgs& type) {
    AddTypeOption(command, type, "Device type of the records, 0 or 1")->required();
    // --type is required, so parsing fails before this check when it is absent, and `given` always
    // holds a value here.
    command.checks.push_back([&type] { type.value = DeviceType(*type.given); });
}

void AddBackupFolder(Command& command, BackupFolderArgs& folder) {
    AddPositional(command, "BACKUP_PATH", folder.given, "The backup folder")->required();
    command.checks.push_back([&folder] { CheckBackupFolder(folder); });
}

void AddBackupDestination(Command& command, BackupFolderArgs& folder) {
    AddPositional(command, "BACKUP_PATH", folder.given,
                  "The backup folder; made when it does not exist")
        ->required();
    // A destination does not have to exist, since the backup run creates it; only an empty string
    // is rejected.
    command.checks.push_back([&folder] {
        if (folder.given.empty()) {
            throw BadArguments("BACKUP_PATH is empty");
        }
        folder.path = AsBackupPath(folder.given);
    });
}

void AddRecordSource(Command& command, RecordSourceArgs& source) {
    // CARD_ROOT is not marked required here because --backups can take its place. The check below
    // enforces that one of the two is given.
    CLI::Option* root = AddPositional(command, "CARD_ROOT", source.card.given,
                                      "The card's root folder, holding CallLog.dat");
    CLI::Option* backups =
        command.options
            ->add_option("--backups", source.backups.given, "The backup folder, instead of a card")
            ->type_name("BACKUP_PATH")
            ->excludes(root);
    // --drive only applies to a card, so CLI11 rejects it together with --backups.
    AddDriveOption(command, source.card)->excludes(backups);
    CLI::Option* type = AddTypeOption(
        command, source.type, "Device type 0 or 1 (default for a card: 1 if it has PhoneBook.dat)");
    // A backup folder gives no way to detect the device type, so --backups needs --type.
    backups->needs(type);
    command.checks.push_back([&source, root, backups] {
        source.fromBackups = backups->count() > 0;
        if (source.fromBackups) {
            CheckBackupFolder(source.backups);
            // needs(type) guarantees `given` is set on this path.
            source.type.value = DeviceType(*source.type.given);
            return;
        }
        // Neither CARD_ROOT nor --backups was given.
        if (root->count() == 0) {
            throw BadArguments("a CARD_ROOT or --backups BACKUP_PATH is required");
        }
        CheckCard(source.card);
        source.type.value = CardDeviceType(source.type, source.card);
    });
}

void AddJson(Command& command, bool& json) {
    command.options->add_flag("--json", json, "Print JSON instead of text");
}

CLI::Option* AddPositional(Command& command, const std::string& name, std::string& value,
                           const std::string& description) {
    // An empty type name keeps help from printing a type after the positional's name.
    return command.options->add_option(name, value, description)->type_name("");
}

bool IsFolder(const fs::path& path) {
    // The error_code overload turns a missing or unreadable path into false instead of an
    // exception.
    std::error_code ec;
    return fs::is_directory(path, ec);
}

void CheckFolder(const std::string& path) {
    if (!IsFolder(path)) {
        throw BadArguments(path + ": no such folder");
    }
}

}  // namespace orvix::cli
