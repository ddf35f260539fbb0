#pragma once
// File copies that never leave a partial file behind: the bytes go to an unnamed file in the
// destination's folder (O_TMPFILE) that gets its name only when every byte is written, or, where
// the file system has no unnamed files, to a hidden ".<name>.part" renamed into place. A copy that
// fails (disk full, unreadable source) leaves nothing. Any thread.
#include <filesystem>

namespace orvix {

enum class CopyStatus {
    kCopied,
    kSourceMissing,
    kSourceUnreadable,   // not a readable regular file
    kFolderMissing,      // the destination's folder does not exist
    kDestinationExists,  // only without `replace`
    kWriteFailed,        // the folder is not writable, or the disk is full
};

struct CopyOptions {
    bool replace = false;   // rename over an existing destination
    bool syncData = false;  // flush the copy to the disk before it takes its name
};

CopyStatus CopyFileSafely(const std::filesystem::path& source,
                          const std::filesystem::path& destination, CopyOptions options = {});

// True when both files can be read and hold the same bytes.
bool FilesHaveSameContent(const std::filesystem::path& a, const std::filesystem::path& b);

// True when something (a file, a folder, a dangling link) is at `path`.
bool PathExists(const std::filesystem::path& path);

// Flushes the folder's entries (a rename or a new file in it) to the disk.
void SyncFolder(const std::filesystem::path& folder);

}  // namespace orvix
