/*
 * Opens a recording whose kind comes from its name. It remembers which file was opened by device
 * and inode, then either loads the whole file into memory or keeps it open. For .xtr files it
 * reads the 12 header bytes and the text area to fix the layout and the marked segment. BlockData
 * serves only the in-memory copy, while ReadBlock reads from memory or from the open file. Both
 * place block i at dataOffset + i × blockBytes and cut the last block short.
 */
#include "core/audio/RecordingFile.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <new>

#include "core/audio/RecordingNotes.h"

namespace orvix {

RecordingFile::OpenResult RecordingFile::Open(const std::string& path, Reading reading) {
    *this = RecordingFile();
    xtr_ = IsXtrRecording(path);
    layout_ = xtr_ ? LayoutForXtr(header_) : LayoutForRecorderWav();
    File file = File::OpenRead(path);
    struct stat st {};
    if (!file.IsOpen() || ::fstat(file.Descriptor(), &st) != 0) {
        return OpenResult::kNotOpenable;
    }
    device_ = st.st_dev;
    inode_ = st.st_ino;
    const int64_t size = st.st_size;
    if (size == 0) {
        return OpenResult::kEmpty;
    }
    if (reading == Reading::kWhole) {
        data_.reset(new (std::nothrow) uint8_t[static_cast<size_t>(size)]);
        if (data_ == nullptr || file.ReadAt(0, data_.get(), static_cast<size_t>(size)) != size) {
            data_.reset();
            return OpenResult::kNotOpenable;
        }
    }
    size_ = size;
    if (xtr_) {
        // The header fields and the text area, as much of them as the file holds.
        unsigned char head[kTextAreaOffset + kTextAreaSize] = {};
        if (file.ReadAt(0, head, std::min<size_t>(sizeof head, static_cast<size_t>(size))) < 0) {
            return OpenResult::kNotOpenable;
        }
        unsigned char first[12];
        std::memcpy(first, head, sizeof first);
        header_ = ParseXtrHeader(first);
        layout_ = LayoutForXtr(header_);
        char text[kTextAreaSize + 1] = {};
        std::memcpy(text, head + kTextAreaOffset, kTextAreaSize);
        int start = 0;
        int end = 0;
        if (ReadMarkedSegment(text, start, end)) {
            segmentStart_ = start;
            segmentEnd_ = end;
        }
    }
    if (reading == Reading::kOnDemand) {
        file_ = std::move(file);
    }
    // An .xtr file too short to hold its header fields has no audio to speak of.
    blockCount_ = xtr_ && size < 12 ? 0 : orvix::BlockCount(layout_, size);
    return blockCount_ > 0 ? OpenResult::kOk : OpenResult::kShorterThanHeader;
}

const uint8_t* RecordingFile::BlockData(int64_t index, int& byteCount) const {
    byteCount = 0;
    if (index < 0 || index >= blockCount_ || data_ == nullptr) {
        return nullptr;
    }
    int64_t offset = layout_.dataOffset + index * layout_.blockBytes;
    // The last block is cut to what the file holds. With a 60-byte offset, 4096-byte blocks and a
    // 5000-byte file, block 1 starts at 4156 and has 844 bytes.
    byteCount = static_cast<int>(std::min<int64_t>(layout_.blockBytes, FileSize() - offset));
    return data_.get() + offset;
}

int RecordingFile::ReadBlock(int64_t index, uint8_t* out) const {
    if (index < 0 || index >= blockCount_) {
        return 0;
    }
    int64_t offset = layout_.dataOffset + index * layout_.blockBytes;
    auto count = static_cast<int>(std::min<int64_t>(layout_.blockBytes, FileSize() - offset));
    if (data_ != nullptr) {
        std::memcpy(out, data_.get() + offset, static_cast<size_t>(count));
        return count;
    }
    // A file cut short since it was opened is refused rather than read as silence.
    return file_.ReadAt(offset, out, static_cast<size_t>(count)) == count ? count : -1;
}

bool RecordingFile::IsStoredAt(const std::filesystem::path& path) const {
    struct stat st {};
    return (device_ != 0 || inode_ != 0) && ::stat(path.c_str(), &st) == 0 &&
           st.st_dev == device_ && st.st_ino == inode_;
}

}  // namespace orvix
