#pragma once
// Where the program's own read-only files are found, in the build tree and when installed:
// data (Config/, Skin/) beside the program, else in <program>/../share/orvix, else in the
// folder of the configured install prefix; private libraries (the device library, the browser
// module) beside the program, else in <program>/../lib/orvix. Looking relative to the program
// keeps an installed tree working wherever it was installed to. Any thread.
#include <filesystem>
#include <string_view>
#include <vector>

namespace orvix {

// Folders that may hold the shipped data, best first.
std::vector<std::filesystem::path> ProgramDataFolders();
// The first existing `relative` (e.g. "Skin/Office2007.qss") in those folders; empty when none.
std::filesystem::path FindProgramDataFile(std::string_view relative);

// Places a private library named `fileName` may lie, best first.
std::vector<std::filesystem::path> ProgramLibraryCandidates(std::string_view fileName);
// The first of those that is a regular file; empty when none.
std::filesystem::path FindProgramLibrary(std::string_view fileName);

}  // namespace orvix
