// orvix-cli: a second front end on the core library. Every sub-command reads and writes the same
// files with the same rules as the desktop program; it only prints.
#include <iostream>
#include <string>
#include <string_view>

#include "cli/CliArgs.h"
#include "cli/CliCommands.h"
#include "core/platform/TextCodec.h"
#include "core/platform/VolumeTable.h"
#include "core/settings/Settings.h"

namespace {

struct SubCommand {
    std::string_view name;
    int (*run)(const orvix::cli::Args&);
    std::string_view usage;
};

constexpr SubCommand kCommands[] = {
    {"list", orvix::cli::RunList, "list CARD_ROOT [--drive X] [--type N] [--json]"},
    {"backups", orvix::cli::RunBackups, "backups BACKUP_PATH --type N [--json]"},
    {"backup", orvix::cli::RunBackup,
     "backup CARD_ROOT BACKUP_PATH [--drive X] [--type N] [--move] [--json]"},
    {"import", orvix::cli::RunImport, "import FOLDER [--json]"},
    {"repair", orvix::cli::RunRepair, "repair CARD_ROOT [--drive X] [--json]"},
    {"info", orvix::cli::RunInfo, "info RECORDING [--json]"},
    {"decode", orvix::cli::RunDecode, "decode RECORDING OUT.raw"},
    {"export-wav", orvix::cli::RunExportWav, "export-wav RECORDING... --to FOLDER [--json]"},
};

int Usage() {
    std::cerr << "usage: orvix-cli COMMAND ...\n";
    for (const auto& c : kCommands) {
        std::cerr << "  orvix-cli " << c.usage << '\n';
    }
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    // Card texts are read in the code page the user's settings name, as the desktop program does.
    orvix::SetConfiguredAnsiCodePage(orvix::GetSettingInt("CodePage"));
    if (argc < 2) {
        return Usage();
    }
    orvix::SystemVolumes().SetCardFoldersSetting(orvix::GetSettingString("CardFolders"));
    std::string_view name = argv[1];
    orvix::cli::Args args(argv + 2, argv + argc);
    for (const auto& c : kCommands) {
        if (c.name == name) {
            return c.run(args);
        }
    }
    return Usage();
}
