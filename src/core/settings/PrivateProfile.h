#pragma once
// Windows-style INI file ("private profile"): [Section] lines and key=value lines.
// Sections and keys match without regard to ASCII case; values are trimmed. A missing file reads as
// empty; a write creates it and changes nothing else of the file (comments, order, other sections,
// line endings and the text encoding stay). Reads UTF-8 (with or without BOM) and UTF-16LE with
// BOM. Every call sees the file as it is now: the parsed copy is dropped when the file's size, time
// or inode changes. Writers in every process take turns: each read-modify-write holds an advisory
// lock (flock) on "<file>.lock" beside the file. Thread-safe.
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace orvix {

class PrivateProfile {
public:
    explicit PrivateProfile(std::filesystem::path file);
    ~PrivateProfile();
    PrivateProfile(const PrivateProfile&) = delete;
    PrivateProfile& operator=(const PrivateProfile&) = delete;

    const std::filesystem::path& Path() const { return file_; }

    // The value (UTF-8), or `fallback` when the section or key is missing. Values longer than
    // 1023 UTF-16 code units are cut there, as the fixed-size buffers of the original readers did.
    std::string GetString(std::string_view section, std::string_view key,
                          std::string_view fallback = {}) const;
    // Leading sign and decimal digits of the value; `fallback` when the key is missing or empty.
    int GetInt(std::string_view section, std::string_view key, int fallback) const;
    // Replaces or adds the key. Returns false (file unchanged) when the file cannot be written.
    bool WriteString(std::string_view section, std::string_view key, std::string_view value);

private:
    struct Parsed;
    // `fresh` reads the file even when the parsed copy looks current.
    std::shared_ptr<const Parsed> Load(bool fresh = false) const;

    std::filesystem::path file_;
    mutable std::mutex mutex_;  // guards cache_
    std::mutex writeMutex_;     // one read-modify-write at a time
    mutable std::shared_ptr<const Parsed> cache_;
};

}  // namespace orvix
