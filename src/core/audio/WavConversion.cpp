#include "core/audio/WavConversion.h"

#include <algorithm>
#include <limits>
#include <new>
#include <optional>
#include <vector>

#include "core/audio/GsmSampleReader.h"
#include "core/audio/GsmWaveEncoder.h"
#include "core/audio/GsmWaveRepacker.h"
#include "core/audio/GsmWaveTranscoder.h"
#include "core/audio/RecordingFormat.h"
#include "core/audio/WaveFileHeaders.h"
#include "core/platform/File.h"
#include "core/platform/ReplacementFile.h"

namespace orvix {

namespace {

constexpr size_t kCopyChunk = 1 << 16;

// The GSM 6.10 WAVE file of the `n` bytes of audio: its frames repacked (nothing when a frame is
// damaged, as the blocks written so far are then to be written over) or, given `decoder`, decoded
// and encoded again.
std::optional<ExportStatus> WriteGsmWave(const File& source, int64_t n, ReplacementFile& out,
                                         RecordingDecoder* decoder) {
    const size_t samples = GsmChunkSamples(n);
    const size_t blocks = GsmWaveBlocksFor(n);
    if (blocks > std::numeric_limits<uint32_t>::max() / kGsmWaveBlockSamples) {
        return ExportStatus::kNotWritable;  // more samples than a RIFF header can count
    }
    // The sample count is that of the recording: a player stops there, before the padding that
    // fills the last block of an odd frame count.
    const auto dataBytes = static_cast<uint32_t>(blocks * kGsmWaveBlockBytes);
    const auto header = GsmWaveHeader(dataBytes, static_cast<uint32_t>(samples));
    if (!out.WriteAt(0, header.data(), header.size())) {
        return ExportStatus::kNotWritable;
    }
    auto sink = [&out](size_t first, const uint8_t* data, size_t count) {
        return out.WriteAt(kGsmWaveHeaderSize + static_cast<int64_t>(first * kGsmWaveBlockBytes),
                           data, count * kGsmWaveBlockBytes);
    };
    if (decoder == nullptr) {
        switch (RepackGsmToWaveBlocks(source, kXtrHeaderSize, n, sink)) {
            case RepackResult::kDone:
                break;
            case RepackResult::kDamagedFrame:
                return std::nullopt;
            case RepackResult::kReadFailed:
                return ExportStatus::kSourceNotOpenable;
            case RepackResult::kWriteFailed:
                return ExportStatus::kNotWritable;
            case RepackResult::kNoCodec:
                return ExportStatus::kOutOfMemory;
        }
    } else {
        switch (TranscodeGsmToWaveBlocks(source, kXtrHeaderSize, n, *decoder, sink)) {
            case TranscodeResult::kDone:
                break;
            case TranscodeResult::kReadFailed:
                return ExportStatus::kSourceNotOpenable;  // shrank or failed while being read
            case TranscodeResult::kWriteFailed:
                return ExportStatus::kNotWritable;
            case TranscodeResult::kNoCodec:
                return ExportStatus::kOutOfMemory;
        }
    }
    const uint8_t pad = 0;
    if ((dataBytes & 1) != 0 && !out.WriteAt(kGsmWaveHeaderSize + int64_t{dataBytes}, &pad, 1)) {
        return ExportStatus::kNotWritable;
    }
    return ExportStatus::kConverted;
}

// The frames are repacked without loss, up to the last good one: a recording cut short may end
// in bytes never written, which play as silence. A damaged frame before a good one makes the
// whole recording decoded and encoded again instead.
ExportStatus ConvertGsm(const File& source, int64_t n, const std::string& destination,
                        RecordingDecoder& decoder) {
    // Less than a second cannot be converted.
    if (GsmChunkSamples(n) < 8000) {
        return ExportStatus::kUnderASecond;
    }
    const int64_t whole = GsmAudioBeforeDamagedEnd(source, kXtrHeaderSize, n);
    if (whole < 0) {
        return ExportStatus::kSourceNotOpenable;
    }
    ReplacementFile out;
    if (!out.Create(destination)) {
        return ExportStatus::kNotWritable;
    }
    std::optional<ExportStatus> status;
    if (GsmChunkSamples(whole) >= 8000) {
        status = WriteGsmWave(source, whole, out, nullptr);
    }
    if (!status) {
        status = WriteGsmWave(source, n, out, &decoder);
    }
    if (*status != ExportStatus::kConverted) {
        return *status;
    }
    return out.Commit() ? ExportStatus::kConverted : ExportStatus::kNotWritable;
}

// `padOdd`: a RIFF chunk of odd size is followed by a pad byte.
ExportStatus CopyWithHeader(const File& source, int64_t n, const uint8_t* header, size_t headerSize,
                            bool padOdd, const std::string& destination) {
    ReplacementFile out;
    if (!out.Create(destination) || !out.Append(header, headerSize)) {
        return ExportStatus::kNotWritable;
    }
    std::vector<uint8_t> buffer;
    try {
        buffer.resize(kCopyChunk);
    } catch (const std::bad_alloc&) {
        return ExportStatus::kOutOfMemory;
    }
    for (int64_t done = 0; done < n;) {
        size_t want = static_cast<size_t>(std::min<int64_t>(kCopyChunk, n - done));
        int64_t got = source.ReadAt(kXtrHeaderSize + done, buffer.data(), want);
        if (got <= 0) {
            return ExportStatus::kSourceNotOpenable;  // shrank or failed while being read
        }
        if (!out.Append(buffer.data(), static_cast<size_t>(got))) {
            return ExportStatus::kNotWritable;
        }
        done += got;
    }
    const uint8_t pad = 0;
    if (padOdd && (n & 1) != 0 && !out.Append(&pad, 1)) {
        return ExportStatus::kNotWritable;
    }
    return out.Commit() ? ExportStatus::kConverted : ExportStatus::kNotWritable;
}

}  // namespace

ExportStatus ConvertRecordingToWav(const std::string& source, const std::string& destination,
                                   RecordingDecoder& decoder) {
    // Read-only: a recording on a write-protected card converts too.
    if (!IsRegularFile(source)) {
        return ExportStatus::kSourceNotOpenable;
    }
    File file = File::OpenRead(source);
    if (!file.IsOpen()) {
        return ExportStatus::kSourceNotOpenable;
    }
    int64_t size = file.Size();
    if (size < 0) {
        return ExportStatus::kSourceNotOpenable;
    }
    int64_t n = size - kXtrHeaderSize;
    if (n < kGsmFrameBytes) {
        return ExportStatus::kTooSmall;
    }
    unsigned char first[12];
    if (file.ReadAt(0, first, sizeof first) != static_cast<int64_t>(sizeof first)) {
        return ExportStatus::kSourceNotOpenable;
    }
    int32_t tag = ParseXtrHeader(first).formatTag;
    if (tag != kFormatGsm610 && tag != kFormatImaAdpcm && tag != kFormatMuLaw &&
        tag != kFormatALaw) {
        return ExportStatus::kOtherFormat;
    }
    // A part unit at the end holds no whole IMA ADPCM block that a player could take.
    if (tag == kFormatImaAdpcm) {
        n -= n % kImaUnitBytes;
        if (n == 0) {
            return ExportStatus::kTooSmall;
        }
    }
    if (IsSameFile(file, destination)) {
        return ExportStatus::kNotWritable;  // never write over the recording itself
    }
    if (n > std::numeric_limits<uint32_t>::max() - kImaWaveHeaderSize) {
        return ExportStatus::kNotWritable;  // more than a RIFF file can describe
    }
    if (tag == kFormatGsm610) {
        return ConvertGsm(file, n, destination, decoder);
    }
    auto audioBytes = static_cast<uint32_t>(n);
    if (tag == kFormatImaAdpcm) {
        auto header = ImaWaveHeader(audioBytes);
        return CopyWithHeader(file, n, header.data(), header.size(), false, destination);
    }
    auto header = tag == kFormatALaw ? ALawWaveHeader(audioBytes) : MuLawWaveHeader(audioBytes);
    return CopyWithHeader(file, n, header.data(), header.size(), true, destination);
}

std::string MakeExportName(std::string_view source, std::string_view folder) {
    size_t separator = source.find_last_of("\\/");
    std::string name(separator == std::string_view::npos ? source : source.substr(separator + 1));
    for (size_t at = name.find(".xtr"); at != std::string::npos; at = name.find(".xtr", at + 4)) {
        name.replace(at, 4, ".wav");
    }
    std::string out(folder);
    out += name;
    return out;
}

}  // namespace orvix
