#include "core/export/MailHandOver.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace orvix {

namespace {

constexpr std::string_view kMailProgram = "xdg-email";

bool IsExecutableFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           ::access(path.c_str(), X_OK) == 0;
}

std::string SearchPath() {
    if (const char* path = std::getenv("PATH")) {
        return path;
    }
    const size_t n = ::confstr(_CS_PATH, nullptr, 0);
    std::string path(n, '\0');
    if (n > 0 && ::confstr(_CS_PATH, path.data(), n) == n) {
        path.resize(n - 1);
        return path;
    }
    return "/usr/bin:/bin";
}

// Waits for `child`; gives up once `stop` is set. The exit status, or -1 when it did not exit
// normally or the wait was given up.
int WaitForChild(pid_t child, const std::atomic<bool>* stop, bool& stopped) {
    for (;;) {
        int status = 0;
        const pid_t done = ::waitpid(child, &status, stop != nullptr ? WNOHANG : 0);
        if (done == child) {
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        if (done < 0 && errno != EINTR) {
            return -1;
        }
        if (stop != nullptr && stop->load()) {
            stopped = true;
            return -1;
        }
        if (done == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
}

}  // namespace

std::optional<std::string> FindProgramOnPath(std::string_view name) {
    const std::string folders = SearchPath();
    size_t start = 0;
    while (start <= folders.size()) {
        size_t end = folders.find(':', start);
        if (end == std::string::npos) {
            end = folders.size();
        }
        const std::string folder = folders.substr(start, end - start);
        // An empty entry or a relative one would run whatever lies in the current folder.
        if (!folder.empty() && folder.front() == '/') {
            std::string candidate = folder + "/" + std::string(name);
            if (IsExecutableFile(candidate)) {
                return candidate;
            }
        }
        start = end + 1;
    }
    return std::nullopt;
}

std::vector<std::string> MailProgramArguments(const MailMessage& message) {
    // xdg-email writes every line feed of the body into the mailto URL as CR LF itself; a CR
    // given with it would come out doubled.
    std::string body;
    body.reserve(message.body.size());
    for (size_t i = 0; i < message.body.size(); ++i) {
        if (message.body.compare(i, 2, "\r\n") != 0) {
            body += message.body[i];
        }
    }
    std::vector<std::string> args = {"--subject", message.subject, "--body", body};
    for (const std::string& file : message.attachments) {
        args.emplace_back("--attach");
        args.push_back(file);
    }
    return args;
}

HandOverResult HandOverMail(const MailMessage& message, const std::atomic<bool>* stop) {
    const std::optional<std::string> program = FindProgramOnPath(kMailProgram);
    if (!program) {
        return HandOverResult::kNoMailProgram;
    }
    std::vector<std::string> args = MailProgramArguments(message);
    args.insert(args.begin(), std::string(kMailProgram));
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);

    // The client must not read the program's own input.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    pid_t child = 0;
    const int started =
        ::posix_spawn(&child, program->c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0) {
        return HandOverResult::kFailed;
    }
    bool stopped = false;
    const int status = WaitForChild(child, stop, stopped);
    if (stopped) {
        return HandOverResult::kStopped;
    }
    return status == 0 ? HandOverResult::kHandedOver : HandOverResult::kFailed;
}

}  // namespace orvix
