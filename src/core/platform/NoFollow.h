#pragma once
// Opening and removing files that lie below a root (a card) without following a symbolic link on
// the way: every folder between the root and the file is opened with O_NOFOLLOW, so a link placed
// anywhere on a card is refused rather than followed out of it, or back into a backup store.
// The root itself may be reached through links (the user chose it). Any thread.
#include <sys/types.h>

#include <filesystem>
#include <optional>

#include "core/platform/File.h"

namespace orvix {

// Identifies a file whatever it is called (st_dev/st_ino).
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const FileIdentity&) const = default;
};

std::optional<FileIdentity> IdentityOf(const File& file);
// Of the file `path` names, following links.
std::optional<FileIdentity> IdentityOf(const std::filesystem::path& path);

// `path` (native, lying lexically below `root`) opened for reading: a regular file reached
// through folders only, never through a link (ELOOP), never a FIFO or device (EINVAL). errno
// says why nothing was opened: ENOENT when a part is missing.
File OpenReadNoFollow(const std::filesystem::path& root, const std::filesystem::path& path);

// `path` (as above) opened for reading and writing in place, with the same refusals: a link at its
// name or for a folder on the way (ELOOP), a FIFO, device or folder (EINVAL). A missing file is
// created (mode 0644) when `create` is set, else ENOENT.
File OpenWriteNoFollow(const std::filesystem::path& root, const std::filesystem::path& path,
                       bool create);

// Removes the entry `path` (below `root`, reached without links) only while it is still the file
// `expected`: what was read is what is deleted. False, with errno, otherwise.
bool RemoveNoFollow(const std::filesystem::path& root, const std::filesystem::path& path,
                    const FileIdentity& expected);

}  // namespace orvix
