#pragma once
// Sub-commands of orvix-cli. Each takes the arguments after its name and returns the exit status:
// 0 success, 1 bad usage or bad input, 2 an operation that failed part-way.
#include <string>
#include <vector>

namespace orvix::cli {

using Args = std::vector<std::string>;

int RunList(const Args& args);
int RunBackups(const Args& args);
int RunBackup(const Args& args);
int RunImport(const Args& args);
int RunRepair(const Args& args);
int RunInfo(const Args& args);
int RunDecode(const Args& args);
int RunExportWav(const Args& args);

}  // namespace orvix::cli
