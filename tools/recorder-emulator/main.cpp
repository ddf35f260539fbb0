// orvix-recorder-emulator: serves the recorder protocol on a new pseudo-terminal, so that the
// program and the tests can talk to a "recorder" without one. Prints the terminal's path on the
// first line of its output, then runs until it is stopped (SIGTERM, SIGINT) or its parent ends.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "EmulatedRecorder.h"

namespace {

volatile sig_atomic_t stopRequested = 0;

void OnStopSignal(int /*signal*/) {
    stopRequested = 1;
}

int Usage() {
    std::fprintf(stderr,
                 "usage: orvix-recorder-emulator [--garbage | --mute] PARAMETER_FILE\n"
                 "  Serves a recorder on a new pseudo-terminal and prints its path.\n"
                 "  PARAMETER_FILE holds the 31 parameters, one integer per line; a missing\n"
                 "  file is created with defaults.\n"
                 "  --garbage  answers reads with noise and never finishes them\n"
                 "  --mute     answers the greeting only\n");
    return 2;
}

// Best effort within a second: a peer that reads nothing must not hang the emulator.
void WriteAll(int fd, const std::string& text) {
    std::size_t sent = 0;
    int waits = 0;
    while (sent < text.size() && waits < 10) {
        const ssize_t n = ::write(fd, text.data() + sent, text.size() - sent);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR) {
            return;
        }
        pollfd p{fd, POLLOUT, 0};
        ::poll(&p, 1, 100);
        ++waits;
    }
}

}  // namespace

int main(int argc, char** argv) {
    using orvix::emulator::Behaviour;
    Behaviour behaviour = Behaviour::Normal;
    std::string file;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--garbage") {
            behaviour = Behaviour::Garbage;
        } else if (arg == "--mute") {
            behaviour = Behaviour::Mute;
        } else if (!arg.empty() && arg[0] != '-' && file.empty()) {
            file = arg;
        } else {
            return Usage();
        }
    }
    if (file.empty()) {
        return Usage();
    }
    if (!orvix::emulator::LoadParameters(file) &&
        !orvix::emulator::SaveParameters(file, orvix::emulator::DefaultParameters())) {
        std::fprintf(stderr, "cannot write %s\n", file.c_str());
        return 1;
    }

    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
    ::signal(SIGPIPE, SIG_IGN);

    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
        std::perror("posix_openpt");
        return 1;
    }
    const char* name = ::ptsname(master);
    if (name == nullptr) {
        std::perror("ptsname");
        return 1;
    }
    const std::string path = name;
    // Held open so that the terminal survives the library closing and reopening it, and set raw
    // so that nothing the library sends before its own set-up is echoed back.
    const int slave = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios tio{};
    if (slave < 0 || ::tcgetattr(slave, &tio) != 0) {
        std::perror("open terminal");
        return 1;
    }
    ::cfmakeraw(&tio);
    ::tcsetattr(slave, TCSANOW, &tio);
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);

    std::printf("%s\n", path.c_str());
    std::fflush(stdout);

    orvix::emulator::EmulatedRecorder recorder(file, behaviour);
    orvix::device::LineReader reader;
    char buffer[512];
    while (stopRequested == 0) {
        pollfd p{master, POLLIN, 0};
        if (::poll(&p, 1, 200) <= 0) {
            continue;
        }
        const ssize_t n = ::read(master, buffer, sizeof buffer);
        if (n <= 0) {
            continue;
        }
        reader.Feed(buffer, static_cast<std::size_t>(n));
        while (auto line = reader.Next()) {
            std::string answer;
            for (const std::string& out : recorder.Handle(*line)) {
                answer += out + "\n";
            }
            WriteAll(master, answer);
        }
    }
    ::close(slave);
    ::close(master);
    return 0;
}
