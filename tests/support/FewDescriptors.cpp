#include "support/FewDescriptors.h"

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
    lowered.rlim_cur = static_cast<rlim_t>(highest + spare);
    ::setrlimit(RLIMIT_NOFILE, &lowered);
}

FewDescriptors::~FewDescriptors() {
    ::setrlimit(RLIMIT_NOFILE, &saved_);
}

}  // namespace orvix::test
