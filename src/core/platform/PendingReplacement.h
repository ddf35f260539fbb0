#pragma once
// A new file that takes a destination's place only once whole. Where the file system allows it,
// the file has no name until then, so a killed run leaves nothing behind; elsewhere it is written
// as "DEST.tmp-NNNN" beside the destination, locked (flock) while in use. Creating one first
// removes the temporary files of that naming that a killed run left for the same destination:
// those nobody holds locked. Used by one thread at a time.
#include <filesystem>

#include "core/platform/File.h"

namespace orvix {

class PendingReplacement {
public:
    PendingReplacement() = default;
    ~PendingReplacement();  // discards the file unless put in place
    PendingReplacement(PendingReplacement&& other) noexcept;
    PendingReplacement& operator=(PendingReplacement&& other) noexcept;
    PendingReplacement(const PendingReplacement&) = delete;
    PendingReplacement& operator=(const PendingReplacement&) = delete;

    // `mode` as for a new file (the umask applies).
    static PendingReplacement Create(const std::filesystem::path& destination, unsigned mode);

    bool IsOpen() const { return file_.IsOpen(); }
    File& Out() { return file_; }
    // Renames the file over the destination (a link there is replaced, never followed). The
    // caller flushes the file first.
    bool PutInPlace();
    void Discard();

private:
    std::filesystem::path destination_;
    std::filesystem::path temp_;  // empty while the file has no name
    File file_;
};

// "DEST.tmp-" and up to eight digits: the temporary names this program gives a file that
// replaces `destination`.
bool IsTemporaryNameFor(const std::filesystem::path& name,
                        const std::filesystem::path& destination);

// Removes the temporary files for `destination` that no live run holds locked. Anything else,
// links of that name included, is left alone.
void RemoveStaleTemporaries(const std::filesystem::path& destination);

}  // namespace orvix
