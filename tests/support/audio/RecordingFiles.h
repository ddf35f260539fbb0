#pragma once
// Builders of recorder files for tests: an .xtr file (1440-byte header with header length, format
// tag and a text area) and a recorder .wav (60-byte IMA ADPCM header).
#include <cstdint>
#include <string>
#include <string_view>

namespace orvix::test {

struct XtrOptions {
    int32_t formatTag = 49;
    int32_t headerLength = 1440;
    std::string text;  // placed at byte 144, at most 1024 bytes
};

std::string MakeXtr(std::string_view audio, const XtrOptions& options);
std::string MakeXtr(std::string_view audio, int32_t formatTag, std::string_view text = {});
std::string MakeRecorderWav(std::string_view imaUnits);

// Little-endian fields of a byte string, for checking headers.
uint32_t U32At(std::string_view bytes, size_t offset);
uint16_t U16At(std::string_view bytes, size_t offset);

}  // namespace orvix::test
