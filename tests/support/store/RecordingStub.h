#pragma once
// Recording files of a given size for length and note tests: a recorder .wav (60-byte header,
// then zero audio) and an .xtr file (header length and format tag at 4 and 8, text area at 144).
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace orvix::test {

std::string WavStubBytes(size_t size);
std::string XtrStubBytes(size_t size, int32_t headerLength = 1440, int32_t formatTag = 49,
                         const std::string& text = "");

void WriteFileBytes(const std::filesystem::path& path, const std::string& bytes);

}  // namespace orvix::test
