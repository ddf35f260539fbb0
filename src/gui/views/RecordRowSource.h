#pragma once
// The cells of a list pane's rows, made from the record a row stands for when the list shows or
// sorts them: the record's own fields as RowFormatter writes them, and the recording's facts
// (existence, length from the file, note) as soon as RecordFileInfoService knows them. The rows
// themselves keep only a pointer to the record. The filter box asks it which records hold the
// words typed. UI thread only.
#include <memory>
#include <span>
#include <unordered_map>
#include <vector>

#include "core/store/CallRecord.h"
#include "core/store/RecordMatcher.h"
#include "gui/views/RecordFileInfo.h"
#include "gui/views/RecordRowFormat.h"
#include "gui/views/SortListRow.h"

namespace orvix::gui {

class RecordRowSource final : public SortListRowSource {
public:
    explicit RecordRowSource(const RecordFileInfoService& fileInfo);
    ~RecordRowSource();
    RecordRowSource(const RecordRowSource&) = delete;
    RecordRowSource& operator=(const RecordRowSource&) = delete;

    // Texts for this device type and language from now on; false when they were already in use.
    bool Use(int devType, int language);

    QString CellText(const CallRecord& record, int column) const override;
    int CellImage(const CallRecord& record, int column) const override;
    std::optional<double> CellDateValue(const CallRecord& record, int column) const override;

    // Whether the record holds every word: its number and name, its remark as the row shows it
    // (a recording's note once it has been read) and its start as shown.
    bool Matches(const CallRecord& record, const RecordMatcher& matcher) const;
    // Brings the fields the filter reads first into the cache: records lie far apart in memory.
    void WillRead(const CallRecord& record) const override;
    // Makes the record's search text now unless it is made already, so that the first word typed
    // only scans.
    void PrepareSearchText(const CallRecord& record) const { SearchTextOf(record); }
    // Room for the search texts of this many records, so that making them never rehashes.
    void ReserveSearchTexts(size_t count) const;
    // The records' texts have changed (names given, remarks edited): search texts are made anew.
    void ForgetSearchTexts() { searchTexts_.clear(); }
    // Rows for these records are new: records at addresses of records gone are made anew.
    void ForgetSearchTexts(std::span<CallRecord* const> records);

private:
    struct SearchEntry {
        RecordSearchText text;
        bool noteAwaited = false;  // made before the recording's note was read
    };
    SearchEntry MakeSearchEntry(const CallRecord& record) const;
    // Whether the entry was made before the record's recording note was read, which is read now.
    bool NoteCameSince(const SearchEntry& entry, const CallRecord& record) const;
    // The record's search text as it reads now: made when missing or when its note has come.
    const RecordSearchText& SearchTextOf(const CallRecord& record) const;

    // The length the row shows: from the file once known, else the one the card logged.
    int64_t RecordSeconds(const CallRecord& record) const;

    const RecordFileInfoService& fileInfo_;
    std::unique_ptr<RowFormatter> formatter_;
    // Made ahead while the list is idle, or when the filter first asks, so typing only scans them.
    mutable std::unordered_map<const CallRecord*, SearchEntry> searchTexts_;
    // The start's time while a record without a search text is matched; kept to keep its room.
    mutable std::u16string timeScratch_;
};

}  // namespace orvix::gui
