/*
 * Gives the fuzz targets a private scratch folder, made on the first call to Scratch() below
 * /dev/shm or the system temp folder, with ORVIX_HOME set to its "home" subfolder, plus helpers
 * that write or read a whole file and the failure path behind FUZZ_CHECK. The folder is held by a
 * function-local static, so it is removed by its destructor at normal exit, or by Fail just before
 * it aborts.
 */
#include "FuzzSupport.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace orvix::fuzz {

namespace {

// Memory-backed when there is such a folder: the targets write files on every run, and the
// program flushes what it writes.
std::filesystem::path BaseFolder() {
    // /dev/shm is chosen only when TMPDIR is unset or empty and /dev/shm is writable; any
    // non-empty TMPDIR wins through temp_directory_path.
    const char* tmpdir = std::getenv("TMPDIR");
    if ((tmpdir == nullptr || *tmpdir == '\0') && ::access("/dev/shm", W_OK) == 0) {
        return "/dev/shm";
    }
    return std::filesystem::temp_directory_path();
}

class ScratchFolder {
public:
    static ScratchFolder& Get() {
        static ScratchFolder folder;
        return folder;
    }

    ScratchFolder() {
        // mkdtemp replaces the six X characters in place, so the pattern's own buffer is passed
        // and then read back as the path.
        std::string pattern = (BaseFolder() / "orvix-fuzz-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::perror("orvix fuzz: mkdtemp");
            std::abort();
        }
        path_ = pattern;
        auto home = path_ / "home";
        std::filesystem::create_directories(home / "Config");
        ::setenv("ORVIX_HOME", home.c_str(), 1);
    }
    ~ScratchFolder() {
        std::error_code ec;
        // The error_code overload keeps a failed removal from throwing out of a destructor that
        // runs at exit.
        std::filesystem::remove_all(path_, ec);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace

const std::filesystem::path& Scratch() {
    return ScratchFolder::Get().Path();
}

void WriteBytes(const std::filesystem::path& path, std::span<const uint8_t> bytes) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        std::perror(path.c_str());
        std::abort();
    }
    size_t done = 0;
    // write may take fewer bytes than asked, so the loop resumes at `done`; a return of 0 aborts
    // as well, so the loop cannot spin forever.
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) {
            std::perror(path.c_str());
            std::abort();
        }
        done += static_cast<size_t>(n);
    }
    ::close(fd);
}

void WriteBytes(const std::filesystem::path& path, std::string_view bytes) {
    WriteBytes(path, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()),
                                              bytes.size()));
}

std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void Fail(const char* file, int line, const char* condition) {
    std::fprintf(stderr, "%s:%d: fuzz check failed: %s\n", file, line, condition);
    // abort() skips the destructors; the scratch folder would stay behind.
    std::error_code ec;
    std::filesystem::remove_all(Scratch(), ec);
    std::abort();
}

}  // namespace orvix::fuzz
