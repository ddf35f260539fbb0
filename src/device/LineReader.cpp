#include "device/LineReader.h"

namespace orvix::device {

namespace {
// Marks a line that was too long; never part of a real line because control bytes are dropped.
constexpr char kTooLongMark = '\x01';
}  // namespace

void LineReader::Feed(const char* data, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) {
        const char c = data[i];
        if (c == '\n') {
            if (discarding_) {
                ready_ += kTooLongMark;
            } else {
                if (!partial_.empty() && partial_.back() == '\r') {
                    partial_.pop_back();
                }
                ready_ += partial_;
            }
            ready_ += '\n';
            partial_.clear();
            discarding_ = false;
            continue;
        }
        if (discarding_) {
            continue;
        }
        // Only printable text and the "\r" of a "\r\n" belong to the protocol.
        const auto byte = static_cast<unsigned char>(c);
        if ((byte < 0x20 && c != '\r') || byte >= 0x7F) {
            continue;
        }
        if (partial_.size() >= kMaxLine) {
            partial_.clear();
            discarding_ = true;
            continue;
        }
        partial_ += c;
    }
    // Lines waiting to be taken stay bounded too: a flood drops the oldest.
    constexpr std::size_t kMaxReady = 64 * (kMaxLine + 2);
    if (ready_.size() > kMaxReady) {
        const std::size_t cut = ready_.find('\n', ready_.size() - kMaxReady);
        ready_.erase(0, cut == std::string::npos ? ready_.size() : cut + 1);
    }
}

std::optional<TextLine> LineReader::Next() {
    const std::size_t end = ready_.find('\n');
    if (end == std::string::npos) {
        return std::nullopt;
    }
    TextLine line;
    if (end == 1 && ready_[0] == kTooLongMark) {
        line.tooLong = true;
    } else {
        line.text = ready_.substr(0, end);
    }
    ready_.erase(0, end + 1);
    return line;
}

void LineReader::Clear() {
    partial_.clear();
    ready_.clear();
    discarding_ = false;
}

}  // namespace orvix::device
