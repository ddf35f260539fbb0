#pragma once
// The rows of a record list as the list shows them: in the order of the last sort, rows added
// since then at the end (or where they were inserted), and while a filter is set only the rows
// whose record it lets pass; rows that carry their own cells always show. Its own mapping vectors
// rather than QSortFilterProxyModel's: a sort is one stable merge sort of keys made once per row,
// a filter one pass over the rows, and an appended row costs nothing for the rows held already.
// Until the list is first sorted, filtered or given a row in its middle, its rows are the
// source's one to one and no mapping is kept. The source never reorders its rows nor removes a
// column. UI thread only.
#include <QAbstractProxyModel>
#include <functional>
#include <utility>
#include <vector>

#include "gui/views/RecordListModel.h"

namespace orvix::gui {

class RecordSortFilterProxy : public QAbstractProxyModel {
    Q_OBJECT
public:
    explicit RecordSortFilterProxy(RecordListModel* records, QObject* parent = nullptr);
    ~RecordSortFilterProxy() override;

    RecordListModel* Records() const { return records_; }

    QModelIndex mapToSource(const QModelIndex& proxyIndex) const override;
    QModelIndex mapFromSource(const QModelIndex& sourceIndex) const override;
    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // The source row of a shown row, or -1.
    int SourceRow(int row) const {
        if (row < 0 || row >= rowCount()) {
            return -1;
        }
        return identity_ ? row : Rows()[row];
    }
    // The shown row of a source row, or -1 when it is hidden or there is no such row.
    int ShownRow(int sourceRow) const;
    // The smallest span of source rows that holds the shown rows first..last (clamped to the
    // list), or {-1, -1} for an empty list.
    std::pair<int, int> SourceSpan(int firstRow, int lastRow) const;

    // Inserts a row carrying its own cells, the first one given, at shown row `row` (at most the
    // end of the list); the row it got, or -1.
    int InsertRow(int row, const QString& text, int image);

    // Stable sort of every row, shown or hidden, by one column's cells; each row keeps its cells,
    // colours and selection. False when the column is invalid.
    bool SortByColumn(int column, bool ascending);

    // Shows only the record rows whose record `accepts` lets pass; rows added later are asked as
    // they come. With `narrowing` only the rows shown now are asked. No function shows every row
    // again. Rows that stay keep their selection.
    void FilterRows(std::function<bool(const CallRecord&)> accepts, bool narrowing = false);
    bool Filtered() const { return static_cast<bool>(filter_); }

private:
    // Source rows of the shown rows in list order; only while a mapping is kept.
    std::vector<int>& Rows() { return filter_ ? shown_ : order_; }
    const std::vector<int>& Rows() const { return filter_ ? shown_ : order_; }
    bool Passes(int sourceRow) const;
    // Starts keeping a mapping: the list order is the source's so far.
    void KeepMapping();
    // shownRowOf_ again from the shown rows, from shown row `from` on.
    void MapShownRowsFrom(size_t from);

    void SourceRowsAboutToBeInserted(const QModelIndex& parent, int first, int last);
    void SourceRowsInserted(const QModelIndex& parent, int first, int last);
    void SourceRowsAboutToBeRemoved(const QModelIndex& parent, int first, int last);
    void SourceRowsRemoved(const QModelIndex& parent, int first, int last);
    void SourceModelReset();
    void SourceDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                           const QList<int>& roles);
    // The persistent indexes before a change of the layout, with their source rows, so that they
    // can be pointed at the same rows after it.
    struct Layout {
        QModelIndexList indexes;
        std::vector<int> sourceRows;
    };
    Layout SaveLayout() const;
    void RestoreLayout(const Layout& layout);

    RecordListModel* records_;
    bool identity_ = true;         // shown row == source row; no mapping kept
    bool reordered_ = false;       // order_ is no longer the source's order
    std::vector<int> order_;       // every source row in list order
    std::vector<int> shown_;       // the source rows shown, in list order, while filtered
    std::vector<int> shownRowOf_;  // per source row its shown row, -1 when hidden
    std::function<bool(const CallRecord&)> filter_;
    // Where InsertRow places the row it has the source add: position in order_ and shown row.
    size_t insertOrderAt_ = 0;
    int insertShownAt_ = -1;  // -1: rows added go to the end
};

}  // namespace orvix::gui
