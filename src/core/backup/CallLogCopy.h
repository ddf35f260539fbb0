#pragma once
// The copy of CallLog.dat the repair keeps as CallLog_BK.dat before it appends. It is made from the
// log the repair has open, never by name (the name could have become a link), written to a new file
// beside it, flushed, and renamed over CallLog_BK.dat: whatever sat at that name, a link included,
// is replaced rather than written through, and the old copy stays whole until the new one is.
// The caller holds the card lock. One thread at a time.
#include <filesystem>

#include "core/platform/File.h"

namespace orvix {

inline constexpr const char* kCallLogCopyName = "CallLog_BK.dat";

// True once the copy is in place, in the card root `cardRoot`.
bool CopyCallLogBeside(const File& log, const std::filesystem::path& cardRoot);

}  // namespace orvix
