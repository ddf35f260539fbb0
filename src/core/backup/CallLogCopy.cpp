#include "core/backup/CallLogCopy.h"

#include "core/platform/CrashPoint.h"
#include "core/platform/SafeFileCopy.h"

namespace orvix {

bool CopyCallLogBeside(const File& log, const std::filesystem::path& cardRoot) {
    if (!log.IsOpen()) {
        return false;
    }
    // A whole new file renamed over the old copy: a link at that name is replaced, not followed.
    const CopyStatus status =
        CopyFileSafely(log, cardRoot / kCallLogCopyName, {.replace = true, .syncData = true});
    if (status != CopyStatus::kCopied) {
        return false;
    }
    CrashPoint("call log copy made");
    return true;
}

}  // namespace orvix
