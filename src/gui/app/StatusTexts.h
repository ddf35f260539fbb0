#pragma once
// Texts of the main frame's status panes 3 (shown page and its count) and 4 (free space of the
// shown source and the recording time it leaves). Pure functions of their inputs and the language
// texts; any thread.
#include <QString>
#include <cstdint>
#include <optional>

namespace orvix::gui {

// Page 0: the device name; 1..10: "<category label>:  <count>", or "<count> / <total>" while a
// filter hides rows; 11: the device page's label; anything else: empty.
QString CategoryStatusText(int paneId, int count, int devType, std::optional<int> total = {});

// "<free space>: <place label>(<free>: 3.50GB, <time left>: 256.00<unit>)". Free megabytes are
// the free bytes shifted right by 20; the time left is those megabytes per 14.0 (device type 0)
// or 5.625 (device type 1). No free-space figure gives zeros in megabytes. In Arabic each figure
// and its unit are set apart by a blank and kept together between isolate marks (U+2068, U+2069),
// and so is the count of the category text.
QString DiskStatusText(bool showingBackup, std::optional<uint64_t> freeBytes, int devType);

}  // namespace orvix::gui
