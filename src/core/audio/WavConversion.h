#pragma once
// Turns one .xtr recording into a standard RIFF WAVE file: GSM 06.10 frames are repacked as GSM
// 6.10 WAVE without loss (a recording with a damaged frame is decoded and encoded again); mu-law
// and A-law audio gets a WAVE header in front of its unchanged bytes, IMA ADPCM too for its whole
// 256-byte units. The source is only
// read; an existing destination is replaced only by a complete new file. Used by one thread at a
// time per decoder.
#include <string>
#include <string_view>

#include "core/audio/RecordingDecoder.h"

namespace orvix {

enum class ExportStatus {
    kConverted,
    kSourceNotOpenable,
    kTooSmall,
    kOutOfMemory,
    kNotWritable,
    kOtherFormat,   // nothing written
    kUnderASecond,  // GSM audio shorter than a second; nothing written
};

// `source` and `destination` are native paths. The audio is taken from byte 1440 whatever the
// header length says. `decoder` starts a new stream for each GSM file.
ExportStatus ConvertRecordingToWav(const std::string& source, const std::string& destination,
                                   RecordingDecoder& decoder);

// The destination of `source` in `folder`: the file name after the last '\' or '/', every ".xtr"
// in it replaced by ".wav", appended to the folder text as it stands.
std::string MakeExportName(std::string_view source, std::string_view folder);

}  // namespace orvix
