/*
 * Declares the org.mpris.MediaPlayer2 root adaptor, whose properties are fixed answers except
 * Identity; Raise forwards to a stored function, and Quit does nothing, in line with CanQuit being
 * false.
 */
#pragma once
// org.mpris.MediaPlayer2 on the session bus: who the player is, and raising its window. UI
// thread.
#include <QDBusAbstractAdaptor>
#include <QStringList>
#include <functional>

namespace orvix::gui {

class MprisRootAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
    Q_PROPERTY(bool CanQuit READ CanQuit)
    Q_PROPERTY(bool CanRaise READ CanRaise)
    Q_PROPERTY(bool HasTrackList READ HasTrackList)
    Q_PROPERTY(QString Identity READ Identity)
    Q_PROPERTY(QString DesktopEntry READ DesktopEntry)
    Q_PROPERTY(QStringList SupportedUriSchemes READ SupportedUriSchemes)
    Q_PROPERTY(QStringList SupportedMimeTypes READ SupportedMimeTypes)
public:
    // raise may be empty, and Raise then does nothing.
    MprisRootAdaptor(QObject* parent, std::function<void()> raise);

    bool CanQuit() const { return false; }  // closing asks about running work first
    bool CanRaise() const { return true; }
    // False, so clients do not look for a TrackList interface on this object.
    bool HasTrackList() const { return false; }
    QString Identity() const;
    QString DesktopEntry() const { return QStringLiteral("orvix"); }
    // Empty lists, since the player adaptor's OpenUri ignores every URI.
    QStringList SupportedUriSchemes() const { return {}; }
    QStringList SupportedMimeTypes() const { return {}; }

public slots:
    void Raise();
    void Quit() {}

private:
    // Stored at construction and called on each Raise.
    std::function<void()> raise_;
};

}  // namespace orvix::gui
