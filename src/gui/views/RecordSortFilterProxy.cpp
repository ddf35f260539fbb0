/*
 * Maps the rows of a RecordListModel to the rows a list shows, using three vectors. order_ holds
 * every source row in list order, shown_ holds the passing subset while filter_ is set, and
 * shownRowOf_ is the inverse from source row to shown row. While identity_ holds, none of them
 * exist and every call passes rows straight through. Source signals are rewritten from source
 * positions into shown positions. Sorts and filters rebuild the vectors between
 * layoutAboutToBeChanged and layoutChanged, and SaveLayout/RestoreLayout carry persistent indexes
 * across by source row. InsertRow sets insertOrderAt_ and insertShownAt_ before asking the source
 * to append, so that SourceRowsInserted places the new row mid-list.
 */
#include "gui/views/RecordSortFilterProxy.h"

#include <algorithm>
#include <climits>
#include <numeric>

namespace orvix::gui {

namespace {

// Bottom-up merge sort; well defined whatever the comparison answers.
template <typename Less>
void MergeSort(std::vector<int>& items, Less less) {
    // Each pass merges neighbouring runs of length width from items into buffer, then swaps the
    // two. Widths go 1, 2, 4 and so on until one run covers all n items.
    std::vector<int> buffer(items.size());
    const size_t n = items.size();
    for (size_t width = 1; width < n; width *= 2) {
        for (size_t lo = 0; lo < n; lo += 2 * width) {
            const size_t mid = std::min(lo + width, n);
            const size_t hi = std::min(lo + 2 * width, n);
            size_t i = lo;
            size_t j = mid;
            size_t k = lo;
            while (i < mid && j < hi) {
                // The right element is taken only when it is strictly less than the left one, so
                // equal keys keep their order; this makes the sort stable.
                buffer[k++] = less(items[j], items[i]) ? items[j++] : items[i++];
            }
            while (i < mid) {
                buffer[k++] = items[i++];
            }
            while (j < hi) {
                buffer[k++] = items[j++];
            }
        }
        // Every slot of buffer was written during the pass, because lo..hi covers 0..n, so
        // swapping leaves no stale entries and avoids a copy back.
        items.swap(buffer);
    }
}

// Rearranges `items`, one per source row, so that item i is the one of source row order[i]; in
// place, cycle by cycle.
template <typename T>
void PermuteToListOrder(std::vector<T>& items, const std::vector<int>& order) {
    std::vector<bool> placed(items.size(), false);
    for (size_t start = 0; start < items.size(); ++start) {
        if (placed[start]) {
            continue;
        }
        // The cycle starting here is walked by pulling each slot's item from order[to], and the
        // saved first item closes it. For example, order {2,0,1} yields items {old2, old0, old1}.
        // order must be a permutation of 0..size-1.
        T first = std::move(items[start]);
        size_t to = start;
        for (;;) {
            placed[to] = true;
            const auto from = static_cast<size_t>(order[to]);
            if (from == start) {
                items[to] = std::move(first);
                break;
            }
            items[to] = std::move(items[from]);
            to = from;
        }
    }
}

}  // namespace

RecordSortFilterProxy::RecordSortFilterProxy(RecordListModel* records, QObject* parent)
    : QAbstractProxyModel(parent), records_(records) {
    setSourceModel(records);
    // In identity mode both halves of an insert are forwarded. In mapped mode the shown position
    // is only known after the source holds the rows, so the proxy announces them in
    // SourceRowsInserted.
    connect(records, &QAbstractItemModel::rowsAboutToBeInserted, this,
            &RecordSortFilterProxy::SourceRowsAboutToBeInserted);
    connect(records, &QAbstractItemModel::rowsInserted, this,
            &RecordSortFilterProxy::SourceRowsInserted);
    connect(records, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            &RecordSortFilterProxy::SourceRowsAboutToBeRemoved);
    connect(records, &QAbstractItemModel::rowsRemoved, this,
            &RecordSortFilterProxy::SourceRowsRemoved);
    // Forwarded at once; the mapping is dropped in SourceModelReset, once the source is consistent
    // again.
    connect(records, &QAbstractItemModel::modelAboutToBeReset, this, [this] { beginResetModel(); });
    connect(records, &QAbstractItemModel::modelReset, this,
            &RecordSortFilterProxy::SourceModelReset);
    // Columns are never reordered: they keep their numbers.
    connect(
        records, &QAbstractItemModel::columnsAboutToBeInserted, this,
        [this](const QModelIndex&, int first, int last) { beginInsertColumns({}, first, last); });
    connect(records, &QAbstractItemModel::columnsInserted, this, [this] { endInsertColumns(); });
    connect(records, &QAbstractItemModel::dataChanged, this,
            &RecordSortFilterProxy::SourceDataChanged);
    // Header changes pass through unchanged, because columns keep the source's numbers.
    connect(records, &QAbstractItemModel::headerDataChanged, this,
            &QAbstractItemModel::headerDataChanged);
}

RecordSortFilterProxy::~RecordSortFilterProxy() = default;

QModelIndex RecordSortFilterProxy::mapToSource(const QModelIndex& proxyIndex) const {
    // Indexes of another model are rejected rather than read as rows of this one.
    if (!proxyIndex.isValid() || proxyIndex.model() != this) {
        return {};
    }
    return records_->index(SourceRow(proxyIndex.row()), proxyIndex.column());
}

QModelIndex RecordSortFilterProxy::mapFromSource(const QModelIndex& sourceIndex) const {
    if (!sourceIndex.isValid() || sourceIndex.model() != records_) {
        return {};
    }
    return index(ShownRow(sourceIndex.row()), sourceIndex.column());
}

QModelIndex RecordSortFilterProxy::index(int row, int column, const QModelIndex& parent) const {
    // A flat list: any index with a parent, or outside rowCount by columnCount, is invalid.
    if (parent.isValid() || row < 0 || column < 0 || row >= rowCount() || column >= columnCount()) {
        return {};
    }
    return createIndex(row, column);
}

QModelIndex RecordSortFilterProxy::parent(const QModelIndex& /*child*/) const {
    return {};
}

int RecordSortFilterProxy::rowCount(const QModelIndex& parent) const {
    if (parent.isValid()) {
        return 0;
    }
    // In mapped mode the count is that of shown_ while filtered, and of order_ otherwise.
    return identity_ ? records_->rowCount() : static_cast<int>(Rows().size());
}

int RecordSortFilterProxy::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : records_->columnCount();
}

bool RecordSortFilterProxy::hasChildren(const QModelIndex& parent) const {
    return !parent.isValid() && rowCount() > 0;
}

QVariant RecordSortFilterProxy::headerData(int section, Qt::Orientation orientation,
                                           int role) const {
    // Columns are the source's whether or not a row is shown.
    if (orientation == Qt::Horizontal) {
        return records_->headerData(section, orientation, role);
    }
    return QAbstractProxyModel::headerData(section, orientation, role);
}

int RecordSortFilterProxy::ShownRow(int sourceRow) const {
    if (identity_) {
        return sourceRow >= 0 && sourceRow < records_->rowCount() ? sourceRow : -1;
    }
    // shownRowOf_ has one entry per source row, so a source row outside it yields -1, just as a
    // hidden row does.
    return sourceRow >= 0 && sourceRow < static_cast<int>(shownRowOf_.size())
               ? shownRowOf_[sourceRow]
               : -1;
}

std::pair<int, int> RecordSortFilterProxy::SourceSpan(int firstRow, int lastRow) const {
    const int rows = rowCount();
    if (rows == 0) {
        return {-1, -1};
    }
    // Both ends are clamped into the list, and lastRow is kept no smaller than firstRow.
    firstRow = std::clamp(firstRow, 0, rows - 1);
    lastRow = std::clamp(lastRow, firstRow, rows - 1);
    if (identity_) {
        return {firstRow, lastRow};
    }
    // Without a filter, order_ is a permutation of all source rows, so the whole list spans the
    // whole source.
    if (!filter_ && firstRow == 0 && lastRow == rows - 1) {
        return {0, rows - 1};  // every row of the source
    }
    int lo = INT_MAX;
    int hi = -1;
    // Takes the minimum and maximum source row of the requested shown rows. For example, shown
    // rows 1..2 holding source rows {7, 3} give {3, 7}. The span can include rows that are hidden
    // or were not requested.
    for (int row = firstRow; row <= lastRow; ++row) {
        lo = std::min(lo, Rows()[row]);
        hi = std::max(hi, Rows()[row]);
    }
    return {lo, hi};
}

bool RecordSortFilterProxy::Passes(int sourceRow) const {
    const CallRecord* record = records_->RecordAt(sourceRow);
    // A row passes when it has no record or when MakesCells reports false; only otherwise is
    // filter_ asked.
    return record == nullptr || !records_->MakesCells(sourceRow) || filter_(*record);
}

void RecordSortFilterProxy::KeepMapping() {
    if (!identity_) {
        return;
    }
    // The identity order 0..n-1 is its own inverse, so shownRowOf_ is a copy of it. reordered_
    // stays false, so clearing a filter can later return to identity mode.
    order_.resize(static_cast<size_t>(records_->rowCount()));
    std::iota(order_.begin(), order_.end(), 0);
    shownRowOf_ = order_;
    identity_ = false;
}

void RecordSortFilterProxy::MapShownRowsFrom(size_t from) {
    const std::vector<int>& rows = Rows();
    // Only shown rows from `from` on change position after an insert or removal there, so entries
    // before it stay valid.
    for (size_t row = from; row < rows.size(); ++row) {
        shownRowOf_[rows[row]] = static_cast<int>(row);
    }
}

int RecordSortFilterProxy::InsertRow(int row, const QString& text, int image) {
    if (row < 0) {
        return -1;
    }
    // A row past the end is clamped to the end. Appending there needs no mapping, because the
    // source's own append lands in that place.
    row = std::min(row, rowCount());
    if (row < rowCount()) {
        KeepMapping();
        // Example: order_ {2,0,1} and row 1 give before = 0 and insertOrderAt_ = 1, so the new
        // source row 3 becomes order_ {2,3,0,1}. With a filter, this position in order_ can differ
        // from the shown row.
        const int before = SourceRow(row);
        insertOrderAt_ =
            static_cast<size_t>(std::find(order_.begin(), order_.end(), before) - order_.begin());
        insertShownAt_ = row;
    }
    records_->AppendRow(text, image);
    // Reset so that later rows the source adds go to the end again.
    insertShownAt_ = -1;
    return row;
}

void RecordSortFilterProxy::SourceRowsAboutToBeInserted(const QModelIndex& /*parent*/, int first,
                                                        int last) {
    // In mapped mode nothing is announced here, because the filter and the insert position decide
    // where the rows show.
    if (identity_) {
        beginInsertRows({}, first, last);
    }
}

void RecordSortFilterProxy::SourceRowsInserted(const QModelIndex& /*parent*/, int first, int last) {
    if (identity_) {
        endInsertRows();
        return;
    }
    const int count = last - first + 1;
    // This branch is taken only when rows arrive before existing source rows. Source indexes at or
    // above first move up by count in both lists, and the order no longer matches the source.
    if (first < static_cast<int>(shownRowOf_.size())) {
        // Rows added amid the source's: those after them have moved down.
        for (std::vector<int>* rows : {&order_, &shown_}) {
            for (int& sourceRow : *rows) {
                if (sourceRow >= first) {
                    sourceRow += count;
                }
            }
        }
        reordered_ = true;
    }
    // The new source rows start as hidden, and MapShownRowsFrom fills in those that are shown.
    shownRowOf_.insert(shownRowOf_.begin() + first, static_cast<size_t>(count), -1);

    const bool atEnd = insertShownAt_ < 0;
    const size_t orderAt = atEnd ? order_.size() : insertOrderAt_;
    reordered_ = reordered_ || orderAt != order_.size();
    std::vector<int> added(static_cast<size_t>(count));
    std::iota(added.begin(), added.end(), first);
    // Only under a filter is order_ extended separately. Without one, order_ is Rows() and
    // receives the rows in the insert below.
    if (filter_) {
        // Hidden rows keep their place in the list order too.
        order_.insert(order_.begin() + static_cast<std::ptrdiff_t>(orderAt), added.begin(),
                      added.end());
        // Only the passing rows are shown. If none pass, no view is told anything.
        std::erase_if(added, [this](int sourceRow) { return !Passes(sourceRow); });
        if (added.empty()) {
            return;
        }
    }
    std::vector<int>& rows = Rows();
    // An end insert goes after the last shown row, and a mid insert goes at the shown row
    // InsertRow chose.
    const int at = atEnd ? static_cast<int>(rows.size()) : insertShownAt_;
    beginInsertRows({}, at, at + static_cast<int>(added.size()) - 1);
    rows.insert(rows.begin() + at, added.begin(), added.end());
    MapShownRowsFrom(static_cast<size_t>(at));
    endInsertRows();
}

void RecordSortFilterProxy::SourceRowsAboutToBeRemoved(const QModelIndex& /*parent*/, int first,
                                                       int last) {
    if (identity_) {
        beginRemoveRows({}, first, last);
        return;
    }
    // Taken out one by one while the source still holds them: shown rows need not be adjacent.
    for (int sourceRow = last; sourceRow >= first; --sourceRow) {
        const int row = shownRowOf_[sourceRow];
        // A hidden row, or any row while filtered, must be found in order_ by value. Without a
        // filter, order_ is Rows() and the shown row indexes it directly below.
        if (row < 0 || filter_) {
            order_.erase(std::find(order_.begin(), order_.end(), sourceRow));
        }
        if (row < 0) {
            continue;  // hidden: no view knows of it
        }
        beginRemoveRows({}, row, row);
        if (filter_) {
            shown_.erase(shown_.begin() + row);
        } else {
            order_.erase(order_.begin() + row);
        }
        shownRowOf_[sourceRow] = -1;
        // Shown rows after the removed one move up by one.
        MapShownRowsFrom(static_cast<size_t>(row));
        endRemoveRows();
    }
}

void RecordSortFilterProxy::SourceRowsRemoved(const QModelIndex& /*parent*/, int first, int last) {
    if (identity_) {
        endRemoveRows();
        return;
    }
    const int count = last - first + 1;
    // The removed rows' entries go, and stored source indexes above last drop by count. For
    // example, removing 2..3 turns source row 5 into 3.
    shownRowOf_.erase(shownRowOf_.begin() + first, shownRowOf_.begin() + last + 1);
    for (std::vector<int>* rows : {&order_, &shown_}) {
        for (int& sourceRow : *rows) {
            if (sourceRow > last) {
                sourceRow -= count;
            }
        }
    }
}

void RecordSortFilterProxy::SourceModelReset() {
    // All vectors are emptied. With a filter the proxy stays in mapped mode with an empty mapping,
    // so rows added later are tested against the filter.
    order_ = {};
    shown_ = {};
    shownRowOf_ = {};
    reordered_ = false;
    // A filter stays for the rows to come.
    identity_ = !filter_;
    endResetModel();
}

void RecordSortFilterProxy::SourceDataChanged(const QModelIndex& topLeft,
                                              const QModelIndex& bottomRight,
                                              const QList<int>& roles) {
    if (!topLeft.isValid() || !bottomRight.isValid()) {
        return;
    }
    int lo = topLeft.row();
    int hi = bottomRight.row();
    if (!identity_) {
        // A change to every source row is reported as one span over every shown row. An empty list
        // gives hi = -1 and nothing is emitted.
        if (lo == 0 && hi == records_->rowCount() - 1) {
            hi = rowCount() - 1;  // every row
        } else {
            int first = INT_MAX;
            int last = -1;
            // Otherwise the span runs from the smallest to the largest shown row among the changed
            // source rows. Hidden rows are skipped, and when every row is hidden the scan leaves
            // hi at -1.
            for (int sourceRow = lo; sourceRow <= hi; ++sourceRow) {
                if (const int row = shownRowOf_[sourceRow]; row >= 0) {
                    first = std::min(first, row);
                    last = std::max(last, row);
                }
            }
            lo = first;
            hi = last;
        }
    }
    if (hi < 0) {
        return;
    }
    emit dataChanged(index(lo, topLeft.column()), index(hi, bottomRight.column()), roles);
}

RecordSortFilterProxy::Layout RecordSortFilterProxy::SaveLayout() const {
    Layout layout;
    layout.indexes = persistentIndexList();
    layout.sourceRows.reserve(static_cast<size_t>(layout.indexes.size()));
    for (const QModelIndex& i : layout.indexes) {
        // Recorded before the vectors change, so the result holds the source row each persistent
        // index pointed at.
        layout.sourceRows.push_back(SourceRow(i.row()));
    }
    return layout;
}

void RecordSortFilterProxy::RestoreLayout(const Layout& layout) {
    QModelIndexList after;
    after.reserve(layout.indexes.size());
    for (qsizetype k = 0; k < layout.indexes.size(); ++k) {
        after.append(
            index(ShownRow(layout.sourceRows[static_cast<size_t>(k)]), layout.indexes[k].column()));
    }
    changePersistentIndexList(layout.indexes, after);
}

bool RecordSortFilterProxy::SortByColumn(int column, bool ascending) {
    if (column < 0 || column >= columnCount()) {
        return false;
    }
    // Fewer than two rows need no reordering, so the call succeeds without starting a mapping.
    if (records_->rowCount() < 2) {
        return true;
    }
    // Must come before n is taken from order_, which is empty in identity mode.
    KeepMapping();
    // Keys are made in the order the rows and their records lie in memory, then merged in list
    // order, so that a list sorted before is merged in sequence.
    const int n = static_cast<int>(order_.size());
    std::vector<CellKey> keys;
    keys.reserve(order_.size());
    for (int sourceRow = 0; sourceRow < n; ++sourceRow) {
        keys.push_back(records_->SortKey(sourceRow, column));
    }
    // keys now follow list order, so positions index the keys directly.
    PermuteToListOrder(keys, order_);
    std::vector<int> positions(order_.size());
    std::iota(positions.begin(), positions.end(), 0);
    if (ascending) {
        MergeSort(positions, [&](int a, int b) { return CompareCellKeys(keys[a], keys[b]) < 0; });
    } else {
        MergeSort(positions, [&](int a, int b) { return CompareCellKeys(keys[a], keys[b]) > 0; });
    }
    std::vector<int> order(order_.size());
    for (int i = 0; i < n; ++i) {
        // positions holds the sorted list positions, and this translates them back into source
        // rows.
        order[i] = order_[positions[i]];
    }

    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Taken after layoutAboutToBeChanged and before order_ changes, as RestoreLayout needs the old
    // mapping.
    const Layout layout = SaveLayout();
    order_.swap(order);
    // shown_ is rebuilt in the new order from the rows shown before; shownRowOf_ still holds the
    // old mapping here.
    if (filter_) {
        shown_.clear();
        for (int sourceRow : order_) {
            if (shownRowOf_[sourceRow] >= 0) {
                shown_.push_back(sourceRow);
            }
        }
    }
    MapShownRowsFrom(0);
    // Set so that clearing a filter later keeps this order instead of falling back to identity
    // mode.
    reordered_ = true;
    RestoreLayout(layout);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    return true;
}

void RecordSortFilterProxy::FilterRows(std::function<bool(const CallRecord&)> accepts,
                                       bool narrowing) {
    // With no filter to set or clear there is nothing to do, and no layout signals are sent.
    if (!accepts && !filter_) {
        return;
    }
    emit layoutAboutToBeChanged();
    const Layout layout = SaveLayout();
    // Narrowing applies only when one filter replaces another; it tests just the rows shown now.
    const bool onlyShown = narrowing && filter_ && accepts;
    KeepMapping();
    filter_ = std::move(accepts);
    if (filter_) {
        // Records lie far apart in memory: the row source is told a few rows ahead.
        constexpr size_t kAhead = 8;
        // Candidates are taken in list order, so shown_ keeps that order.
        const std::vector<int>& from = onlyShown ? shown_ : order_;
        std::vector<int> shown;
        for (size_t i = 0; i < from.size(); ++i) {
            if (i + kAhead < from.size()) {
                // The record for the row kAhead positions ahead is requested while this one is
                // tested.
                records_->WillRead(from[i + kAhead]);
            }
            if (Passes(from[i])) {
                shown.push_back(from[i]);
            }
        }
        shown_.swap(shown);
        // Entries are reset to -1 first, so that rows dropped by the filter read as hidden.
        std::fill(shownRowOf_.begin(), shownRowOf_.end(), -1);
        MapShownRowsFrom(0);
    } else if (reordered_) {
        shown_ = {};
        MapShownRowsFrom(0);
    } else {
        // Every row shown in the source's order again: no mapping needed.
        shown_ = {};
        order_ = {};
        shownRowOf_ = {};
        identity_ = true;
    }
    RestoreLayout(layout);
    emit layoutChanged();
}

}  // namespace orvix::gui
