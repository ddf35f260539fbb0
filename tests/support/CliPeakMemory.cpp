/*
 * Runs the command-line program with the given arguments in a child process, discarding its
 * output. It reports whether the program exited with status 0, its peak resident memory as wait4
 * reports it, and the wall time from before the fork until the child is reaped.
 */
#include "support/CliPeakMemory.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

namespace orvix::test {

CliUsage MeasureCli(const std::vector<std::string>& args) {
    const std::string program = std::string(ORVIX_BIN_DIR) + "/orvix-cli";
    // The first entry is the program path and the list ends with nullptr, as execv requires. The
    // pointers stay valid because program and args outlive the exec.
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const auto& arg : args) {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = ::fork();
    if (child == 0) {
        // In the child, stdout and stderr go to /dev/null. If execv returns, _exit(127) ends the
        // child without running the parent's cleanup.
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDOUT_FILENO);
        ::dup2(null, STDERR_FILENO);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    int status = 0;
    struct rusage usage {};
    CliUsage run;
    // If the fork or the wait fails, run is returned as it was constructed.
    if (child > 0 && ::wait4(child, &status, 0, &usage) == child) {
        run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        run.peakKilobytes = usage.ru_maxrss;
        run.seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    return run;
}

}  // namespace orvix::test
