/*
 * Watches a mount table on its own thread and calls back once for each burst of changes. The
 * constructor picks how to watch. A descriptor on a proc file is polled for POLLPRI, and any other
 * file is watched through inotify on its folder. With neither, no thread starts. An eventfd wakes
 * the thread's poll so the destructor can stop it, and the descriptors are closed only after the
 * thread has joined.
 */
#include "core/platform/MountWatcher.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace orvix {

namespace {

// A burst (a desktop mounting several partitions, a test writing a file in steps) is one change.
constexpr int kSettleMs = 50;

// fstatfs tells the kernel's proc file apart from a fake table at any other path, whatever its
// name.
bool IsProcFile(int fd) {
    struct statfs info {};
    return ::fstatfs(fd, &info) == 0 && info.f_type == PROC_SUPER_MAGIC;
}

}  // namespace

std::filesystem::path SystemMountinfoPath() {
    // An empty variable is treated as unset.
    const char* fake = std::getenv("ORVIX_MOUNTINFO");
    return fake != nullptr && *fake != '\0' ? std::filesystem::path(fake)
                                            : std::filesystem::path("/proc/self/mountinfo");
}

MountWatcher::MountWatcher(std::filesystem::path mountinfo, Changed changed)
    : mountinfo_(std::move(mountinfo)), changed_(std::move(changed)) {
    // Without the eventfd the destructor could not wake the thread, so nothing is watched at all.
    wakeFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wakeFd_ < 0) {
        return;
    }
    const int fd = ::open(mountinfo_.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd >= 0 && IsProcFile(fd)) {
        mountFd_ = fd;
    } else {
        if (fd >= 0) {
            ::close(fd);
        }
        inotifyFd_ = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
        auto folder = mountinfo_.parent_path();
        // A bare file name has no parent, so its folder is the working directory.
        if (folder.empty()) {
            folder = ".";
        }
        if (inotifyFd_ >= 0 && ::inotify_add_watch(inotifyFd_, folder.c_str(),
                                                   IN_CLOSE_WRITE | IN_MODIFY | IN_MOVED_TO |
                                                       IN_CREATE | IN_DELETE) < 0) {
            ::close(inotifyFd_);
            inotifyFd_ = -1;
        }
    }
    watching_ = mountFd_ >= 0 || inotifyFd_ >= 0;
    if (watching_) {
        // The thread starts only after every descriptor it polls has been set.
        thread_ = std::jthread([this](const std::stop_token& stop) { Run(stop); });
    }
}

MountWatcher::~MountWatcher() {
    if (thread_.joinable()) {
        thread_.request_stop();
        const uint64_t one = 1;
        // poll waits with no timeout, so a stop request alone would not wake it. The eventfd write
        // ends the wait.
        [[maybe_unused]] const auto written = ::write(wakeFd_, &one, sizeof one);
        thread_.join();
    }
    for (const int fd : {mountFd_, inotifyFd_, wakeFd_}) {
        if (fd >= 0) {
            ::close(fd);
        }
    }
}

// True when one of the events names our file.
bool MountWatcher::DrainInotify() const {
    const auto name = mountinfo_.filename().string();
    bool ours = false;
    // Reads repeat until the non-blocking descriptor has nothing left, so the queue is emptied in
    // one call.
    alignas(inotify_event) std::array<char, 4096> buffer{};
    for (;;) {
        const ssize_t n = ::read(inotifyFd_, buffer.data(), buffer.size());
        if (n <= 0) {
            return ours;
        }
        for (ssize_t at = 0; at < n;) {
            inotify_event event{};
            std::memcpy(&event, buffer.data() + at, sizeof event);
            const char* eventName = buffer.data() + at + sizeof event;
            // Only events about an entry in the folder carry a name (len > 0). The name is
            // NUL-padded, so comparing it as a C string works.
            if (event.len > 0 && name == eventName) {
                ours = true;
            }
            at += static_cast<ssize_t>(sizeof event + event.len);
        }
    }
}

void MountWatcher::Run(const std::stop_token& stop) {
    std::array<pollfd, 2> fds{};
    fds[0] = {wakeFd_, POLLIN, 0};
    fds[1] = mountFd_ >= 0 ? pollfd{mountFd_, POLLPRI, 0} : pollfd{inotifyFd_, POLLIN, 0};
    while (!stop.stop_requested()) {
        const int ready = ::poll(fds.data(), fds.size(), -1);
        if (ready < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        // A wake is checked before any change, so shutdown wins over a pending report.
        if (stop.stop_requested() || (fds[0].revents & POLLIN) != 0) {
            return;
        }
        bool changed = false;
        if (mountFd_ >= 0) {
            changed = (fds[1].revents & (POLLPRI | POLLERR)) != 0;
        } else if ((fds[1].revents & POLLIN) != 0) {
            changed = DrainInotify();
        }
        if (!changed) {
            continue;
        }
        // Let the burst finish, then swallow what it left before reporting once.
        pollfd wake{wakeFd_, POLLIN, 0};
        // During the settle only the eventfd is watched, so a wake arriving in those 50 ms ends
        // the thread without a report.
        if (::poll(&wake, 1, kSettleMs) > 0 || stop.stop_requested()) {
            return;
        }
        if (inotifyFd_ >= 0) {
            DrainInotify();
        } else {
            pollfd more{mountFd_, POLLPRI, 0};
            ::poll(&more, 1, 0);  // reading the flag re-arms it
        }
        changed_();
    }
}

}  // namespace orvix
