/*
 * Parses recorder reply lines and maps parameter indexes to notification numbers. Words splits on
 * spaces, and ParseInt and ParseIndex accept only whole decimal integers. ParseParameterLine
 * accepts exactly "PARAM index value". NotifyNumberOf and PackParameter build the value sent with
 * each parameter notification.
 */
#include "device/RecorderProtocol.h"

#include <charconv>

namespace orvix::device {

// Runs of spaces yield no empty words, so " PARAM  3 7" gives three words.
std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t pos = 0;
    while (pos < line.size()) {
        const std::size_t end = line.find(' ', pos);
        const std::size_t stop = end == std::string_view::npos ? line.size() : end;
        if (stop > pos) {
            words.push_back(line.substr(pos, stop - pos));
        }
        pos = stop + 1;
    }
    return words;
}

std::optional<int32_t> ParseInt(std::string_view word) {
    int32_t value = 0;
    const char* end = word.data() + word.size();
    // from_chars accepts a leading minus but no plus or spaces. Any trailing characters reject the
    // word, as in "12x".
    const auto [ptr, ec] = std::from_chars(word.data(), end, value);
    if (word.empty() || ec != std::errc() || ptr != end) {
        return std::nullopt;
    }
    return value;
}

std::optional<int> ParseIndex(std::string_view word) {
    const auto value = ParseInt(word);
    if (!value || *value < 0 || *value >= kParameterCount) {
        return std::nullopt;
    }
    return *value;
}

std::optional<ParameterLine> ParseParameterLine(std::string_view line) {
    const auto words = Words(line);
    if (words.size() != 3 || words[0] != "PARAM") {
        return std::nullopt;
    }
    const auto index = ParseIndex(words[1]);
    const auto value = ParseInt(words[2]);
    if (!index || !value) {
        return std::nullopt;
    }
    return ParameterLine{*index, *value};
}

// Examples: 0 and 1 stay, 2 becomes 3, 13 becomes 14, 14 becomes 128, 19 becomes 20, 21 becomes
// 129, 22 gives -1, and 30 stays 30.
int NotifyNumberOf(int index) {
    // The receiver knows the year and the voltage under numbers of their own and leaves a gap
    // at 2 and 19; the reserved field has no number.
    if (index < 0 || index >= kParameterCount || index == 22) {
        return -1;
    }
    if (index == 14) {
        return 128;
    }
    if (index == 21) {
        return 129;
    }
    if ((index >= 2 && index <= 13) || index == 19 || index == 20) {
        return index + 1;
    }
    return index;
}

// The value keeps only its low 16 bits, so -1 packs as 0xFFFF in the high half.
uint32_t PackParameter(int number, int32_t value) {
    return (static_cast<uint32_t>(value) & 0xFFFFu) << 16 |
           (static_cast<uint32_t>(number) & 0xFFFFu);
}

}  // namespace orvix::device
