// Runs a fuzz target over saved inputs without libFuzzer: every regular file named on the
// command line, and every file below each folder named there, in name order. Each input runs in
// a child process, so one that aborts does not hide the others; the exit status is 1 when any
// failed. Used by the tests to replay the seed corpora and every fault found so far.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

std::vector<std::filesystem::path> InputsOf(const std::filesystem::path& arg) {
    std::vector<std::filesystem::path> files;
    if (std::filesystem::is_directory(arg)) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(arg)) {
            if (entry.is_regular_file()) {
                files.push_back(entry.path());
            }
        }
        std::sort(files.begin(), files.end());
    } else if (std::filesystem::is_regular_file(arg)) {
        files.push_back(arg);
    }
    return files;
}

[[noreturn]] void RunOne(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A heap block of exactly the input's size, so a read past its end is caught.
    std::unique_ptr<uint8_t[]> exact(new uint8_t[bytes.size()]);
    std::copy(bytes.begin(), bytes.end(), exact.get());
    LLVMFuzzerTestOneInput(exact.get(), bytes.size());
    exact.reset();
    std::exit(0);  // runs the destructors, and the leak check of a sanitizer build
}

}  // namespace

int main(int argc, char** argv) {
    size_t count = 0;
    size_t failed = 0;
    for (int i = 1; i < argc; ++i) {
        for (const auto& file : InputsOf(argv[i])) {
            ++count;
            std::fflush(nullptr);
            pid_t child = ::fork();
            if (child < 0) {
                std::perror("fork");
                return 2;
            }
            if (child == 0) {
                RunOne(file);
            }
            int status = 0;
            ::waitpid(child, &status, 0);
            bool ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
            std::fprintf(stderr, "%s %s\n", ok ? "ok    " : "FAILED", file.c_str());
            failed += ok ? 0 : 1;
        }
    }
    if (count == 0) {
        std::fprintf(stderr, "no inputs found\n");
        return 1;
    }
    std::fprintf(stderr, "%zu inputs replayed, %zu failed\n", count, failed);
    return failed == 0 ? 0 : 1;
}
