/*
 * Starts the tool through /bin/sh with popen on one built command line, which applies the memory
 * limit, ORVIX_HOME, extra variables and the timeout, and sends stderr to a temporary file. The
 * constructor starts the child. Finish drains stdout, closes the pipe for the status and then
 * reads the stderr file. The destructor closes a pipe Finish never closed and deletes the file.
 */
#include "support/CliRun.h"

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <iterator>

namespace orvix::test {

namespace {

// Each embedded quote becomes '\'' so it's turns into 'it'\''s', which the shell reads back as the
// same text.
std::string Quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) {
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return q + "'";
}

std::string ReadAll(const std::filesystem::path& file) {
    std::ifstream in(file);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Variable names go in unquoted; only their values, the program path and the arguments are quoted.
std::string CommandLine(const std::vector<std::string>& args, const std::filesystem::path& home,
                        const CliOptions& options, const std::filesystem::path& errFile) {
    std::string command;
    if (options.addressSpaceKiB > 0) {
        command = "ulimit -v " + std::to_string(options.addressSpaceKiB) + " && ";
    }
    command += "ORVIX_HOME=" + Quote(home.string());
    for (const auto& [name, value] : options.environment) {
        command += " " + name + "=" + Quote(value);
    }
    if (options.killAfterSeconds > 0) {
        command += " timeout -s KILL " + std::to_string(options.killAfterSeconds);
    }
    command += " " + Quote(std::string(ORVIX_BIN_DIR) + "/" + options.program);
    for (const auto& a : args) {
        command += " " + Quote(a);
    }
    return command + " 2>" + Quote(errFile.string());
}

// A name for the child's stderr outside every folder a test compares.
std::filesystem::path NewErrFile() {
    // The process id plus an atomic counter keep names apart across test processes and threads.
    static std::atomic<int> made{0};
    return std::filesystem::temp_directory_path() /
           ("orvix-cli-err-" + std::to_string(::getpid()) + "-" + std::to_string(++made));
}

}  // namespace

// errFile_ is declared before pipe_, so it is made before CommandLine reads it here.
CliProcess::CliProcess(const std::vector<std::string>& args, const std::filesystem::path& home,
                       const CliOptions& options)
    : errFile_(NewErrFile()),
      pipe_(::popen(CommandLine(args, home, options, errFile_).c_str(), "r")) {}

CliProcess::~CliProcess() {
    if (pipe_ != nullptr) {
        ::pclose(pipe_);
    }
    std::error_code ec;
    std::filesystem::remove(errFile_, ec);
}

std::string CliProcess::ErrSoFar() const {
    return ReadAll(errFile_);
}

CliResult CliProcess::Finish() {
    CliResult result;
    if (pipe_ == nullptr) {
        return result;
    }
    char buffer[4096];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe_)) > 0) {
        result.out.append(buffer, n);
    }
    const int raw = ::pclose(pipe_);
    // With the pipe nulled, a second Finish returns status -1 and the destructor skips pclose.
    pipe_ = nullptr;
    // A child ended by a signal reports -1.
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    result.err = ReadAll(errFile_);
    return result;
}

CliResult RunCli(const std::vector<std::string>& args, const std::filesystem::path& home,
                 const CliOptions& options) {
    return CliProcess(args, home, options).Finish();
}

}  // namespace orvix::test
