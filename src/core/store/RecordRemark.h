#pragma once
// The remark shown for a device type 1 record: the 32 remark bytes the card stored with the record
// ("RM:" in rawRecord 5..7, the bytes at 8..39), else the note line of its .xtr recording. The
// bytes are GBK (code page 936) when one of the first 32 is neither a blank nor a letter or digit,
// else in the system ANSI code page. Any thread (reads the recording for the note).
#include <optional>
#include <span>
#include <string>

#include "core/store/CallRecord.h"
#include "core/store/DrivePaths.h"

namespace orvix {

inline constexpr size_t kRemarkBufferSize = 64;

// UTF-8 remark text in CurrentLanguage(); nothing when the record has no remark and its recording
// no note.
// `resolve` finds the recording of `filePath`.
std::optional<std::string> ReadRemark(const CallRecord& record,
                                      const PathResolver& resolve = SystemPathResolver());

// Decodes remark bytes (up to their first 0) as described above for `language` (its ANSI code
// page, AnsiCodePageFor(); GBK text is shown in Traditional characters when the language is
// Traditional Chinese).
std::string DecodeRemarkBytes(std::span<const char> bytes, int language);

}  // namespace orvix
