#pragma once
// Disks and file systems coming and going as udisks2 sees them: its object manager's
// InterfacesAdded and InterfacesRemoved. udisks2 lives on the system bus; without that bus or
// without udisks2 the watcher stays silent and the mount table's watch does the work alone.
// UI thread.
#include <QObject>
#include <QString>

class QDBusMessage;

namespace orvix::gui {

class UDisksWatcher : public QObject {
    Q_OBJECT
public:
    // On the system bus.
    explicit UDisksWatcher(QObject* parent = nullptr);
    // On the bus at `busAddress` (a private bus in tests).
    UDisksWatcher(const QString& busAddress, QObject* parent);
    ~UDisksWatcher() override;

    bool Connected() const { return connected_; }

signals:
    void Changed();

private slots:
    void OnObjectsChanged(const QDBusMessage& message);

private:
    void Subscribe();

    QString connectionName_;
    bool connected_ = false;
};

}  // namespace orvix::gui
