#pragma once
// What a row of a sortable record list is made of: cells handed over whole, or a record whose
// cells a SortListRowSource makes when they are asked for.
#include <QString>
#include <optional>
#include <vector>

#include "core/store/CallRecord.h"

namespace orvix::gui {

struct SortListCell {
    QString text;
    double dateValue = 0;
    int image = -1;
    bool hasDateValue = false;
};

// A row handed over in one piece (a batch of rows is inserted with one notification).
struct SortListRowInit {
    CallRecord* record = nullptr;
    std::vector<SortListCell> cells;
};

// Makes the cells of rows that stand for records. Called on the UI thread for shown cells and
// for every row of a sort, so it must be cheap and touch no file.
class SortListRowSource {
public:
    virtual QString CellText(const CallRecord& record, int column) const = 0;
    virtual int CellImage(const CallRecord& record, int column) const = 0;
    virtual std::optional<double> CellDateValue(const CallRecord& record, int column) const = 0;
    // The record is read shortly: a filter walks the rows in order and asks ahead.
    virtual void WillRead(const CallRecord& /*record*/) const {}

protected:
    ~SortListRowSource() = default;
};

}  // namespace orvix::gui
