#include "gui/app/SingleInstanceLock.h"

#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace orvix::gui {

SingleInstanceLock::SingleInstanceLock() = default;

QString SingleInstanceLock::RuntimeFolder() {
    QString folder = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (folder.isEmpty() || !QDir(folder).exists()) {
        folder = QDir::tempPath() + QStringLiteral("/orvix-%1").arg(::getuid());
        // Owner only, like a real runtime folder: other users may not reach the lock or the socket.
        QDir().mkdir(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    return folder;
}

QString SingleInstanceLock::LockFilePath() {
    return RuntimeFolder() + QStringLiteral("/Palvero Mutex.lock");
}

bool SingleInstanceLock::TryAcquire() {
    lock_ = std::make_unique<QLockFile>(LockFilePath());
    lock_->setStaleLockTime(0);  // only a dead owner makes the lock stale
    if (!lock_->tryLock(0)) {
        lock_.reset();
        return false;
    }
    return true;
}

void SingleInstanceLock::Release() {
    if (lock_) {
        lock_->unlock();
        lock_.reset();
    }
}

}  // namespace orvix::gui
