/*
 * Walks a folder tree with POSIX calls and reports its entries in Windows form. SetRoot fills
 * `folders_` by a post-order recursion that lists each folder, sorts its names and descends only
 * into real directories. Scan then re-lists each folder in that order, matches names with fnmatch,
 * stats every match and builds a ScanEntry with attribute bits, file times and size. Both record
 * folders that fail to list in `unlisted_`, and `entries_` grows across Scan calls until
 * ClearResults.
 */
#include "core/backup/DirectoryScanner.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>

namespace orvix {

namespace {

constexpr uint32_t kAttrReadOnly = 0x01;
constexpr uint32_t kAttrHidden = 0x02;
constexpr uint32_t kAttrDirectory = 0x10;
constexpr uint32_t kAttrArchive = 0x20;
// The offset between the 1601 origin of Windows file times and the Unix epoch, in 100 ns ticks.
constexpr uint64_t kUnixEpochInFileTime = 116444736000000000ull;

struct DirCloser {
    void operator()(DIR* d) const { ::closedir(d); }
};
using DirHandle = std::unique_ptr<DIR, DirCloser>;

std::string Join(const std::string& folder, const char* name) {
    std::string path = folder;
    // An empty folder yields "/name".
    if (path.empty() || path.back() != '/') {
        path += '/';
    }
    path += name;
    return path;
}

bool IsDotOrDotDot(const char* name) {
    return name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0));
}

bool Matches(std::string_view pattern, const char* name) {
    if (pattern == "*" || pattern == "*.*") {
        return true;
    }
    return ::fnmatch(std::string(pattern).c_str(), name, 0) == 0;
}

// Times before 1970 give 0. Otherwise seconds become ticks of 100 ns and the offset is added: 1 s
// and 500 ns gives 10000005 plus the offset.
uint64_t FileTime(const struct timespec& t) {
    if (t.tv_sec < 0) {
        return 0;
    }
    return static_cast<uint64_t>(t.tv_sec) * 10000000ull + static_cast<uint64_t>(t.tv_nsec) / 100 +
           kUnixEpochInFileTime;
}

// Names of a folder in byte order; the errno when it cannot be listed, else 0.
int ListFolder(const std::string& folder, DirHandle& dir, std::vector<std::string>& names) {
    dir.reset(::opendir(folder.c_str()));
    if (!dir) {
        // opendir normally sets errno, but EIO keeps the result nonzero so a failure is never
        // mistaken for success.
        return errno != 0 ? errno : EIO;
    }
    for (;;) {
        // readdir returns null both at the end and on error, and only a nonzero errno tells them
        // apart.
        errno = 0;
        const dirent* e = ::readdir(dir.get());
        if (e == nullptr) {
            if (errno != 0) {
                return errno;
            }
            break;
        }
        if (!IsDotOrDotDot(e->d_name)) {
            names.emplace_back(e->d_name);
        }
    }
    // The handle stays open on return so callers can stat the names relative to it with dirfd.
    std::sort(names.begin(), names.end());
    return 0;
}

}  // namespace

bool DirectoryScanner::SetRoot(std::string_view path, bool recursive) {
    std::string root(path);
    // A path containing any backslash is trimmed of trailing backslashes, otherwise of trailing
    // slashes.
    const char separator = root.find('\\') != std::string::npos ? '\\' : '/';
    while (root.size() > 1 && root.back() == separator) {
        root.pop_back();
    }
    rootPath_ = root;
    folders_.clear();
    unlisted_.clear();
    if (recursive) {
        CollectFolders(rootPath_);
    }
    // Added after the recursion, so the root always comes last.
    folders_.push_back(rootPath_);
    return unlisted_.empty();
}

void DirectoryScanner::CollectFolders(const std::string& folder) {
    std::vector<std::string> subfolders;
    {
        DirHandle dir;
        std::vector<std::string> names;
        if (const int error = ListFolder(folder, dir, names); error != 0) {
            NoteUnlisted(folder, error);
            return;
        }
        for (const auto& name : names) {
            struct stat st {};
            // Not following links keeps a link to a folder from being entered, and from being
            // walked twice or in a loop.
            if (::fstatat(::dirfd(dir.get()), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
                S_ISDIR(st.st_mode)) {
                subfolders.push_back(Join(folder, name.c_str()));
            }
        }
    }  // closed before going deeper, so a deep tree never runs out of descriptors
    // Each subfolder is added after its own descendants. A subfolder that failed to list is still
    // added, so Scan tries it again.
    for (auto& sub : subfolders) {
        CollectFolders(sub);
        folders_.push_back(std::move(sub));
    }
}

void DirectoryScanner::NoteUnlisted(const std::string& folder, int error) {
    // A folder that failed in SetRoot and fails again in Scan is kept only once.
    const bool known = std::any_of(unlisted_.begin(), unlisted_.end(),
                                   [&](const UnlistedFolder& u) { return u.path == folder; });
    if (!known) {
        unlisted_.push_back({folder, error});
    }
}

bool DirectoryScanner::Scan(std::string_view pattern, bool files, bool directories) {
    for (const auto& folder : folders_) {
        if (folder.empty()) {
            continue;
        }
        DirHandle dir;
        std::vector<std::string> names;
        if (const int error = ListFolder(folder, dir, names); error != 0) {
            NoteUnlisted(folder, error);
            continue;
        }
        for (const auto& name : names) {
            if (!Matches(pattern, name.c_str())) {
                continue;
            }
            struct stat st {};
            // The target is stat'ed first, so a link to a file or folder reports its target. If
            // that fails, as for a dangling link, the link itself is stat'ed and is taken as a
            // file.
            if (::fstatat(::dirfd(dir.get()), name.c_str(), &st, 0) != 0 &&
                ::fstatat(::dirfd(dir.get()), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
                continue;
            }
            const bool isDirectory = S_ISDIR(st.st_mode);
            if (isDirectory ? !directories : !files) {
                continue;
            }
            ScanEntry entry;
            entry.path = Join(folder, name.c_str());
            entry.isDirectory = isDirectory ? 1 : 0;
            entry.attributes = isDirectory ? kAttrDirectory : kAttrArchive;
            // Read-only only when nobody has write permission.
            if ((st.st_mode & 0222) == 0) {
                entry.attributes |= kAttrReadOnly;
            }
            // Names starting with a dot are marked hidden.
            if (name[0] == '.') {
                entry.attributes |= kAttrHidden;
            }
            entry.creationTime = FileTime(st.st_ctim);
            entry.lastWriteTime = FileTime(st.st_mtim);
            entry.size = isDirectory ? 0 : static_cast<uint64_t>(st.st_size);
            entries_.push_back(std::move(entry));
        }
    }
    return unlisted_.empty();
}

}  // namespace orvix
