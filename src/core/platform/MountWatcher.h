#pragma once
// Tells when the mount table changes, so that a card is noticed the moment it is mounted or
// unmounted rather than at the next look of the card watch. On the kernel's mountinfo a change
// is flagged by poll() as POLLPRI|POLLERR; any other file (a fake table in tests) is watched
// with inotify on its folder, which also sees a new file renamed over it. Runs its own thread;
// `changed` is called on that thread, once for each burst of changes, and never after the
// destructor returned.
#include <filesystem>
#include <functional>
#include <thread>

namespace orvix {

// The mount table the program's volumes are read from: $ORVIX_MOUNTINFO when set (tests of the
// program), else the kernel's.
std::filesystem::path SystemMountinfoPath();

class MountWatcher {
public:
    using Changed = std::function<void()>;

    MountWatcher(std::filesystem::path mountinfo, Changed changed);
    ~MountWatcher();
    MountWatcher(const MountWatcher&) = delete;
    MountWatcher& operator=(const MountWatcher&) = delete;

    // False when the file could be watched in neither way; the card watch's timer still works.
    bool Watching() const { return watching_; }

private:
    void Run(const std::stop_token& stop);
    bool DrainInotify() const;

    std::filesystem::path mountinfo_;
    Changed changed_;
    int mountFd_ = -1;    // the kernel's table: POLLPRI on change
    int inotifyFd_ = -1;  // any other file: its folder's events
    int wakeFd_ = -1;     // eventfd that ends the thread's wait
    bool watching_ = false;
    std::jthread thread_;
};

}  // namespace orvix
