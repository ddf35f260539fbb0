// Start-up of the real `orvix` program with no card: from starting the process to the first
// painted frame of its main window (ORVIX_EXIT_AFTER_FIRST_FRAME=1 makes the program say so and
// quit). Also a second start while one runs: from its start to its end, the running window having
// been asked to come to the front. Under the X display in DISPLAY (run it with xvfb-run) when set,
// else on the offscreen platform; the label says which. Target: first frame <= 300 ms. On a busy
// machine the wall time mostly measures waiting for a core: cpu_ms, the processor time the program
// had used by its first frame, says what the start itself costs.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const std::string kProgram = std::string(ORVIX_BIN_DIR) + "/orvix";

// A user with no settings yet and no card, and a runtime folder of their own.
struct Home {
    Home() : runtime(dir.Path() / "run") {
        fs::create_directories(dir.Path() / "Config");
        fs::create_directory(runtime);
        fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
    }
    orvix::test::TempDir dir;
    fs::path runtime;
};

std::string PlatformLabel() {
    const char* display = std::getenv("DISPLAY");
    return display != nullptr && *display != '\0' ? std::string("xcb ") + display : "offscreen";
}

struct Child {
    pid_t pid = -1;
    int out = -1;  // the child's standard output, when asked for
};

Child Start(const Home& home, bool exitAfterFirstFrame) {
    int pipeFds[2] = {-1, -1};
    if (exitAfterFirstFrame && ::pipe(pipeFds) != 0) {
        return {};
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (exitAfterFirstFrame) {
            ::dup2(pipeFds[1], 1);
            ::close(pipeFds[0]);
            ::close(pipeFds[1]);
            ::setenv("ORVIX_EXIT_AFTER_FIRST_FRAME", "1", 1);
        }
        ::setenv("ORVIX_HOME", home.dir.Path().c_str(), 1);
        ::setenv("XDG_RUNTIME_DIR", home.runtime.c_str(), 1);
        ::unsetenv("ORVIX_CARD_DIRS");
        if (std::getenv("DISPLAY") == nullptr) {
            ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        }
        ::execl(kProgram.c_str(), kProgram.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    if (exitAfterFirstFrame) {
        ::close(pipeFds[1]);
    }
    return {pid, exitAfterFirstFrame ? pipeFds[0] : -1};
}

// True when the child wrote its first-frame line before the time ran out.
bool AwaitFirstFrame(int fd) {
    std::string seen;
    pollfd p{fd, POLLIN, 0};
    while (seen.find("first-frame\n") == std::string::npos) {
        if (::poll(&p, 1, 20000) <= 0) {
            return false;
        }
        char buffer[256];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0) {
            return false;
        }
        seen.append(buffer, static_cast<size_t>(n));
    }
    return true;
}

int ExitCodeOf(pid_t pid) {
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) {
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// User and system time of a running process, all its threads, in milliseconds.
double CpuMilliseconds(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const size_t end = text.rfind(')');  // the program's name may hold spaces
    if (end == std::string::npos) {
        return 0;
    }
    std::istringstream fields(text.substr(end + 2));
    std::string field;
    double ticks = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i >= 14) {
            ticks += std::stod(field);
        }
    }
    return ticks * 1000.0 / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

double Milliseconds(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

void BM_FirstFrame(benchmark::State& state) {
    const Home home;
    double fastest = 1e9;
    double cpu = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        const Child child = Start(home, true);
        const bool shown = child.pid > 0 && AwaitFirstFrame(child.out);
        const double ms = Milliseconds(Clock::now() - start);
        cpu += shown ? CpuMilliseconds(child.pid) : 0;
        if (child.out >= 0) {
            ::close(child.out);
        }
        if (child.pid > 0 && !shown) {
            ::kill(child.pid, SIGKILL);
        }
        const int code = child.pid > 0 ? ExitCodeOf(child.pid) : -1;
        if (!shown || code != 0) {
            state.SkipWithError("orvix showed no window or failed");
            return;
        }
        fastest = std::min(fastest, ms);
        state.SetIterationTime(ms / 1000.0);
    }
    state.counters["fastest_ms"] = fastest;
    state.counters["cpu_ms"] = cpu / static_cast<double>(state.iterations());
    state.SetLabel(PlatformLabel());
}

void BM_SecondStart(benchmark::State& state) {
    const Home home;
    const Child first = Start(home, false);
    const fs::path socket = home.runtime / "Palvero Mutex.socket";
    for (int i = 0; i < 200 && !fs::exists(socket); ++i) {
        ::usleep(50000);
    }
    if (first.pid <= 0 || !fs::exists(socket)) {
        state.SkipWithError("the first instance did not come up");
    } else {
        for (auto _ : state) {
            const auto start = Clock::now();
            const Child second = Start(home, false);
            const int code = second.pid > 0 ? ExitCodeOf(second.pid) : -1;
            state.SetIterationTime(Milliseconds(Clock::now() - start) / 1000.0);
            if (code != 0) {
                state.SkipWithError("the second start failed");
                break;
            }
        }
        state.SetLabel(PlatformLabel());
    }
    if (first.pid > 0) {
        ::kill(first.pid, SIGTERM);
        ExitCodeOf(first.pid);
    }
}

}  // namespace

BENCHMARK(BM_FirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_SecondStart)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

BENCHMARK_MAIN();
