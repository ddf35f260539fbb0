#pragma once
// The report list of every record list pane: a table view over a RecordListModel seen through a
// RecordSortFilterProxy, keeping the item API of a classic report list (rows with records,
// per-cell texts, images and colours) as a thin layer on them. Row numbers are the rows shown;
// rows may make their cells from their records when shown. A click on a column header sorts:
// first click ascending, the next on the same column descending. UI thread only; workers hand
// rows over through queued calls.
#include <QRgb>
#include <QTableView>
#include <algorithm>
#include <optional>
#include <span>
#include <vector>

#include "gui/views/RecordListModel.h"
#include "gui/views/RecordSortFilterProxy.h"

namespace orvix::gui {

// Extended style bits understood by SetExtendedStyle.
inline constexpr unsigned LVS_EX_GRIDLINES = 0x1;
inline constexpr unsigned LVS_EX_SUBITEMIMAGES = 0x2;
inline constexpr unsigned LVS_EX_FULLROWSELECT = 0x20;

class CSortListCtrl : public QTableView {
    Q_OBJECT
public:
    explicit CSortListCtrl(QWidget* parent = nullptr);
    ~CSortListCtrl() override;

    // The rows as shown, and the rows as added.
    RecordSortFilterProxy* Model() const { return proxy_; }
    RecordListModel* Records() const { return records_; }

    int InsertColumn(int index, const QString& heading, int width);
    int GetColumnCount() const;
    QString GetColumnHeaderText(int column) const;
    void SetColumnHeaderText(int column, const QString& heading);
    // Width in pixels; 0 hides the column; -1 or -2 (0xFFFF, 0xFFFE) size it to its contents.
    void SetColumnWidth(int column, int width);
    int GetColumnWidth(int column) const;
    // Texts of the column read left to right in every language (numbers, paths, dates), while
    // keeping the alignment of the list.
    void SetColumnLeftToRight(int column, bool leftToRight);
    bool ColumnLeftToRight(int column) const;
    // Widens or narrows the column to its heading and the texts of its first `sampleRows` rows.
    void FitColumnToContents(int column, int sampleRows = 50);

    int InsertItem(int index, const QString& text, int image = -1);
    void AppendRows(std::vector<SortListRowInit> rows);
    // Rows whose cells `source` makes from their records (see RecordListModel).
    void SetRowSource(const SortListRowSource* source) { records_->SetRowSource(source); }
    void AppendRecordRows(std::span<CallRecord* const> records);
    void ReserveItems(int count) { records_->ReserveRows(static_cast<size_t>(std::max(count, 0))); }
    // The source's cells of these rows have changed; every column when `column` is -1.
    void RedrawItems(int first, int last, int column = -1);
    bool SetItemText(int row, int column, const QString& text);
    QString GetItemText(int row, int column) const;
    // Fills a cell without touching the sort state (values computed after the rows were added).
    bool FillItemText(int row, int column, const QString& text);
    void SetItemDateValue(int row, int column, double value);
    std::optional<double> GetItemDateValue(int row, int column) const;
    bool SetItemImage(int row, int column, int image);
    int GetItemImage(int row, int column) const;
    // The row's record; a row inserted while the list had no columns takes none.
    void SetItemData(int row, CallRecord* record);
    // The row's record, or null.
    const CallRecord* RecordAt(int row) const { return records_->RecordAt(SourceRow(row)); }
    // The same record for the commands that change it (marks, deletion, backup).
    CallRecord* EditableRecordAt(int row) const {
        return records_->EditableRecordAt(SourceRow(row));
    }
    // The shown row of the record, or -1 (also when the filter hides it).
    int FindItemByData(const CallRecord* record) const;
    // Row or column outside the list means every row or column; stops at a row without record.
    void SetItemBkColor(int row, int column, QRgb colour, bool redraw);
    QRgb GetItemBkColor(int row, int column) const;
    void SetItemTextColor(int row, int column, QRgb colour);
    int GetItemCount() const;
    bool DeleteItem(int row);
    int DeleteAllRows();

    void SetExtendedStyle(unsigned style);
    unsigned GetExtendedStyle() const { return extendedStyle_; }
    void SetImageList(std::vector<QIcon> images);
    QHeaderView* GetHeaderCtrl() const;

    int GetSelectedCount() const;
    std::vector<int> GetSelectedRows() const;  // ascending
    int GetNextSelectedItem(int after) const;  // -1 when none follows
    void SetItemSelected(int row, bool selected);

    int SortColumn() const { return sortColumn_; }
    bool SortAscending() const { return ascending_; }
    // What a click on the header of `column` does.
    void OnColumnClick(int column);

signals:
    void ItemClicked(int row, int column);
    void ItemDoubleClicked(int row);
    void ContextMenuWanted(const QPoint& globalPos);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void ResetSortState();
    int SourceRow(int row) const { return proxy_->SourceRow(row); }

    RecordListModel* records_;
    RecordSortFilterProxy* proxy_;
    unsigned extendedStyle_ = LVS_EX_FULLROWSELECT | LVS_EX_SUBITEMIMAGES;
    int sortColumn_ = -1;
    bool ascending_ = true;
    bool sorting_ = false;
    QPersistentModelIndex markClick_;
    std::vector<bool> leftToRightColumns_;
};

}  // namespace orvix::gui
