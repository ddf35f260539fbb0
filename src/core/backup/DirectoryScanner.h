#pragma once
// Lists every file (and, if asked, folder) below a folder, for the import and the card repair.
// SetRoot collects the folders to list, depth first with every folder after the folders below
// it and the root itself last; Scan lists them in that order. Within a folder, names come in
// byte order, so the order does not depend on the file system. Folders reached through a
// symbolic link are not entered. A folder that cannot be listed is noted with the reason and the
// walk goes on; however deep the tree, at most one folder is open at a time. Paths are native
// ('/'-separated, UTF-8). One thread at a time.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orvix {

struct ScanEntry {
    std::string path;  // folder + "/" + name
    int32_t isDirectory = 0;
    uint32_t attributes = 0;    // Windows file attribute bits (read-only, hidden, folder, ...)
    uint64_t creationTime = 0;  // 100 ns ticks since 1601 (Windows file time)
    uint64_t lastWriteTime = 0;
    uint64_t size = 0;
};

struct UnlistedFolder {
    std::string path;
    int error = 0;  // errno of the failed open or read
};

class DirectoryScanner {
public:
    DirectoryScanner() = default;
    virtual ~DirectoryScanner() = default;

    // The root loses its trailing separators. Recursive: every folder below it, then the root;
    // else only the root. False when a folder below the root could not be listed (Unlisted):
    // what lies below it is not in Folders.
    bool SetRoot(std::string_view path, bool recursive);
    // Lists each folder for names matching `pattern` ("*.*" and "*" match every name), taking
    // files and/or folders; "." and ".." never. False when a folder could not be listed, here or
    // in SetRoot; the other folders are still listed.
    bool Scan(std::string_view pattern, bool files, bool directories);
    void ClearResults() { entries_.clear(); }

    const std::string& RootPath() const { return rootPath_; }
    const std::vector<std::string>& Folders() const { return folders_; }
    const std::vector<ScanEntry>& Entries() const { return entries_; }
    // The folders that could not be listed since SetRoot, each once, in the order met.
    const std::vector<UnlistedFolder>& Unlisted() const { return unlisted_; }

private:
    void CollectFolders(const std::string& folder);
    void NoteUnlisted(const std::string& folder, int error);

    std::string rootPath_;
    std::vector<std::string> folders_;
    std::vector<ScanEntry> entries_;
    std::vector<UnlistedFolder> unlisted_;
};

}  // namespace orvix
