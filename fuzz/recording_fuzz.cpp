// Recording files, .xtr and recorder .wav, as the player, the lists and the WAV export read them.
// Input: one byte of set-up (bit 0 .xtr rather than .wav, bit 1 decode on two threads, bits 2-3
// language, bit 4 export to WAV), one byte for the note buffer's size, two for the waveform's
// size, then the file. Every playback block is decoded and drawn; the notes, the marked segment
// and the lengths are read; the export must write a whole WAVE file or nothing.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "core/audio/DecodeJob.h"
#include "core/audio/GsmSampleReader.h"
#include "core/audio/PlaybackBlockDecoder.h"
#include "core/audio/RecordingFile.h"
#include "core/audio/RecordingNotes.h"
#include "core/audio/WavConversion.h"
#include "core/audio/WaveFileHeaders.h"
#include "core/audio/WaveOutDecoder.h"
#include "core/audio/WaveformBuilder.h"
#include "core/platform/TextCodec.h"
#include "core/settings/Settings.h"
#include "core/store/RecordRemark.h"
#include "core/store/RecordingLength.h"

namespace {

using namespace orvix;

constexpr size_t kSecondsDrawn = 4;

// Built once per process, since the entry point keeps it static; the constructor creates the
// recording and export folders so that later writes and the export can assume they exist.
struct Fixture {
    std::filesystem::path xtr;
    std::filesystem::path wav;
    std::filesystem::path exportFolder;

    Fixture() {
        const auto& scratch = fuzz::Scratch();
        std::filesystem::create_directories(scratch / "rec");
        xtr = scratch / "rec" / "20150101120000-I-123.xtr";
        wav = scratch / "rec" / "20150101120000-O-456.wav";
        exportFolder = scratch / "export";
        std::filesystem::create_directories(exportFolder);
    }
};

// Reads four bytes at `at` as a little-endian value: the loop runs from the highest byte down,
// shifting each in, so bytes 01 02 03 04 give 0x04030201. The caller must ensure at + 4 <= size.
uint32_t Le32(const std::string& bytes, size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) {
        v = v << 8 | static_cast<uint8_t>(bytes[at + static_cast<size_t>(i)]);
    }
    return v;
}

// Every block through the decoder the player uses, checked against the block layout.
std::vector<int16_t> DecodeBlocks(const RecordingFile& file, std::span<const uint8_t> bytes) {
    const PlaybackLayout& layout = file.Layout();
    std::vector<int16_t> pcm;
    std::vector<int16_t> block(kMaxBlockSamples);
    std::vector<int16_t> played;
    // One decoder is reused for all blocks in file order, giving the single sequential stream that
    // the threaded decode is compared against.
    RecordingDecoder gsm;
    WaveOutDecoder output(layout.outputType);
    FUZZ_CHECK(output.IsValid());
    int64_t audioBytes = 0;
    for (int64_t i = 0; i < file.BlockCount(); ++i) {
        int n = 0;
        const uint8_t* data = file.BlockData(i, n);
        FUZZ_CHECK(data != nullptr && n > 0 && n <= layout.blockBytes);
        const size_t at = static_cast<size_t>(layout.dataOffset + i * layout.blockBytes);
        FUZZ_CHECK(at + static_cast<size_t>(n) <= bytes.size());
        FUZZ_CHECK(std::memcmp(data, bytes.data() + at, static_cast<size_t>(n)) == 0);
        audioBytes += n;
        int count = DecodePlaybackBlock(layout.formatTag, data, n, gsm, block.data());
        // This count must match SamplesInBlock, because CheckDecodeAll builds its per-block
        // offsets from SamplesInBlock alone.
        FUZZ_CHECK(count == SamplesInBlock(layout.formatTag, n));
        pcm.insert(pcm.end(), block.begin(), block.begin() + count);
        // What the wave output is handed: decoded GSM as PCM, every other coding as it is.
        if (layout.outputType == WAVEOUT_PCM16) {
            // PCM16 output is handed count * 2 bytes of 16-bit samples and must give back exactly
            // count samples.
            output.Decode(reinterpret_cast<const uint8_t*>(block.data()),
                          static_cast<size_t>(count) * 2, played);
            FUZZ_CHECK(played.size() == static_cast<size_t>(count));
        } else {
            output.Decode(data, static_cast<size_t>(n), played);
        }
    }
    int n = 0;
    // Asking for the block one past the end must return null and set n to 0.
    FUZZ_CHECK(file.BlockData(file.BlockCount(), n) == nullptr && n == 0);
    // Every byte after the header belongs to a block. For example, with dataOffset 512, blockBytes
    // 1000 and a 2700-byte file, blocks of 1000, 1000 and 188 bytes sum to 2188, which is 2700 -
    // 512.
    if (file.BlockCount() > 0) {
        FUZZ_CHECK(audioBytes == file.FileSize() - layout.dataOffset);
    }
    return pcm;
}

// The waveform's decoding, on one or two threads, gives what the player decodes; with GSM the
// second thread's stream joins the first one's only approximately.
void CheckDecodeAll(const std::shared_ptr<const RecordingFile>& opened,
                    const std::vector<int16_t>& pcm, int threads) {
    const RecordingFile& file = *opened;
    // Prefix sums of samples per block: offsets[i] is where block i starts in pcm, and offsets has
    // BlockCount + 1 entries.
    std::vector<size_t> offsets{0};
    for (int64_t i = 0; i < file.BlockCount(); ++i) {
        int n = 0;
        file.BlockData(i, n);
        offsets.push_back(offsets.back() +
                          static_cast<size_t>(SamplesInBlock(file.Layout().formatTag, n)));
    }
    const bool exact = file.Layout().formatTag != kFormatGsm610;
    // With two threads, a GSM stream is compared exactly only for its first half. For example,
    // with 7 blocks, blocks 0 to 2 are compared.
    const int64_t exactUpTo = threads < 2 ? file.BlockCount() : file.BlockCount() / 2;
    // Counts callbacks per block; each block must be reported exactly once.
    std::vector<int> seen(static_cast<size_t>(file.BlockCount()), 0);
    DecodeJob job;
    job.Start(opened, threads, [&](int64_t block, const int16_t* samples, int count) {
        FUZZ_CHECK(block >= 0 && block < file.BlockCount());
        auto b = static_cast<size_t>(block);
        ++seen[b];
        FUZZ_CHECK(static_cast<size_t>(count) == offsets[b + 1] - offsets[b]);
        if (exact || block < exactUpTo) {
            FUZZ_CHECK(std::equal(samples, samples + count,
                                  pcm.begin() + static_cast<std::ptrdiff_t>(offsets[b])));
        }
    });
    // Join must come before BlocksDecoded and seen are read.
    job.Join();
    FUZZ_CHECK(job.BlocksDecoded() == file.BlockCount());
    FUZZ_CHECK(std::all_of(seen.begin(), seen.end(), [](int s) { return s == 1; }));
}

void DrawWaveform(const std::vector<int16_t>& pcm, int width, int height) {
    if (pcm.empty()) {
        return;
    }
    // Rounds the length up to whole seconds, so kSampleRate + 1 samples count as 2 seconds.
    const int seconds = static_cast<int>((pcm.size() + kSampleRate - 1) / kSampleRate);
    WaveformBuilder builder(width, height, height);
    std::vector<WaveformSpan> spans;
    for (size_t s = 0; s < kSecondsDrawn && s * kSampleRate < pcm.size(); ++s) {
        const size_t from = s * kSampleRate;
        // The last drawn second may be partial, so only the samples that remain are passed.
        const int count = static_cast<int>(std::min<size_t>(kSampleRate, pcm.size() - from));
        builder.BuildSecond(pcm.data() + from, count, static_cast<int>(s), seconds, spans);
        // Within each second, span x values must strictly increase and stay below width, and each
        // span must lie inside height with top <= bottom.
        int lastX = -1;
        for (const WaveformSpan& span : spans) {
            FUZZ_CHECK(span.x > lastX && span.x < width);
            FUZZ_CHECK(span.top >= 0 && span.top <= span.bottom && span.bottom < height);
            lastX = span.x;
        }
    }
}

void CheckNotes(const std::string& path, std::span<const uint8_t> bytes, const RecordingFile& file,
                size_t noteSize) {
    // The byte after the text area must come back as a terminator.
    char area[kTextAreaSize + 1];
    FUZZ_CHECK(ReadTextArea(path, area));
    FUZZ_CHECK(area[kTextAreaSize] == 0);
    // Number of text-area bytes the file really holds; a file that ends before kTextAreaOffset
    // holds none, and nothing is compared.
    const size_t inFile = bytes.size() > kTextAreaOffset
                              ? std::min<size_t>(kTextAreaSize, bytes.size() - kTextAreaOffset)
                              : 0;
    if (inFile > 0) {
        FUZZ_CHECK(std::memcmp(area, bytes.data() + kTextAreaOffset, inFile) == 0);
    }

    int start = 0;
    int end = 0;
    // For an xtr file with a marked segment, the text area must yield the same bounds as
    // RecordingFile.
    bool marked = ReadMarkedSegment(std::string_view(area, kTextAreaSize), start, end);
    if (file.IsXtr() && file.HasMarkedSegment()) {
        FUZZ_CHECK(marked && start == file.SegmentStart() && end == file.SegmentEnd());
    }

    // Zeroed as the callers' buffers are, with a guard byte after the part handed over.
    char note[kRemarkBufferSize + 1];
    std::memset(note, 0, sizeof note);
    // noteSize is at most kRemarkBufferSize, so the guard byte always lies inside the array and
    // must survive the read.
    note[noteSize] = 0x55;
    bool hasNote = ReadRecordingNote(path, note, noteSize);
    // Only xtr files can yield a note.
    FUZZ_CHECK(!hasNote || file.IsXtr());
    FUZZ_CHECK(note[noteSize] == 0x55);
    if (hasNote) {
        std::string shown =
            DecodeRemarkBytes(std::span<const char>(note, noteSize), CurrentLanguage());
        FUZZ_CHECK(Utf8ToUtf16(shown).size() <= 64);
    }
}

void CheckExport(const std::string& source, std::span<const uint8_t> bytes,
                 const Fixture& fixture) {
    // A destination left from an earlier input is removed first, so the folder checks see only
    // this export.
    const std::string destination = MakeExportName(source, fixture.exportFolder.string() + "/");
    std::error_code ec;
    std::filesystem::remove(destination, ec);
    RecordingDecoder decoder;
    ExportStatus status = ConvertRecordingToWav(source, destination, decoder);
    // A failed export must leave the export folder empty.
    if (status != ExportStatus::kConverted) {
        FUZZ_CHECK(std::filesystem::is_empty(fixture.exportFolder));
        return;
    }
    // Nothing but the finished file is left behind.
    FUZZ_CHECK(std::distance(std::filesystem::directory_iterator(fixture.exportFolder),
                             std::filesystem::directory_iterator()) == 1);
    const std::string out = fuzz::ReadBytes(destination);
    // A successful export implies audio after the xtr header; n counts those audio bytes.
    FUZZ_CHECK(bytes.size() > static_cast<size_t>(kXtrHeaderSize) && out.size() >= 58);
    const size_t n = bytes.size() - kXtrHeaderSize;
    const std::string_view audio = fuzz::AsText(bytes.subspan(kXtrHeaderSize));
    FUZZ_CHECK(out.compare(0, 4, "RIFF") == 0 && out.compare(8, 4, "WAVE") == 0);
    // The format tag is read from input bytes 8 to 11 as little-endian.
    const uint32_t tag = Le32(std::string(bytes.begin() + 8, bytes.begin() + 12), 0);
    switch (tag) {
        case kFormatMuLaw:
            // Odd-length audio is padded by one byte, so n = 101 gives header + 102. The RIFF size
            // field plus 8 must equal the file size.
            FUZZ_CHECK(out.size() == kMuLawWaveHeaderSize + n + (n & 1));
            FUZZ_CHECK(Le32(out, 4) + 8 == out.size());
            FUZZ_CHECK(out.compare(kMuLawWaveHeaderSize, n, audio) == 0);
            break;
        case kFormatImaAdpcm: {
            // Whole 256-byte units only.
            const size_t kept = n / 256 * 256;
            // For example, n = 700 keeps 512 bytes.
            FUZZ_CHECK(out.size() == kImaWaveHeaderSize + kept);
            FUZZ_CHECK(out.compare(kImaWaveHeaderSize, kept, audio.substr(0, kept)) == 0);
            break;
        }
        case kFormatGsm610: {
            // Rounds samples up to 320-sample blocks of 65 bytes each: 641 samples give 3 blocks
            // and 195 data bytes, plus one pad byte because 3 is odd.
            const size_t blocks = (GsmChunkSamples(static_cast<int64_t>(n)) + 319) / 320;
            FUZZ_CHECK(Le32(out, 56) == blocks * 65);
            FUZZ_CHECK(out.size() == kGsmWaveHeaderSize + blocks * 65 + (blocks & 1));
            FUZZ_CHECK(Le32(out, 4) + 8 == out.size());
            break;
        }
        default:
            // Any other tag must never convert.
            FUZZ_CHECK(false);
    }
    std::filesystem::remove(destination, ec);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Fixture fixture;
    fuzz::ByteReader in(data, size);
    const uint8_t setup = in.Byte();
    const bool xtr = (setup & 1) != 0;
    const int threads = (setup & 2) != 0 ? 2 : 1;
    SetCurrentLanguage((setup >> 2) & 3);
    const bool exportWav = (setup & 16) != 0;
    // noteSize falls in 0 to kRemarkBufferSize, width in 1 to 1021 and height in 1 to 511.
    const size_t noteSize = in.Byte() % (kRemarkBufferSize + 1);
    const int width = 1 + in.Byte() * 4;
    const int height = 1 + in.Byte() * 2;
    std::span<const uint8_t> bytes = in.Rest();

    const std::string path = (xtr ? fixture.xtr : fixture.wav).string();
    fuzz::WriteBytes(path, bytes);

    auto opened = std::make_shared<RecordingFile>();
    RecordingFile& file = *opened;
    RecordingFile::OpenResult result = file.Open(path);
    // The file was just written, so it must open. kEmpty holds exactly when the input is empty,
    // and kOk exactly when there is at least one block.
    FUZZ_CHECK(result != RecordingFile::OpenResult::kNotOpenable);
    FUZZ_CHECK((result == RecordingFile::OpenResult::kEmpty) == bytes.empty());
    FUZZ_CHECK((result == RecordingFile::OpenResult::kOk) == (file.BlockCount() > 0));
    FUZZ_CHECK(file.IsXtr() == (xtr && !bytes.empty()));
    if (file.HasMarkedSegment()) {
        FUZZ_CHECK(file.SegmentStart() < file.SegmentEnd());
    }

    // The sequential decode runs first because its samples are the reference for the threaded
    // decode and the drawing.
    std::vector<int16_t> pcm = DecodeBlocks(file, bytes);
    CheckDecodeAll(opened, pcm, threads);
    DrawWaveform(pcm, width, height);
    CheckNotes(path, bytes, file, noteSize);
    // The lengths are not checked; these calls only have to return.
    GetRecordingSeconds(path);
    GetRecordingSecondsForLog(path);
    if (exportWav) {
        CheckExport(path, bytes, fixture);
    }
    return 0;
}
