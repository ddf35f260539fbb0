#pragma once
// orvix-recorder-emulator run as a child process for a test: started on a parameter file, its
// pseudo-terminal's path read from its first line of output, stopped (and waited for) at the end.
#include <sys/types.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace orvix::test {

class RecorderEmulatorProcess {
public:
    // `options`: extra arguments ("--garbage", "--mute").
    explicit RecorderEmulatorProcess(std::filesystem::path parameterFile,
                                     std::vector<std::string> options = {});
    ~RecorderEmulatorProcess();
    RecorderEmulatorProcess(const RecorderEmulatorProcess&) = delete;
    RecorderEmulatorProcess& operator=(const RecorderEmulatorProcess&) = delete;

    // Empty when the emulator did not start.
    const std::string& TerminalPath() const { return terminal_; }
    // Ends the emulator, as pulling the recorder's cable would.
    void Stop();

    // The parameter file's 31 integers, when it holds exactly that.
    std::optional<std::array<int32_t, 31>> Parameters() const;
    void WriteParameters(const std::array<int32_t, 31>& values) const;

private:
    std::filesystem::path file_;
    pid_t pid_ = -1;
    std::string terminal_;
};

}  // namespace orvix::test
