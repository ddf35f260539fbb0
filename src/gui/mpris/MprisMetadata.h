#pragma once
// What the desktop's media controls show of the record in the player: its number, name and start
// time as the track title, its length, and an id that changes with the record. UI thread.
#include <QString>
#include <QVariantMap>

#include "core/store/CallRecord.h"

namespace orvix::gui {

// "number  name  2026-12-14 10:24:17", leaving out what the record lacks.
QString TrackTitle(const CallRecord& record);
// The MPRIS metadata map (xesam:title, mpris:trackid, mpris:length in microseconds); only a
// "no track" id when `loaded` is false.
QVariantMap TrackMetadata(const CallRecord& record, int seconds, bool loaded);

}  // namespace orvix::gui
