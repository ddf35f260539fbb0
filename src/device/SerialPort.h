#pragma once
// One open serial line (a USB CDC-ACM recorder, or a pseudo-terminal standing in for one) in raw
// mode, with line reads and writes that give up at a deadline. Owned by one thread.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "device/LineReader.h"

namespace orvix::device {

using Clock = std::chrono::steady_clock;

enum class ReadStatus { Line, Timeout, Error };

struct ReadResult {
    ReadStatus status = ReadStatus::Timeout;
    TextLine line;
};

class SerialPort {
public:
    SerialPort() = default;
    ~SerialPort();
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    // Opens `path` only if it is a terminal; false otherwise.
    bool Open(const std::string& path);
    void Close();
    bool IsOpen() const { return fd_ >= 0; }

    // Sends `text` and a newline; false on an error or when the peer takes nothing until then.
    bool WriteLine(std::string_view text, Clock::time_point deadline);
    ReadResult ReadLine(Clock::time_point deadline);
    // Forgets whatever the peer sent before now (late answers to an abandoned request).
    void DropInput();

private:
    int fd_ = -1;
    LineReader reader_;
};

}  // namespace orvix::device
