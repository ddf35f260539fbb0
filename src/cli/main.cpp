// orvix-cli: a second front end on the core library. Every sub-command reads and writes the same
// files with the same rules as the desktop program; it only prints.
#include <iostream>

#include "cli/CliCommands.h"
#include "cli/CommandLine.h"
#include "core/platform/TextCodec.h"
#include "core/platform/VolumeTable.h"
#include "core/settings/Settings.h"

int main(int argc, char** argv) {
    using namespace orvix::cli;
    // Card texts and card folders as the user's settings name them, as the desktop program does.
    orvix::SetConfiguredAnsiCodePage(orvix::GetSettingInt("CodePage"));
    orvix::SystemVolumes().SetCardFoldersSetting(orvix::GetSettingString("CardFolders"));
    CommandLine cli("orvix-cli " ORVIX_VERSION);
    AddList(cli);
    AddBackups(cli);
    AddBackup(cli);
    AddImport(cli);
    AddRepair(cli);
    AddInfo(cli);
    AddDecode(cli);
    AddExportWav(cli);
    AddQuery(cli);
    AddMark(cli);
    AddDelete(cli);
    AddMail(cli);
    AddExportXlsx(cli);
    AddPhoneBook(cli);
    return cli.Run({argv + 1, argv + argc}, std::cout, std::cerr);
}
