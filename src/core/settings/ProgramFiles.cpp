/*
 * Builds candidate folders for shipped data and private libraries from the program's folder plus
 * build-time relative paths, and returns the first candidate that is a regular file, or an empty
 * path. Each macro keeps its default unless the build defines it.
 */
#include "core/settings/ProgramFiles.h"

#include <system_error>

#include "core/settings/Settings.h"

#ifndef ORVIX_DATA_DIR
#define ORVIX_DATA_DIR "/usr/local/share/orvix"
#endif
// Set by the build from the install layout (GNUInstallDirs), relative to the programs' folder.
#ifndef ORVIX_DATA_FROM_BIN
#define ORVIX_DATA_FROM_BIN "../share/orvix"
#endif
#ifndef ORVIX_LIB_FROM_BIN
#define ORVIX_LIB_FROM_BIN "../lib/orvix"
#endif

namespace orvix {

namespace {

std::filesystem::path ProgramFolder() {
    return std::filesystem::path(GetModuleDirectory());
}

}  // namespace

std::vector<std::filesystem::path> ProgramDataFolders() {
    const auto program = ProgramFolder();
    // lexically_normal applies "..": program /opt/x/bin with "../share/orvix" gives
    // /opt/x/share/orvix.
    return {program, (program / ORVIX_DATA_FROM_BIN).lexically_normal(),
            std::filesystem::path(ORVIX_DATA_DIR)};
}

std::filesystem::path FindProgramDataFile(std::string_view relative) {
    std::error_code ec;
    for (const auto& folder : ProgramDataFolders()) {
        auto candidate = folder / relative;
        // A folder or an unreadable candidate counts as absent instead of throwing.
        if (std::filesystem::is_regular_file(candidate, ec)) {
            return candidate;
        }
    }
    return {};
}

std::vector<std::filesystem::path> ProgramLibraryCandidates(std::string_view fileName) {
    const auto program = ProgramFolder();
    return {program / fileName, (program / ORVIX_LIB_FROM_BIN / fileName).lexically_normal()};
}

std::filesystem::path FindProgramLibrary(std::string_view fileName) {
    std::error_code ec;
    for (const auto& candidate : ProgramLibraryCandidates(fileName)) {
        if (std::filesystem::is_regular_file(candidate, ec)) {
            return candidate;
        }
    }
    return {};
}

}  // namespace orvix
