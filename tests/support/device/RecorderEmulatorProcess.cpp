/*
 * Starts the emulator with fork and execv, reads its first line of stdout through a pipe as the
 * terminal path, and ends it with SIGTERM and waitpid. Parameters and WriteParameters read and
 * rewrite the parameter file as 31 integers, one per line. A pid_ of −1 means no running child,
 * which Stop and the destructor check.
 */
#include "support/device/RecorderEmulatorProcess.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace orvix::test {

RecorderEmulatorProcess::RecorderEmulatorProcess(std::filesystem::path parameterFile,
                                                 std::vector<std::string> options)
    : file_(std::move(parameterFile)) {
    // ORVIX_BIN_DIR comes from the build.
    const std::string program = std::string(ORVIX_BIN_DIR) + "/orvix-recorder-emulator";
    std::vector<std::string> args = {program};
    args.insert(args.end(), options.begin(), options.end());
    args.push_back(file_.string());
    // argv points into args, which stays alive until execv.
    std::vector<char*> argv;
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);

    int out[2];
    if (::pipe(out) != 0) {
        // Without a pipe nothing starts: pid_ stays −1 and the terminal path stays empty.
        return;
    }
    pid_ = ::fork();
    if (pid_ == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        ::close(out[0]);
        ::close(out[1]);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(out[1]);
    // The path is the first line; give the emulator a few seconds (sanitizer builds start slowly).
    std::string line;
    char c = 0;
    pollfd p{out[0], POLLIN, 0};
    // Reads one byte at a time up to the newline and waits at most 10 s for each. A failed fork, a
    // timeout, or end of output ends the line early, possibly empty; end of output comes when the
    // child exits, for example with 127 after a failed execv, because the write end was closed
    // here.
    while (pid_ > 0 && ::poll(&p, 1, 10000) > 0 && ::read(out[0], &c, 1) == 1 && c != '\n') {
        line += c;
    }
    ::close(out[0]);
    terminal_ = line;
}

RecorderEmulatorProcess::~RecorderEmulatorProcess() {
    Stop();
}

void RecorderEmulatorProcess::Stop() {
    // waitpid reaps the child. Resetting pid_ makes a second Stop, such as the destructor's after
    // an explicit one, do nothing.
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
    }
}

std::optional<std::array<int32_t, 31>> RecorderEmulatorProcess::Parameters() const {
    std::ifstream in(file_);
    std::array<int32_t, 31> values{};
    std::size_t count = 0;
    long long value = 0;
    while (in >> value) {
        // A 32nd value makes the file count as invalid.
        if (count == values.size()) {
            return std::nullopt;
        }
        values[count++] = static_cast<int32_t>(value);
    }
    // Fewer than 31 values also gives nullopt, and so does a token that is not an integer, since
    // it stops extraction before end of file.
    if (count != values.size() || !in.eof()) {
        return std::nullopt;
    }
    return values;
}

void RecorderEmulatorProcess::WriteParameters(const std::array<int32_t, 31>& values) const {
    // Truncates so the file holds exactly the 31 lines Parameters expects.
    std::ofstream out(file_, std::ios::trunc);
    for (int32_t value : values) {
        out << value << "\n";
    }
}

}  // namespace orvix::test
