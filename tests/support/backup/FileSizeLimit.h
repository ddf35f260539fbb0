#pragma once
// While alive, writes that would make a file longer than `limit` bytes fail as on a full disk
// (RLIMIT_FSIZE, with SIGXFSZ ignored). Affects the whole process: use in single-threaded tests.
#include <signal.h>
#include <sys/resource.h>

namespace orvix::test {

class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t limit) {
        ::getrlimit(RLIMIT_FSIZE, &old_);
        oldHandler_ = ::signal(SIGXFSZ, SIG_IGN);
        rlimit reduced = old_;
        reduced.rlim_cur = limit;
        ::setrlimit(RLIMIT_FSIZE, &reduced);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &old_);
        ::signal(SIGXFSZ, oldHandler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit old_{};
    sighandler_t oldHandler_;
};

}  // namespace orvix::test
