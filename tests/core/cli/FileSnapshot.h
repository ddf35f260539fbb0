#pragma once
// What a command line left on disk: every folder and file below a root, with the file's bytes.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

namespace orvix::test {

inline std::map<std::string, std::string> Snapshot(const std::filesystem::path& root) {
    std::map<std::string, std::string> entries;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        std::string& bytes = entries[entry.path().string()];
        if (entry.is_regular_file()) {
            std::ifstream in(entry.path(), std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(in), {});
        }
    }
    return entries;
}

}  // namespace orvix::test
