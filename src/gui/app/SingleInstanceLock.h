#pragma once
// The program runs once per user: a lock file named "Palvero Mutex" in the runtime folder
// ($XDG_RUNTIME_DIR, else a private folder below the temporary folder). A lock left by a crashed
// process is taken over.
#include <QLockFile>
#include <QString>
#include <memory>

namespace orvix::gui {

class SingleInstanceLock {
public:
    SingleInstanceLock();
    // True when this process now holds the lock; false when another running instance does.
    bool TryAcquire();
    void Release();
    static QString LockFilePath();
    // The user's runtime folder, where the lock and the running instance's socket live.
    static QString RuntimeFolder();

private:
    std::unique_ptr<QLockFile> lock_;
};

}  // namespace orvix::gui
