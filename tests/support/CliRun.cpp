#include "support/CliRun.h"

#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <iterator>

#include "support/TempDir.h"

namespace orvix::test {

namespace {

std::string Quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) {
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return q + "'";
}

}  // namespace

CliResult RunCli(const std::vector<std::string>& args, const std::filesystem::path& home) {
    return RunCli(args, home, CliProgram{});
}

CliResult RunCli(const std::vector<std::string>& args, const std::filesystem::path& home,
                 const CliProgram& program) {
    std::string command = "ORVIX_HOME=" + Quote(home.string()) + " ";
    for (const auto& variable : program.environment) {
        const size_t equals = variable.find('=');
        command += variable.substr(0, equals + 1) + Quote(variable.substr(equals + 1)) + " ";
    }
    command += Quote(std::string(ORVIX_BIN_DIR) + "/" + program.name);
    for (const auto& a : args) {
        command += " " + Quote(a);
    }
    const TempDir errDir;  // not in any folder a test compares
    const std::filesystem::path errFile = errDir.Path() / "stderr.txt";
    command += " 2>" + Quote(errFile.string());
    CliResult result;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return result;
    }
    char buffer[4096];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        result.out.append(buffer, n);
    }
    int raw = ::pclose(pipe);
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    std::ifstream err(errFile);
    result.err.assign(std::istreambuf_iterator<char>(err), {});
    return result;
}

}  // namespace orvix::test
