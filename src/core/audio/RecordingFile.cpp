#include "core/audio/RecordingFile.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "core/audio/RecordingNotes.h"
#include "core/platform/File.h"

namespace orvix {

RecordingFile::OpenResult RecordingFile::Open(const std::string& path) {
    *this = RecordingFile();
    File file = File::OpenRead(path);
    if (!file.IsOpen()) {
        return OpenResult::kNotOpenable;
    }
    int64_t size = file.Size();
    if (size < 0) {
        return OpenResult::kNotOpenable;
    }
    if (size == 0) {
        return OpenResult::kEmpty;
    }
    data_.reset(new (std::nothrow) uint8_t[static_cast<size_t>(size)]);
    if (data_ == nullptr) {
        return OpenResult::kNotOpenable;
    }
    if (file.ReadAt(0, data_.get(), static_cast<size_t>(size)) != size) {
        data_.reset();
        return OpenResult::kNotOpenable;
    }
    size_ = size;
    xtr_ = IsXtrRecording(path);
    if (xtr_) {
        unsigned char first[12] = {};
        std::memcpy(first, data_.get(), std::min<size_t>(sizeof first, static_cast<size_t>(size)));
        header_ = ParseXtrHeader(first);
        layout_ = LayoutForXtr(header_);
        char text[kTextAreaSize + 1] = {};
        if (size > kTextAreaOffset) {
            std::memcpy(
                text, data_.get() + kTextAreaOffset,
                std::min<size_t>(kTextAreaSize, static_cast<size_t>(size - kTextAreaOffset)));
        }
        int start = 0;
        int end = 0;
        if (ReadMarkedSegment(text, start, end)) {
            segmentStart_ = start;
            segmentEnd_ = end;
        }
    } else {
        layout_ = LayoutForRecorderWav();
    }
    // An .xtr file too short to hold its header fields has no audio to speak of.
    blockCount_ = xtr_ && size < 12 ? 0 : orvix::BlockCount(layout_, size);
    return blockCount_ > 0 ? OpenResult::kOk : OpenResult::kShorterThanHeader;
}

const uint8_t* RecordingFile::BlockData(int64_t index, int& byteCount) const {
    byteCount = 0;
    if (index < 0 || index >= blockCount_) {
        return nullptr;
    }
    int64_t offset = layout_.dataOffset + index * layout_.blockBytes;
    byteCount = static_cast<int>(std::min<int64_t>(layout_.blockBytes, FileSize() - offset));
    return data_.get() + offset;
}

}  // namespace orvix
