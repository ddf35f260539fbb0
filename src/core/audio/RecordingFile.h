#pragma once
// A recording file as the player opens it: its kind, the .xtr header fields, the playback layout,
// the block count and the marked segment. Reads the whole file; used by one thread at a time.
#include <cstdint>
#include <memory>
#include <string>

#include "core/audio/RecordingFormat.h"

namespace orvix {

class RecordingFile {
public:
    enum class OpenResult { kOk, kNotOpenable, kEmpty, kShorterThanHeader };

    // Reads `path` (native). A file no longer than its data offset, an .xtr file too short for
    // its header fields, or one whose header length is negative has no blocks:
    // kShorterThanHeader.
    OpenResult Open(const std::string& path);

    bool IsXtr() const { return xtr_; }
    const XtrHeader& Header() const { return header_; }
    const PlaybackLayout& Layout() const { return layout_; }
    int64_t FileSize() const { return size_; }
    int64_t BlockCount() const { return blockCount_; }

    bool HasMarkedSegment() const { return segmentEnd_ > segmentStart_; }
    int SegmentStart() const { return segmentStart_; }
    int SegmentEnd() const { return segmentEnd_; }

    // The raw bytes of block `index` (the last one may be short); empty past the end.
    const uint8_t* BlockData(int64_t index, int& byteCount) const;

private:
    bool xtr_ = false;
    XtrHeader header_;
    PlaybackLayout layout_;
    int64_t blockCount_ = 0;
    int segmentStart_ = 0;
    int segmentEnd_ = 0;
    std::unique_ptr<uint8_t[]> data_;  // the whole file, read once
    int64_t size_ = 0;
};

}  // namespace orvix
