#pragma once
// Runs the built orvix-cli as a separate process, as a script would.
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace orvix::test {

struct CliResult {
    int status = -1;  // the exit status; -1 when it did not exit normally
    std::string out;
    std::string err;
};

// How the tool is started, beyond its arguments.
struct CliOptions {
    std::string program = "orvix-cli";  // a program of the build's bin folder
    std::vector<std::pair<std::string, std::string>> environment;
    long addressSpaceKiB = 0;  // a limit on the process's memory (ulimit -v); 0: none
    int killAfterSeconds = 0;  // a run that hangs is killed then (status -1 or 137); 0: never
};

// `args` are passed as they are (each quoted for the shell); ORVIX_HOME is set to `home`.
CliResult RunCli(const std::vector<std::string>& args, const std::filesystem::path& home,
                 const CliOptions& options = {});

// The tool running beside the test, for runs that overlap.
class CliProcess {
public:
    CliProcess(const std::vector<std::string>& args, const std::filesystem::path& home,
               const CliOptions& options = {});
    ~CliProcess();
    CliProcess(const CliProcess&) = delete;
    CliProcess& operator=(const CliProcess&) = delete;

    // What it has written to stderr so far.
    std::string ErrSoFar() const;
    // Waits for it to end.
    CliResult Finish();

private:
    std::filesystem::path errFile_;
    FILE* pipe_ = nullptr;
};

}  // namespace orvix::test
