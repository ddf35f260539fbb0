#pragma once
// A recording file as the player opens it: its kind, the .xtr header fields, the playback layout,
// the block count and the marked segment. The player reads the whole file at once; the
// command-line tool reads blocks on demand, so its memory does not grow with the file. Used by one
// thread at a time, except that BlockData and ReadBlock may be called from several at once.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "core/audio/RecordingFormat.h"
#include "core/platform/File.h"

namespace orvix {

class RecordingFile {
public:
    enum class OpenResult { kOk, kNotOpenable, kEmpty, kShorterThanHeader };
    enum class Reading { kWhole, kOnDemand };

    // Reads `path` (native): its kind always comes from its name, even when it cannot be read. A
    // file no longer than its data offset, an .xtr file too short for its header fields, or one
    // whose header length is negative has no blocks: kShorterThanHeader.
    OpenResult Open(const std::string& path, Reading reading = Reading::kWhole);

    bool IsXtr() const { return xtr_; }
    const XtrHeader& Header() const { return header_; }
    const PlaybackLayout& Layout() const { return layout_; }
    int64_t FileSize() const { return size_; }
    int64_t BlockCount() const { return blockCount_; }

    bool HasMarkedSegment() const { return segmentEnd_ > segmentStart_; }
    int SegmentStart() const { return segmentStart_; }
    int SegmentEnd() const { return segmentEnd_; }

    // The raw bytes of block `index` (the last one may be short); empty past the end and when
    // opened for reading on demand.
    const uint8_t* BlockData(int64_t index, int& byteCount) const;
    // Copies block `index` into `out` (kMaxBlockBytes); its byte count, 0 past the end, -1 when
    // the file can no longer be read in full.
    int ReadBlock(int64_t index, uint8_t* out) const;

    // True when `path` (links followed) names this recording, under any of its names.
    bool IsStoredAt(const std::filesystem::path& path) const;

private:
    bool xtr_ = false;
    XtrHeader header_;
    PlaybackLayout layout_;
    int64_t blockCount_ = 0;
    int segmentStart_ = 0;
    int segmentEnd_ = 0;
    std::unique_ptr<uint8_t[]> data_;  // the whole file, when read at once
    File file_;                        // kept open to read blocks on demand
    int64_t size_ = 0;
    uint64_t device_ = 0;  // which file was opened, whatever its name
    uint64_t inode_ = 0;
};

}  // namespace orvix
