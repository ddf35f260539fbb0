#pragma once
// Lowers the process's open-file limit for a test, to `spare` descriptors above the highest one
// open now; the old limit comes back at the end of the scope.
#include <sys/resource.h>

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

}  // namespace orvix::test
