#pragma once
// Runs the built orvix-cli as a separate process, as a script would.
#include <filesystem>
#include <string>
#include <vector>

namespace orvix::test {

struct CliResult {
    int status = -1;  // the exit status; -1 when it did not exit normally
    std::string out;
    std::string err;
};

// `args` are passed as they are (each quoted for the shell); ORVIX_HOME is set to `home`.
CliResult RunCli(const std::vector<std::string>& args, const std::filesystem::path& home);

// Another build of the tool (orvix-cli-crashpoints) and more environment ("NAME=value").
struct CliProgram {
    std::string name = "orvix-cli";
    std::vector<std::string> environment;
};
CliResult RunCli(const std::vector<std::string>& args, const std::filesystem::path& home,
                 const CliProgram& program);

}  // namespace orvix::test
