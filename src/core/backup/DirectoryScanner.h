#pragma once
// Lists every file (and, if asked, folder) below a folder, for the import and the card repair.
// SetRoot collects the folders to list, depth first with every folder after the folders below
// it and the root itself last; Scan lists them in that order. Within a folder, names come in
// byte order, so the order does not depend on the file system. Folders reached through a
// symbolic link are not entered. Paths are native ('/'-separated, UTF-8). One thread at a time.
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

class DirectoryScanner {
public:
    DirectoryScanner() = default;
    virtual ~DirectoryScanner() = default;

    // The root loses its trailing separators. Recursive: every folder below it, then the root;
    // else only the root. Always true.
    bool SetRoot(std::string_view path, bool recursive);
    // Lists each folder for names matching `pattern` ("*.*" and "*" match every name), taking
    // files and/or folders; "." and ".." never. False when a folder could not be listed, which
    // ends the scan (what was found stays).
    bool Scan(std::string_view pattern, bool files, bool directories);
    void ClearResults() { entries_.clear(); }

    const std::string& RootPath() const { return rootPath_; }
    const std::vector<std::string>& Folders() const { return folders_; }
    const std::vector<ScanEntry>& Entries() const { return entries_; }

private:
    void CollectFolders(const std::string& folder);

    std::string rootPath_;
    std::vector<std::string> folders_;
    std::vector<ScanEntry> entries_;
};

}  // namespace orvix
