/*
 * Runs sox, soxi and ffmpeg through popen and reads their standard output. The decoders ask for
 * raw signed 16-bit mono and reinterpret those bytes as samples; a failure to start or a nonzero
 * exit gives nullopt.
 */
#include "support/audio/PeerDecoders.h"

#include <sys/wait.h>

#include <cstdio>
#include <cstring>

namespace orvix::test {

std::string ShellQuote(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
        if (c == '\'') {
            out += "'\\''";
        } else {
            out += c;
        }
    }
    return out + "'";
}

int RunCommand(const std::string& command, std::string* output) {
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return -1;
    }
    char buffer[4096];
    size_t n;
    // Output is read to its end even when it is discarded, before pclose waits for the exit. A
    // failed popen or a death by signal gives -1.
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        if (output != nullptr) {
            output->append(buffer, n);
        }
    }
    int status = ::pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool HaveProgram(const std::string& program) {
    return RunCommand("command -v " + ShellQuote(program) + " >/dev/null 2>&1") == 0;
}

namespace {

std::optional<std::vector<int16_t>> DecodeWith(const std::string& command) {
    std::string raw;
    if (RunCommand(command, &raw) != 0) {
        return std::nullopt;
    }
    // An odd trailing byte is dropped. The bytes are copied as they are, so they are read in the
    // host's byte order.
    std::vector<int16_t> samples(raw.size() / 2);
    std::memcpy(samples.data(), raw.data(), samples.size() * 2);
    return samples;
}

}  // namespace

std::optional<std::vector<int16_t>> SoxDecode(const std::filesystem::path& wav) {
    return DecodeWith("sox -q " + ShellQuote(wav.string()) +
                      " -t raw -e signed-integer -b 16 -L -c 1 - 2>/dev/null");
}

std::optional<std::vector<int16_t>> FfmpegDecode(const std::filesystem::path& wav) {
    return DecodeWith("ffmpeg -v error -nostdin -i " + ShellQuote(wav.string()) +
                      " -f s16le -acodec pcm_s16le -ac 1 - 2>/dev/null");
}

std::optional<int64_t> SoxSampleCount(const std::filesystem::path& wav) {
    std::string out;
    if (RunCommand("soxi -s " + ShellQuote(wav.string()) + " 2>/dev/null", &out) != 0) {
        return std::nullopt;
    }
    try {
        // stoll skips leading space and stops at the newline; output without a number throws and
        // gives nullopt.
        return std::stoll(out);
    } catch (...) {
        return std::nullopt;
    }
}

}  // namespace orvix::test
