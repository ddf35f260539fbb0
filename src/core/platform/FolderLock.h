#pragma once
// One writer at a time on a backup store or a card: an advisory lock (flock) on the folder itself,
// so nothing is ever written to take it (no lock file on a card) and it stays valid while the
// files inside are created, replaced or deleted. Every run of the program and of orvix-cli that
// writes there takes it; the kernel lets it go when the process ends, however it ends.
// A FolderLock is used by one thread at a time.
#include <filesystem>
#include <functional>

namespace orvix {

class FolderLock {
public:
    enum class Status { kLocked, kBusy, kFailed };

    FolderLock() = default;
    ~FolderLock();
    FolderLock(FolderLock&& other) noexcept;
    FolderLock& operator=(FolderLock&& other) noexcept;
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // Takes the lock without waiting: kBusy when another run holds it, kFailed when the folder
    // cannot be opened (missing, not a folder). A link to the folder locks the folder.
    Status TryLock(const std::filesystem::path& folder);
    // Waits for the lock; `waiting` is called once, before waiting, when another run holds it.
    Status Lock(const std::filesystem::path& folder, const std::function<void()>& waiting = {});

    bool Held() const { return fd_ >= 0; }
    void Unlock();

private:
    Status Take(const std::filesystem::path& folder, bool wait,
                const std::function<void()>& waiting);

    int fd_ = -1;
};

}  // namespace orvix
