#pragma once
// Splits the bytes of a serial line into text lines ending in "\n" (a "\r" before it is
// dropped). A peer that never ends its line cannot make the buffer grow: whatever passes
// kMaxLine is thrown away up to the next newline and comes out as one line marked too long.
// One thread at a time.
#include <cstddef>
#include <optional>
#include <string>

namespace orvix::device {

struct TextLine {
    std::string text;
    bool tooLong = false;
};

class LineReader {
public:
    static constexpr std::size_t kMaxLine = 120;

    void Feed(const char* data, std::size_t size);
    // The next complete line, if one has arrived.
    std::optional<TextLine> Next();
    void Clear();

private:
    std::string partial_;
    bool discarding_ = false;
    std::string ready_;  // complete lines, each ending in '\n'; overlong ones as "\x01\n"
};

}  // namespace orvix::device
