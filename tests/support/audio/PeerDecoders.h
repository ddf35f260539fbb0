#pragma once
// Reference decoders no one here wrote: sox and ffmpeg, run as programs on a WAVE file.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace orvix::test {

// True when `program` is found on PATH.
bool HaveProgram(const std::string& program);

// The file's samples as signed 16-bit mono PCM, or nullopt when the peer fails to read it.
std::optional<std::vector<int16_t>> SoxDecode(const std::filesystem::path& wav);
std::optional<std::vector<int16_t>> FfmpegDecode(const std::filesystem::path& wav);
// The sample count sox reports from the header (soxi -s).
std::optional<int64_t> SoxSampleCount(const std::filesystem::path& wav);

// Runs a command through /bin/sh; returns its exit status and standard output.
int RunCommand(const std::string& command, std::string* output = nullptr);
std::string ShellQuote(const std::string& text);

}  // namespace orvix::test
