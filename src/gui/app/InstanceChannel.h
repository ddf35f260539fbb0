#pragma once
// How a second start reaches the running instance: a local socket beside the single-instance lock,
// reachable by the same user only. The newcomer sends "activate" and ends; the running instance
// reports ActivateRequested. UI thread.
#include <QLocalServer>
#include <QObject>
#include <QString>

namespace orvix::gui {

class InstanceChannel : public QObject {
    Q_OBJECT
public:
    explicit InstanceChannel(QObject* parent = nullptr);

    // Only while holding the instance lock: a socket left by a crashed instance is replaced.
    bool Listen(const QString& path);
    // From a second start: true once the message is handed to the running instance.
    static bool SendActivate(const QString& path, int timeoutMs = 1000);
    static QString SocketPath();

signals:
    void ActivateRequested();

private:
    void OnNewConnection();

    QLocalServer server_;
};

}  // namespace orvix::gui
