/*
 * Builds the MPRIS metadata map for the player's record. It holds a D-Bus object path made from
 * the record's index as the track id, the length in microseconds, and a title joined from number,
 * name and start time. A player with nothing loaded gets only the MPRIS "NoTrack" id.
 */
#include "gui/mpris/MprisMetadata.h"

#include <QDBusObjectPath>
#include <QStringList>

namespace orvix::gui {

namespace {

QString FieldQt(const char16_t* text) {
    return QString::fromUtf16(text).trimmed();
}

}  // namespace

QString TrackTitle(const CallRecord& record) {
    QStringList parts;
    // Fields are trimmed first, so a field of spaces only is left out like an empty one.
    for (const QString& field : {FieldQt(record.number), FieldQt(record.name)}) {
        if (!field.isEmpty()) {
            parts << field;
        }
    }
    const SystemTime& t = record.startTime;
    // A zero year marks a record without a start time, whose date is then left out.
    if (t.year != 0) {
        parts << QString::asprintf("%04u-%02u-%02u %02u:%02u:%02u", t.year, t.month, t.day, t.hour,
                                   t.minute, t.second);
    }
    return parts.join(QStringLiteral("  "));
}

QVariantMap TrackMetadata(const CallRecord& record, int seconds, bool loaded) {
    QVariantMap map;
    if (!loaded) {
        map.insert(
            QStringLiteral("mpris:trackid"),
            QVariant::fromValue(QDBusObjectPath("/org/mpris/MediaPlayer2/TrackList/NoTrack")));
        return map;
    }
    // The record's place in its call log names the track; a path element may not start with '-'.
    const QString id =
        QStringLiteral("/org/orvix/record/r%1").arg(static_cast<uint32_t>(record.index));
    map.insert(QStringLiteral("mpris:trackid"), QVariant::fromValue(QDBusObjectPath(id)));
    // Widening to qlonglong before the multiplication avoids int overflow: 3600 seconds give
    // 3600000000 microseconds, more than an int holds.
    map.insert(QStringLiteral("mpris:length"), QVariant::fromValue(qlonglong{seconds} * 1000000));
    map.insert(QStringLiteral("xesam:title"), TrackTitle(record));
    return map;
}

}  // namespace orvix::gui
