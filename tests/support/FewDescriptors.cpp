/*
 * Lowers the soft open-file limit to `spare` above the highest descriptor listed in /proc/self/fd,
 * and puts back the saved limits when the scope ends. MakeFoldersBeyondPathMax descends one level
 * at a time with mkdirat and openat on the parent's descriptor, so no call ever passes the whole
 * long path.
 */
#include "support/FewDescriptors.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>

namespace orvix::test {

FewDescriptors::FewDescriptors(int spare) {
    ::getrlimit(RLIMIT_NOFILE, &saved_);
    int highest = 0;
    for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) {
        highest = std::max(highest, std::stoi(e.path().filename().string()));
    }
    rlimit lowered = saved_;
    // Only the soft limit drops; the hard limit stays, so the destructor may raise it back.
    lowered.rlim_cur = static_cast<rlim_t>(highest + spare);
    ::setrlimit(RLIMIT_NOFILE, &lowered);
}

FewDescriptors::~FewDescriptors() {
    ::setrlimit(RLIMIT_NOFILE, &saved_);
}

bool MakeFoldersBeyondPathMax(const std::filesystem::path& root) {
    const std::string name(200, 'n');
    int fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY);
    for (int level = 0; level < 25 && fd >= 0; ++level) {  // 5000 characters: beyond PATH_MAX
        if (::mkdirat(fd, name.c_str(), 0755) != 0) {
            ::close(fd);
            return false;
        }
        const int sub = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY);
        ::close(fd);
        fd = sub;
    }
    if (fd < 0) {
        return false;
    }
    ::close(fd);
    return true;
}

}  // namespace orvix::test
