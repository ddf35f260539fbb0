// Writes a demo recorder card into a folder, so that the program has real calls to list and play
// when the folder is named in ORVIX_CARD_DIRS.
//   make_demo_card FOLDER [--device-type 0|1] [--force]
// An existing card (FOLDER/CallLog.dat) is left alone unless --force is given.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "tools/DemoCardWriter.h"

int main(int argc, char** argv) {
    std::filesystem::path folder;
    int devType = 0;
    bool force = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--device-type") == 0 && i + 1 < argc) {
            devType = std::atoi(argv[++i]) == 1 ? 1 : 0;
        } else if (std::strcmp(argv[i], "--force") == 0) {
            force = true;
        } else if (argv[i][0] != '-' && folder.empty()) {
            folder = argv[i];
        } else {
            folder.clear();
            break;
        }
    }
    if (folder.empty()) {
        std::fprintf(stderr, "usage: %s FOLDER [--device-type 0|1] [--force]\n", argv[0]);
        return 2;
    }
    std::error_code ec;
    if (!force && std::filesystem::exists(folder / "CallLog.dat", ec)) {
        std::printf("%s already holds a card\n", folder.c_str());
        return 0;
    }
    const auto summary = orvix::test::WriteDemoCard(folder, devType);
    std::printf("%s: device type %d, %d calls, %d recordings, %d contacts\n", folder.c_str(),
                devType, summary.records, summary.recordings, summary.contacts);
    return 0;
}
