// The title and metadata the desktop's media controls show for the record in the player.
#include "gui/mpris/MprisMetadata.h"

#include <gtest/gtest.h>

namespace orvix::gui {
namespace {

// Only number, name and start time are set; every other field stays zero.
CallRecord Record(std::u16string_view number, std::u16string_view name, SystemTime start) {
    CallRecord record{};
    SetFieldText(record.number, number);
    SetFieldText(record.name, name);
    record.startTime = start;
    return record;
}

TEST(MprisMetadataTest, TitleLeavesOutWhatTheRecordLacks) {
    // The expected title 2026-12-14 09:05:07 shows the field order: year, month, a field the title
    // does not use, day, hour, minute, second, milliseconds.
    const SystemTime at{2026, 12, 0, 14, 9, 5, 7, 0};
    // Parts are joined with two spaces. A name of only spaces is dropped, and an all-zero time
    // drops the date.
    const struct {
        CallRecord record;
        const char* title;
    } cases[] = {
        {Record(u"0207946", u"Ada", at), "0207946  Ada  2026-12-14 09:05:07"},
        {Record(u"0207946", u"", at), "0207946  2026-12-14 09:05:07"},
        {Record(u"", u"  ", at), "2026-12-14 09:05:07"},
        {Record(u"112", u"", SystemTime{}), "112"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TrackTitle(c.record).toStdString(), c.title);
    }
}

TEST(MprisMetadataTest, LengthInMicrosecondsAndNothingButAnIdWhenNoRecordIsLoaded) {
    const CallRecord record = Record(u"5", u"", SystemTime{});
    const QVariantMap loaded = TrackMetadata(record, 4000, true);
    EXPECT_EQ(loaded.value("mpris:length").toLongLong(), 4000LL * 1000000);  // past 32 bits
    EXPECT_EQ(loaded.value("xesam:title").toString(), "5");
    EXPECT_TRUE(loaded.contains("mpris:trackid"));
    const QVariantMap none = TrackMetadata(record, 4000, false);
    // Without a loaded record, the track id is the only key left.
    EXPECT_EQ(none.keys(), QStringList{"mpris:trackid"});
}

}  // namespace
}  // namespace orvix::gui
