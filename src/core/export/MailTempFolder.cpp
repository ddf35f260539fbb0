#include "core/export/MailTempFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <system_error>

namespace orvix {

namespace fs = std::filesystem;

namespace {

// `folder` exists as a folder of this user's that no one else may enter, reached without a link
// at its own name; made when missing.
bool OwnPrivateFolder(const fs::path& folder) {
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        return false;
    }
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    struct stat st {};
    const bool own = ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid();
    // An older folder may have been made with looser rights.
    const bool private_ = own && ((st.st_mode & 077) == 0 || ::fchmod(fd, 0700) == 0);
    ::close(fd);
    return private_;
}

}  // namespace

std::optional<fs::path> MailCacheFolder() {
    if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache != nullptr && cache[0] == '/') {
        return fs::path(cache) / "orvix";
    }
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
        return fs::path(home) / ".cache" / "orvix";
    }
    return std::nullopt;
}

MailTempFolder::~MailTempFolder() {
    Remove();
}

bool MailTempFolder::Create(const fs::path& cacheFolder) {
    Remove();
    // The folders above ours are the user's (~/.cache may itself be a link they made); any that
    // are missing are made private, as the user's cache folder is.
    std::vector<fs::path> missing;
    std::error_code ec;
    for (fs::path p = cacheFolder.parent_path(); !p.empty() && !fs::exists(p, ec);
         p = p.parent_path()) {
        missing.push_back(p);
        if (p == p.root_path()) {
            break;
        }
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        ::mkdir(it->c_str(), 0700);
    }
    if (!OwnPrivateFolder(cacheFolder)) {
        return false;
    }
    std::string pattern = (cacheFolder / "mail-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        return false;
    }
    path_ = pattern;
    names_.clear();
    return true;
}

fs::path MailTempFolder::NewFilePath(const std::string& name) {
    // A name that would point at a folder ("", ".", "..") gets one of its own.
    const std::string base = name.empty() || name == "." || name == ".." ? "recording" : name;
    std::string unique = base;
    for (int n = 2; std::find(names_.begin(), names_.end(), unique) != names_.end(); ++n) {
        unique = std::to_string(n) + "-" + base;
    }
    names_.push_back(unique);
    return path_ / unique;
}

void MailTempFolder::LeaveToMailClient() {
    path_.clear();
    names_.clear();
}

size_t RemoveOldMailFolders(const fs::path& cacheFolder, std::chrono::seconds age) {
    struct stat st {};
    if (::lstat(cacheFolder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) ||
        st.st_uid != ::geteuid()) {
        return 0;
    }
    const auto now = fs::file_time_type::clock::now();
    std::vector<fs::path> old;
    std::error_code ec;
    for (fs::directory_iterator it(cacheFolder, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path& path = it->path();
        const std::string name = path.filename().string();
        // Only what MailTempFolder::Create() makes: "mail-" and six characters.
        std::error_code entryError;
        if (name.size() != 11 || !name.starts_with("mail-") || it->is_symlink(entryError) ||
            !it->is_directory(entryError)) {
            continue;
        }
        const auto written = fs::last_write_time(path, entryError);
        if (!entryError && now - written > age) {
            old.push_back(path);
        }
    }
    size_t left = 0;
    for (const fs::path& folder : old) {
        std::error_code removeError;
        fs::remove_all(folder, removeError);
        if (removeError) {
            ++left;
        }
    }
    return left;
}

bool MailTempFolder::Remove() {
    if (path_.empty()) {
        return true;
    }
    // Only this run writes here (mode 0700, a new name): whatever is in it is ours.
    std::error_code ec;
    fs::remove_all(path_, ec);
    struct stat st {};
    const bool gone = ::lstat(path_.c_str(), &st) != 0 && errno == ENOENT;
    if (gone) {
        path_.clear();
        names_.clear();
    }
    return gone;
}

}  // namespace orvix
