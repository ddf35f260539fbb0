#pragma once
// File copies that never leave a partial file behind: the bytes go to an unnamed file in the
// destination's folder (O_TMPFILE) that gets its name only when every byte is written, or, where
// the file system has no unnamed files, to a hidden ".<name>.part" renamed into place. A copy that
// fails (disk full, unreadable source) leaves nothing. Any thread.
#include <filesystem>

#include "core/platform/File.h"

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
// The same from a file already open for reading (a regular file), read from its start.
CopyStatus CopyFileSafely(const File& source, const std::filesystem::path& destination,
                          CopyOptions options = {});

// True when both files can be read and hold the same bytes.
bool FilesHaveSameContent(const std::filesystem::path& a, const std::filesystem::path& b);

enum class ContentMatch {
    kSame,
    kPrefix,     // the first holds the second's first bytes and no more (a copy cut short)
    kDifferent,  // or either cannot be read
};
ContentMatch CompareContent(const File& first, const File& second);

// True when something (a file, a folder, a dangling link) is at `path`.
bool PathExists(const std::filesystem::path& path);

// Flushes the folder's entries (a rename or a new file in it) to the disk.
void SyncFolder(const std::filesystem::path& folder);

}  // namespace orvix
