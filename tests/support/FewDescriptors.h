#pragma once
// Limits a test meets on purpose. FewDescriptors lowers the process's open-file limit for a test,
// to `spare` descriptors above the highest one open now; the old limit comes back at the end of the
// scope.
#include <sys/resource.h>

#include <filesystem>

namespace orvix::test {

class FewDescriptors {
public:
    explicit FewDescriptors(int spare);
    ~FewDescriptors();
    FewDescriptors(const FewDescriptors&) = delete;
    FewDescriptors& operator=(const FewDescriptors&) = delete;

private:
    rlimit saved_{};
};

// Makes below `root` a chain of folders whose path is longer than PATH_MAX, so that it cannot be
// opened by its whole path; false when it could not be made.
bool MakeFoldersBeyondPathMax(const std::filesystem::path& root);

}  // namespace orvix::test
