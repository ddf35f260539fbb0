#pragma once
// A fresh folder below the system's temporary folder, removed with everything in it at the end.
#include <filesystem>
#include <string>
#include <string_view>

namespace orvix::test {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    // Writes `bytes` to `relative` below the folder (creating folders) and returns its path.
    std::filesystem::path Write(const std::filesystem::path& relative,
                                std::string_view bytes) const;
    std::string Read(const std::filesystem::path& relative) const;

private:
    std::filesystem::path path_;
};

}  // namespace orvix::test
