/*
 * Opens a terminal device in raw mode at 115200 baud with non-blocking I/O, and sends and receives
 * whole lines that give up at a steady-clock deadline. Incoming bytes go into a LineReader, and
 * ReadLine returns one complete line from it at a time. Whenever read or write cannot move any
 * bytes, the loops wait in poll for the time that is left, recomputed on each pass. Open, Close
 * and DropInput clear the reader, so no partial line outlives a session.
 */
#include "device/SerialPort.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace orvix::device {

namespace {

// Time left in whole milliseconds, clamped to 0..60000 so it fits poll's int timeout. A deadline
// 2.5 s ahead gives 2500; one already past gives 0, which the callers take as expiry.
int MillisecondsUntil(Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return static_cast<int>(std::clamp<long long>(left, 0, 60000));
}

}  // namespace

SerialPort::~SerialPort() {
    Close();
}

bool SerialPort::Open(const std::string& path) {
    Close();
    // Non-blocking, so read and write return EAGAIN instead of hanging; all waiting goes through
    // poll with the deadline.
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    termios tio{};
    if (::isatty(fd) == 0 || ::tcgetattr(fd, &tio) != 0) {
        ::close(fd);
        return false;
    }
    // Raw bytes both ways: no echo, no line editing, no newline translation.
    ::cfmakeraw(&tio);
    tio.c_cflag |= CLOCAL | CREAD;
    ::cfsetispeed(&tio, B115200);
    ::cfsetospeed(&tio, B115200);
    if (::tcsetattr(fd, TCSANOW, &tio) != 0) {
        ::close(fd);
        return false;
    }
    // fd_ is set only once the configuration has succeeded, and before DropInput, which does
    // nothing while fd_ is negative.
    fd_ = fd;
    reader_.Clear();
    DropInput();
    return true;
}

void SerialPort::Close() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    reader_.Clear();
}

bool SerialPort::WriteLine(std::string_view text, Clock::time_point deadline) {
    if (fd_ < 0) {
        return false;
    }
    std::string out(text);
    out += '\n';
    std::size_t sent = 0;
    while (sent < out.size()) {
        const ssize_t n = ::write(fd_, out.data() + sent, out.size() - sent);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR) {
            return false;
        }
        pollfd p{fd_, POLLOUT, 0};
        const int wait = MillisecondsUntil(deadline);
        // Bytes already written stay sent when this gives up partway through a line.
        if (wait == 0 || ::poll(&p, 1, wait) <= 0 || (p.revents & (POLLERR | POLLHUP)) != 0) {
            return false;
        }
    }
    return true;
}

ReadResult SerialPort::ReadLine(Clock::time_point deadline) {
    ReadResult result;
    if (fd_ < 0) {
        result.status = ReadStatus::Error;
        return result;
    }
    char buffer[256];
    while (true) {
        // A line left over from an earlier read is returned before the device is touched again, so
        // a read that brought several lines serves several calls.
        if (auto line = reader_.Next()) {
            result.status = ReadStatus::Line;
            result.line = std::move(*line);
            return result;
        }
        const ssize_t n = ::read(fd_, buffer, sizeof buffer);
        if (n > 0) {
            reader_.Feed(buffer, static_cast<std::size_t>(n));
            continue;
        }
        // End of file or an I/O error: the recorder (or its emulator) is gone.
        if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
            result.status = ReadStatus::Error;
            return result;
        }
        pollfd p{fd_, POLLIN, 0};
        const int wait = MillisecondsUntil(deadline);
        // Timeout is reported only after read has found nothing more, so data that is already
        // waiting still arrives after the deadline.
        if (wait == 0) {
            result.status = ReadStatus::Timeout;
            return result;
        }
        const int ready = ::poll(&p, 1, wait);
        if (ready < 0 && errno != EINTR) {
            result.status = ReadStatus::Error;
            return result;
        }
        if (ready > 0 && (p.revents & (POLLERR | POLLNVAL)) != 0) {
            result.status = ReadStatus::Error;
            return result;
        }
        // POLLHUP falls through to read(), which reports the end.
    }
}

void SerialPort::DropInput() {
    if (fd_ < 0) {
        return;
    }
    ::tcflush(fd_, TCIFLUSH);
    char buffer[256];
    // Bounded: a peer that keeps talking cannot hold us here.
    for (int i = 0; i < 64 && ::read(fd_, buffer, sizeof buffer) > 0; ++i) {
    }
    reader_.Clear();
}

}  // namespace orvix::device
