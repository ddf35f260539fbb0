#pragma once
// The cells of a list pane's rows, made from the record a row stands for when the list shows or
// sorts them: the record's own fields as RowFormatter writes them, and the recording's facts
// (existence, length from the file, note) as soon as RecordFileInfoService knows them. The rows
// themselves keep only a pointer to the record. UI thread only.
#include <memory>

#include "core/store/CallRecord.h"
#include "gui/views/RecordFileInfo.h"
#include "gui/views/RecordRowFormat.h"
#include "gui/views/SortListModel.h"

namespace orvix::gui {

class RecordRowSource final : public SortListRowSource {
public:
    explicit RecordRowSource(const RecordFileInfoService& fileInfo);
    ~RecordRowSource();
    RecordRowSource(const RecordRowSource&) = delete;
    RecordRowSource& operator=(const RecordRowSource&) = delete;

    // Texts for this device type and language from now on; false when they were already in use.
    bool Use(int devType, int language);

    QString CellText(quintptr value, int column) const override;
    int CellImage(quintptr value, int column) const override;
    std::optional<double> CellDateValue(quintptr value, int column) const override;

private:
    static const CallRecord& RecordOf(quintptr value) {
        return *reinterpret_cast<const CallRecord*>(value);
    }
    // The length the row shows: from the file once known, else the one the card logged.
    int64_t RecordSeconds(const CallRecord& record) const;

    const RecordFileInfoService& fileInfo_;
    std::unique_ptr<RowFormatter> formatter_;
};

}  // namespace orvix::gui
