#pragma once
// The rows of a sortable list. A row either carries its cells (per cell a text, an image index
// and an optional date value, the value the date rule sorts by) or stands for a record of the
// caller's: then a SortListRowSource makes its cells when they are asked for, and the list keeps
// only the value and the cells someone set explicitly. Per row the caller's value and one text
// and one background colour per column that existed when the row was inserted. A row inserted
// while the list has no columns carries no record: no value, no colours. A filter may hide record
// rows; then every row number counts the shown rows only. UI thread only.
#include <QAbstractTableModel>
#include <QHash>
#include <QIcon>
#include <QRgb>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace orvix::gui {

struct SortListCell {
    QString text;
    double dateValue = 0;
    int image = -1;
    bool hasDateValue = false;
};

// A row handed over in one piece (a batch of rows is inserted with one notification).
struct SortListRowInit {
    quintptr value = 0;
    std::vector<SortListCell> cells;
};

// Makes the cells of rows that stand for records, from the row's value. Called on the UI thread
// for shown cells and for every row of a sort, so it must be cheap and touch no file.
class SortListRowSource {
public:
    virtual QString CellText(quintptr value, int column) const = 0;
    virtual int CellImage(quintptr value, int column) const = 0;
    virtual std::optional<double> CellDateValue(quintptr value, int column) const = 0;
    // The value is read shortly: a filter walks the rows in order and asks ahead.
    virtual void WillRead(quintptr /*value*/) const {}

protected:
    ~SortListRowSource() = default;
};

class SortListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // Raw values for tests and the sort: the user value and the date value.
    static constexpr int kUserValueRole = Qt::UserRole + 1;
    static constexpr int kDateValueRole = Qt::UserRole + 2;

    explicit SortListModel(QObject* parent = nullptr);
    ~SortListModel() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    int InsertColumn(int index, const QString& heading);
    void SetColumnHeading(int column, const QString& heading);
    QString ColumnHeading(int column) const;

    int InsertRow(int index, const QString& text, int image);
    void AppendRows(std::vector<SortListRowInit> rows);
    // The source of the rows AppendSourceRows adds; it must outlive them.
    void SetRowSource(const SortListRowSource* source) { source_ = source; }
    // Appends one row per value whose cells the row source makes. Needs a source and columns.
    void AppendSourceRows(const std::vector<quintptr>& values);
    // Room for `rows` rows in all, so that appending them never moves the rows held already.
    void ReserveRows(size_t rows);
    bool RemoveRow(int row);
    int RemoveAllRows();

    QString Text(int row, int column) const;
    bool SetText(int row, int column, const QString& text);
    std::optional<double> DateValue(int row, int column) const;
    bool SetDateValue(int row, int column, std::optional<double> value);
    int Image(int row, int column) const;
    bool SetImage(int row, int column, int image);
    bool HasRecord(int row) const;
    quintptr Value(int row) const;
    void SetValue(int row, quintptr value);
    // The first row whose value is `value`, or -1.
    int FindValue(quintptr value) const;
    // What the row source makes of these rows' cells has changed (texts, images and date values
    // of the columns given; every column when `lastColumn` is -1).
    void NotifySourceChanged(int firstRow, int lastRow, int firstColumn = 0, int lastColumn = -1);

    // Colour entries of a row: as many as the columns when it was inserted.
    int ColourCount(int row) const;
    QRgb TextColour(int row, int column) const;
    QRgb BackgroundColour(int row, int column) const;
    void SetTextColour(int row, int column, QRgb colour);
    // False at a row without a record.
    bool SetBackgroundColour(int row, int column, QRgb colour);
    void NotifyColoursChanged(int firstRow, int lastRow);

    void SetImageList(std::vector<QIcon> images);

    // Stable sort of the rows by one column's cells; each row keeps its value, colours and
    // selection. False when the column is invalid. Hidden rows are sorted too.
    bool SortByColumn(int column, bool ascending);

    // Shows only the rows from the row source whose value `accepts` lets pass (rows carrying
    // their own cells always show); rows appended later are asked as they come. With
    // `narrowing` only the rows shown now are asked. No function shows every row again. Rows
    // that stay keep their selection.
    void FilterRows(std::function<bool(quintptr)> accepts, bool narrowing = false);
    bool Filtered() const { return static_cast<bool>(filter_); }
    // Every row, shown or hidden.
    int TotalRowCount() const { return static_cast<int>(rows_.size()); }
    // The value of the `slot`-th of every row, shown or hidden, in list order; 0 for a row that
    // carries its own cells or a slot past the end.
    quintptr SourceValueAt(int slot) const {
        return slot >= 0 && slot < TotalRowCount() && rows_[slot].fromSource ? rows_[slot].value
                                                                             : 0;
    }
    // Whether a row, shown or hidden, has the value.
    bool HoldsValue(quintptr value) const { return FindSlot(value) >= 0; }
    // Removes every row, shown or hidden, whose value is `value`; how many there were.
    int RemoveValueRows(quintptr value);

private:
    // What a source row's stored cell overrides.
    enum CellSet : uint8_t { kTextSet = 1, kImageSet = 2, kDateSet = 4 };
    // Allocated on the first stored cell or colour; most source rows never need one.
    struct RowExtras {
        std::vector<SortListCell> cells;
        std::vector<uint8_t> set;  // source rows: CellSet bits per cell
        std::vector<QRgb> textColours;
        std::vector<QRgb> backgroundColours;
    };
    struct Row {
        quintptr value = 0;
        int colourCount = 0;  // 0: the row carries no record
        bool fromSource = false;
        std::unique_ptr<RowExtras> extras;
    };

    bool ValidRow(int row) const { return row >= 0 && row < rowCount(); }
    // Where a shown row sits in rows_, and the other way round (-1: hidden).
    int Slot(int row) const { return filter_ ? shown_[row] : row; }
    int ShownRow(int slot) const;
    Row& RowAt(int row) { return rows_[Slot(row)]; }
    const Row& RowAt(int row) const { return rows_[Slot(row)]; }
    int FindSlot(quintptr value) const;
    bool Passes(int slot) const;
    // Appended rows are announced as far as they are shown.
    void BeginAppend(int count);
    void EndAppend(int firstSlot);
    // The stored cell of a row in rows_ and what of it counts, or null.
    const SortListCell* StoredCell(int slot, int column, uint8_t part) const;
    QString SlotText(int slot, int column) const;
    std::optional<double> SlotDateValue(int slot, int column) const;
    SortListCell* MutableCell(int row, int column, uint8_t part);
    RowExtras& Extras(Row& r);
    void InvalidateValueIndex() const { valueIndexValid_ = false; }

    std::vector<QString> headings_;
    std::vector<Row> rows_;
    std::vector<QIcon> images_;
    const SortListRowSource* source_ = nullptr;
    std::function<bool(quintptr)> filter_;
    std::vector<int> shown_;  // ascending positions in rows_ of the shown rows, while filtered
    mutable QHash<quintptr, int> valueIndex_;  // positions in rows_
    mutable bool valueIndexValid_ = false;
};

}  // namespace orvix::gui
