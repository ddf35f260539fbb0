/*
 * Maps MPRIS Player calls from the session bus onto the player pane, mostly through
 * HandlePlayerKey so that media keys act like the pane's own keys. Properties are read fresh from
 * the pane each time. The pane only says that something changed, so ReportChanges rebuilds status,
 * rate and metadata on each PlayerStateChanged and compares them with shown_. It then sends
 * PropertiesChanged for the differences only. The constructor fills shown_ first, so the first
 * change is measured against the starting state.
 */
#include "gui/mpris/MprisPlayerAdaptor.h"

#include <QDBusConnection>
#include <QDBusMessage>

#include "core/audio/PlaybackSpeed.h"
#include "gui/audio/CPlayerPane.h"
#include "gui/mpris/MprisMetadata.h"

namespace orvix::gui {

namespace {

constexpr qlonglong kMicroseconds = 1000000;

}  // namespace

MprisPlayerAdaptor::MprisPlayerAdaptor(QObject* parent, CPlayerPane& pane)
    : QDBusAbstractAdaptor(parent), pane_(pane) {
    connect(&pane_, &CPlayerPane::PlayerStateChanged, this, &MprisPlayerAdaptor::ReportChanges);
    shown_ = {{QStringLiteral("PlaybackStatus"), PlaybackStatus()},
              {QStringLiteral("Rate"), Rate()},
              {QStringLiteral("Metadata"), Metadata()}};
}

QString MprisPlayerAdaptor::PlaybackStatus() const {
    // Any state other than playing or paused is reported as Stopped.
    switch (pane_.PlayStateValue()) {
        case CPlayerPane::PLAY_PLAYING:
            return QStringLiteral("Playing");
        case CPlayerPane::PLAY_PAUSED:
            return QStringLiteral("Paused");
        default:
            return QStringLiteral("Stopped");
    }
}

double MprisPlayerAdaptor::Rate() const {
    return pane_.Speed();
}

void MprisPlayerAdaptor::SetRate(double rate) {
    // A rate between the offered speeds takes the nearest; 0 would mean pause, which we leave
    // to Pause.
    if (rate > 0) {
        pane_.SetSpeed(rate);
    }
}

double MprisPlayerAdaptor::MinimumRate() const {
    // The rate bounds are the first and last entries of kPlaybackSpeeds, which relies on that list
    // running from slowest to fastest.
    return kPlaybackSpeeds.front();
}

double MprisPlayerAdaptor::MaximumRate() const {
    return kPlaybackSpeeds.back();
}

QVariantMap MprisPlayerAdaptor::Metadata() const {
    // A record counts as loaded when the first character of its file path is not zero.
    const bool loaded = pane_.CurrentRecord().filePath[0] != 0;
    // BlockCount is passed as the length in seconds.
    return TrackMetadata(pane_.CurrentRecord(), pane_.BlockCount(), loaded);
}

qlonglong MprisPlayerAdaptor::Position() const {
    return qlonglong{pane_.HeardSecond()} * kMicroseconds;
}

void MprisPlayerAdaptor::Next() {
    pane_.HandlePlayerKey(PlayerKey::kNextItem, nullptr);
}

void MprisPlayerAdaptor::Previous() {
    pane_.HandlePlayerKey(PlayerKey::kPreviousItem, nullptr);
}

void MprisPlayerAdaptor::Pause() {
    if (pane_.PlayStateValue() == CPlayerPane::PLAY_PLAYING) {
        pane_.PlayPause();
    }
}

void MprisPlayerAdaptor::PlayPause() {
    // With no record loaded yet this starts the list shown, as Space in the list does.
    pane_.HandlePlayerKey(PlayerKey::kPlayPause, nullptr);
}

void MprisPlayerAdaptor::Stop() {
    pane_.OnCommand(CPlayerPane::IDC_STOP);
}

void MprisPlayerAdaptor::Play() {
    if (pane_.PlayStateValue() != CPlayerPane::PLAY_PLAYING) {
        pane_.HandlePlayerKey(PlayerKey::kPlayPause, nullptr);
    }
}

void MprisPlayerAdaptor::Seek(qlonglong offset) {
    // The offset is in microseconds and may be negative; integer division drops any part of a
    // second, so -1500000 seeks back 1 second.
    pane_.SeekTo(pane_.HeardSecond() + static_cast<int>(offset / kMicroseconds));
}

void MprisPlayerAdaptor::SetPosition(const QDBusObjectPath& trackId, qlonglong position) {
    // A position for a record no longer shown is ignored, as the interface asks.
    const QVariant current = Metadata().value(QStringLiteral("mpris:trackid"));
    // The id is compared with the one Metadata would report now, so a stale id or a negative
    // position does nothing.
    if (current.value<QDBusObjectPath>() != trackId || position < 0) {
        return;
    }
    // A position of 2500000 microseconds seeks to second 2.
    pane_.SeekTo(static_cast<int>(position / kMicroseconds));
}

void MprisPlayerAdaptor::ReportChanges() {
    const QVariantMap now = {{QStringLiteral("PlaybackStatus"), PlaybackStatus()},
                             {QStringLiteral("Rate"), Rate()},
                             {QStringLiteral("Metadata"), Metadata()}};
    QVariantMap changed;
    for (auto it = now.cbegin(); it != now.cend(); ++it) {
        // A key missing from shown_ yields an invalid QVariant, which differs from any value, so
        // that key is reported.
        if (shown_.value(it.key()) != it.value()) {
            changed.insert(it.key(), it.value());
        }
    }
    // shown_ is updated even when nothing differs, so it always holds the last state read.
    shown_ = now;
    if (changed.isEmpty()) {
        return;
    }
    QDBusMessage signal = QDBusMessage::createSignal(
        QStringLiteral("/org/mpris/MediaPlayer2"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("PropertiesChanged"));
    // Carries the interface name, the changed values and an empty list of invalidated properties.
    signal << QStringLiteral("org.mpris.MediaPlayer2.Player") << changed << QStringList();
    QDBusConnection::sessionBus().send(signal);
}

}  // namespace orvix::gui
