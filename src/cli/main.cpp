// orvix-cli: a second front end on the core library. Every sub-command reads and writes the same
// files with the same rules as the desktop program; it only prints.
#include <iostream>

#include "cli/CliCommands.h"
#include "cli/CommandLine.h"

int main(int argc, char** argv) {
    using namespace orvix::cli;
    CommandLine cli("orvix-cli " ORVIX_VERSION);
    AddList(cli);
    AddBackups(cli);
    AddBackup(cli);
    AddImport(cli);
    AddRepair(cli);
    AddInfo(cli);
    AddDecode(cli);
    AddExportWav(cli);
    return cli.Run({argv + 1, argv + argc}, std::cout, std::cerr);
}
