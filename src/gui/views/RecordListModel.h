#pragma once
// The rows of a record list in the order they were added: the source model under the list's
// RecordSortFilterProxy, which sorts and filters them without moving them here. A row either
// carries its cells or stands for a record: then a SortListRowSource makes its cells when they are
// asked for, and the row keeps only the record and the cells someone set explicitly. Per row the
// record and one text and one background colour per column that existed when the row was added.
// A row added while the list has no columns carries no record and no colours. The records belong
// to the caller and must outlive their rows. UI thread only.
#include <QAbstractTableModel>
#include <QHash>
#include <QIcon>
#include <QRgb>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "gui/views/CellCompare.h"
#include "gui/views/SortListRow.h"

namespace orvix::gui {

class RecordListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // The raw value a date cell sorts by.
    static constexpr int kDateValueRole = Qt::UserRole + 2;

    explicit RecordListModel(QObject* parent = nullptr);
    ~RecordListModel() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    int InsertColumn(int index, const QString& heading);
    void SetColumnHeading(int column, const QString& heading);
    QString ColumnHeading(int column) const;

    // Appends a row carrying its own cells, the first one given; the new row's number.
    int AppendRow(const QString& text, int image);
    void AppendRows(std::vector<SortListRowInit> rows);
    // The source of the cells of the rows AppendRecordRows adds; it must outlive them.
    void SetRowSource(const SortListRowSource* source) { source_ = source; }
    // Appends one row per record whose cells the row source makes. Needs a source and columns.
    void AppendRecordRows(std::span<CallRecord* const> records);
    // Room for `rows` rows in all, so that appending them never moves the rows held already.
    void ReserveRows(size_t rows);
    bool RemoveRow(int row);
    int RemoveAllRows();
    // Removes every row whose record is `record`; how many there were.
    int RemoveRecordRows(const CallRecord* record);

    QString Text(int row, int column) const;
    bool SetText(int row, int column, const QString& text);
    std::optional<double> DateValue(int row, int column) const;
    bool SetDateValue(int row, int column, std::optional<double> value);
    int Image(int row, int column) const;
    bool SetImage(int row, int column, int image);
    // What a sort by `column` compares of the row.
    CellKey SortKey(int row, int column) const {
        return MakeCellKey(Text(row, column), DateValue(row, column));
    }

    bool HasRecord(int row) const { return ValidRow(row) && rows_[row].colourCount > 0; }
    // The row's record, or null.
    const CallRecord* RecordAt(int row) const { return EditableRecordAt(row); }
    // The same record for the commands that change it (marks, deletion, backup).
    CallRecord* EditableRecordAt(int row) const {
        return HasRecord(row) ? rows_[row].record : nullptr;
    }
    void SetRecord(int row, CallRecord* record);
    // The first row whose record is `record`, or -1.
    int FindRecord(const CallRecord* record) const;
    bool HoldsRecord(const CallRecord* record) const { return FindRecord(record) >= 0; }
    // Whether the row's cells come from its record through the row source. `row` must be valid.
    bool MakesCells(int row) const { return rows_[row].fromSource; }
    // The row's record is read shortly: a filter walks the rows in order and asks ahead.
    void WillRead(int row) const {
        if (ValidRow(row) && rows_[row].fromSource && rows_[row].record != nullptr) {
            source_->WillRead(*rows_[row].record);
        }
    }
    // What the row source makes of these rows' cells has changed (texts, images and date values
    // of the columns given; every column when `lastColumn` is -1).
    void NotifyCellsChanged(int firstRow, int lastRow, int firstColumn = 0, int lastColumn = -1);

    // Colour entries of a row: as many as the columns when it was added.
    int ColourCount(int row) const;
    QRgb TextColour(int row, int column) const;
    QRgb BackgroundColour(int row, int column) const;
    void SetTextColour(int row, int column, QRgb colour);
    // False at a row without a record.
    bool SetBackgroundColour(int row, int column, QRgb colour);
    void NotifyColoursChanged(int firstRow, int lastRow);

    void SetImageList(std::vector<QIcon> images);

private:
    // What a source row's stored cell overrides.
    enum CellSet : uint8_t { kTextSet = 1, kImageSet = 2, kDateSet = 4 };
    // Allocated on the first stored cell or colour; most record rows never need one.
    struct RowExtras {
        std::vector<SortListCell> cells;
        std::vector<uint8_t> set;  // record rows: CellSet bits per cell
        std::vector<QRgb> textColours;
        std::vector<QRgb> backgroundColours;
    };
    struct Row {
        CallRecord* record = nullptr;
        int colourCount = 0;  // 0: the row carries no record
        bool fromSource = false;
        std::unique_ptr<RowExtras> extras;
    };

    bool ValidRow(int row) const { return row >= 0 && row < static_cast<int>(rows_.size()); }
    bool ValidColumn(int column) const {
        return column >= 0 && column < static_cast<int>(headings_.size());
    }
    // Room for `more` rows, growing geometrically: lists are filled batch by batch.
    void GrowFor(size_t more);
    // The stored cell of a row and what of it counts, or null.
    const SortListCell* StoredCell(int row, int column, uint8_t part) const;
    SortListCell* MutableCell(int row, int column, uint8_t part);
    RowExtras& Extras(Row& r);
    void IndexAppended(int firstRow);
    void InvalidateRecordIndex() const { recordIndexValid_ = false; }

    std::vector<QString> headings_;
    std::vector<Row> rows_;
    std::vector<QIcon> images_;
    const SortListRowSource* source_ = nullptr;
    mutable QHash<const CallRecord*, int> recordIndex_;  // the first row of each record
    mutable bool recordIndexValid_ = false;
};

}  // namespace orvix::gui
