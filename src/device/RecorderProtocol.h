#pragma once
// The text protocol between the device library and a recorder (docs/device-protocol.md): one
// message per line, words separated by single spaces, numbers in decimal. Parsing never trusts
// the peer: a message is taken only when every word is where it should be.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvix::device {

inline constexpr int kParameterCount = 31;
inline constexpr char kHelloAnswer[] = "OK HELLO VESK-RECORDER 1";
// Request numbers stay below 65536: a written notification carries only the low 16 bits.
inline constexpr uint32_t kMaxRequest = 0xFFFF;

std::vector<std::string_view> Words(std::string_view line);
// A whole word as a signed 32-bit number ("-5", "180"); nothing else.
std::optional<int32_t> ParseInt(std::string_view word);
// A parameter index 0..30.
std::optional<int> ParseIndex(std::string_view word);

struct ParameterLine {
    int index = 0;
    int32_t value = 0;
};
// "PARAM <index> <value>".
std::optional<ParameterLine> ParseParameterLine(std::string_view line);

// The number a parameter notification carries for record field `index`; -1 for the reserved
// field, which is never reported.
int NotifyNumberOf(int index);
// The notification's packed value: number in the low word, value as 16 unsigned bits above it.
uint32_t PackParameter(int number, int32_t value);

}  // namespace orvix::device
