/*
 * Holds list rows as slots in rows_. Each slot has a value, a colour count fixed at creation, a
 * fromSource flag and lazily allocated extras for cells and colours. A source row's cells come
 * from source_, keyed by its value, unless a setter stored one, which bits in set track per
 * column; other rows keep their cells in extras. While filter_ is set, shown_ lists the passing
 * slots in ascending order and the view's rows are positions in it; otherwise a row is its slot.
 * valueIndex_ maps a value to its lowest slot and is rebuilt lazily after slots move.
 */
#include "gui/views/SortListModel.h"

#include <QBrush>
#include <QColor>
#include <algorithm>
#include <numeric>

#include "gui/views/CellCompare.h"

namespace orvix::gui {

namespace {

// Setters OR in a full alpha byte, so a stored colour is never 0, and 0 can only mean unset. For
// example, black set as 0x000000 is stored as 0xFF000000.
constexpr QRgb kDefaultColour = 0;  // no alpha: the system colour of the list

// Bottom-up merge sort of positions; well defined whatever the comparison answers.
template <typename Less>
void MergeSort(std::vector<int>& items, Less less) {
    // Same stable bottom-up merge as elsewhere: a right element wins only when strictly less, and
    // a swap after each pass replaces copying back.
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
                buffer[k++] = less(items[j], items[i]) ? items[j++] : items[i++];
            }
            while (i < mid) {
                buffer[k++] = items[i++];
            }
            while (j < hi) {
                buffer[k++] = items[j++];
            }
        }
        items.swap(buffer);
    }
}

}  // namespace

SortListModel::SortListModel(QObject* parent) : QAbstractTableModel(parent) {}

SortListModel::~SortListModel() = default;

int SortListModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid()) {
        return 0;
    }
    return static_cast<int>(filter_ ? shown_.size() : rows_.size());
}

int SortListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(headings_.size());
}

// Extras are allocated on first need, so a plain source row carries only a null pointer.
SortListModel::RowExtras& SortListModel::Extras(Row& r) {
    if (!r.extras) {
        r.extras = std::make_unique<RowExtras>();
    }
    return *r.extras;
}

// For a source row, a stored cell counts only if its part bit is set in extras->set. For any other
// row, every stored cell within cells counts. Null sends the caller to source_ or to an empty
// default.
const SortListCell* SortListModel::StoredCell(int slot, int column, uint8_t part) const {
    if (column < 0) {
        return nullptr;
    }
    const Row& r = rows_[slot];
    if (!r.extras || column >= static_cast<int>(r.extras->cells.size())) {
        return nullptr;
    }
    if (r.fromSource &&
        (column >= static_cast<int>(r.extras->set.size()) || (r.extras->set[column] & part) == 0)) {
        return nullptr;
    }
    return &r.extras->cells[column];
}

// Grows cells, and for source rows set, to reach column and marks the part. From then on a source
// row answers that part from the stored cell instead of source_.
SortListCell* SortListModel::MutableCell(int row, int column, uint8_t part) {
    if (!ValidRow(row) || column < 0 || column >= static_cast<int>(headings_.size())) {
        return nullptr;
    }
    Row& r = RowAt(row);
    RowExtras& extras = Extras(r);
    if (column >= static_cast<int>(extras.cells.size())) {
        extras.cells.resize(column + 1);
    }
    if (r.fromSource) {
        if (column >= static_cast<int>(extras.set.size())) {
            extras.set.resize(column + 1, 0);
        }
        extras.set[column] |= part;
    }
    return &extras.cells[column];
}

QVariant SortListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) {
        return {};
    }
    const int row = index.row();
    const int column = index.column();
    switch (role) {
        case Qt::DisplayRole:
        // Tooltips show the same text as the cell.
        case Qt::ToolTipRole:
            return Text(row, column);
        case Qt::DecorationRole: {
            const int image = Image(row, column);
            // An image index outside images_, including -1, gives no decoration.
            if (image >= 0 && image < static_cast<int>(images_.size())) {
                return images_[image];
            }
            return {};
        }
        case Qt::ForegroundRole: {
            const QRgb c = TextColour(row, column);
            return c == kDefaultColour ? QVariant() : QVariant(QBrush(QColor::fromRgb(c)));
        }
        case Qt::BackgroundRole: {
            const QRgb c = BackgroundColour(row, column);
            return c == kDefaultColour ? QVariant() : QVariant(QBrush(QColor::fromRgb(c)));
        }
        case kUserValueRole:
            // Rows without a record report 0.
            return QVariant::fromValue<qulonglong>(Value(row));
        case kDateValueRole: {
            const std::optional<double> value = DateValue(row, column);
            return value ? QVariant(*value) : QVariant();
        }
        default:
            return {};
    }
}

QVariant SortListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < static_cast<int>(headings_.size())) {
        return headings_[section];
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}

int SortListModel::InsertColumn(int index, const QString& heading) {
    const int count = static_cast<int>(headings_.size());
    if (index < 0) {
        return -1;
    }
    // An index past the end is clamped to the end.
    index = std::min(index, count);
    beginInsertColumns({}, index, index);
    headings_.insert(headings_.begin() + index, heading);
    // Only vectors that reach index get an empty entry inserted; shorter ones already read as
    // missing at that column.
    for (Row& r : rows_) {
        if (!r.extras) {
            continue;
        }
        if (index < static_cast<int>(r.extras->cells.size())) {
            r.extras->cells.insert(r.extras->cells.begin() + index, SortListCell{});
        }
        if (index < static_cast<int>(r.extras->set.size())) {
            r.extras->set.insert(r.extras->set.begin() + index, 0);
        }
    }
    endInsertColumns();
    return index;
}

void SortListModel::SetColumnHeading(int column, const QString& heading) {
    if (column >= 0 && column < static_cast<int>(headings_.size())) {
        headings_[column] = heading;
        emit headerDataChanged(Qt::Horizontal, column, column);
    }
}

QString SortListModel::ColumnHeading(int column) const {
    return column >= 0 && column < static_cast<int>(headings_.size()) ? headings_[column]
                                                                      : QString();
}

int SortListModel::InsertRow(int index, const QString& text, int image) {
    const int count = static_cast<int>(rows_.size());
    if (index < 0) {
        return -1;
    }
    // Clamped to the shown end. For example, InsertRow(9) with 5 shown rows inserts at 5.
    index = std::min(index, rowCount());
    // Under a filter the new row takes the slot of the shown row it precedes, so hidden rows
    // before that slot stay before it. At the end it gets a fresh slot after every row.
    const int slot = index < rowCount() ? Slot(index) : count;
    Row r;
    r.colourCount = static_cast<int>(headings_.size());
    RowExtras& extras = Extras(r);
    // At least one cell is kept so that column 0 can take the text and image even with no columns.
    extras.cells.resize(std::max<size_t>(headings_.size(), 1));
    extras.cells[0].text = text;
    extras.cells[0].image = image;
    beginInsertRows({}, index, index);
    rows_.insert(rows_.begin() + slot, std::move(r));
    if (filter_) {
        // Slots from the new one on move up by one. shown_ stays ascending because the new slot is
        // below every shifted entry.
        for (auto it = shown_.begin() + index; it != shown_.end(); ++it) {
            ++*it;
        }
        shown_.insert(shown_.begin() + index, slot);
    }
    endInsertRows();
    // Only an insert before other slots moves them, which outdates valueIndex_.
    if (slot != count) {
        InvalidateValueIndex();
    }
    return index;
}

void SortListModel::AppendRows(std::vector<SortListRowInit> rows) {
    if (rows.empty()) {
        return;
    }
    const int first = static_cast<int>(rows_.size());
    const int columns = static_cast<int>(headings_.size());
    BeginAppend(static_cast<int>(rows.size()));
    if (rows_.capacity() < rows_.size() + rows.size()) {
        // Grow geometrically: lists are filled batch by batch.
        rows_.reserve(std::max(rows_.size() + rows.size(), rows_.capacity() * 2));
    }
    for (SortListRowInit& init : rows) {
        Row r;
        r.colourCount = columns;
        // A row made with no columns gets value 0 and colourCount 0, so HasRecord reports no
        // record.
        r.value = columns > 0 ? init.value : 0;
        RowExtras& extras = Extras(r);
        extras.cells = std::move(init.cells);
        // Cells beyond the heading count are dropped.
        if (static_cast<int>(extras.cells.size()) > columns) {
            extras.cells.resize(columns);
        }
        // An existing entry is kept, so a value maps to its lowest slot, as FindSlot's rebuild
        // would give.
        if (valueIndexValid_ && !valueIndex_.contains(r.value)) {
            valueIndex_.insert(r.value, static_cast<int>(rows_.size()));
        }
        rows_.push_back(std::move(r));
    }
    EndAppend(first);
}

void SortListModel::AppendSourceRows(const std::vector<quintptr>& values) {
    const int columns = static_cast<int>(headings_.size());
    // Source rows need source_ and at least one column; otherwise nothing is appended.
    if (values.empty() || source_ == nullptr || columns == 0) {
        return;
    }
    const int first = static_cast<int>(rows_.size());
    BeginAppend(static_cast<int>(values.size()));
    if (rows_.capacity() < rows_.size() + values.size()) {
        rows_.reserve(std::max(rows_.size() + values.size(), rows_.capacity() * 2));
    }
    for (quintptr value : values) {
        if (valueIndexValid_ && !valueIndex_.contains(value)) {
            valueIndex_.insert(value, static_cast<int>(rows_.size()));
        }
        // A source row has no extras, so every cell read goes to source_ until a setter stores
        // one.
        rows_.push_back(Row{value, columns, true, nullptr});
    }
    EndAppend(first);
}

void SortListModel::ReserveRows(size_t rows) {
    if (rows > rows_.capacity()) {
        rows_.reserve(rows);
    }
}

bool SortListModel::RemoveRow(int row) {
    if (!ValidRow(row)) {
        return false;
    }
    const int slot = Slot(row);
    beginRemoveRows({}, row, row);
    rows_.erase(rows_.begin() + slot);
    if (filter_) {
        shown_.erase(shown_.begin() + row);
        for (auto it = shown_.begin() + row; it != shown_.end(); ++it) {
            --*it;
        }
    }
    endRemoveRows();
    // Slots after the removed one shift down, which outdates valueIndex_.
    InvalidateValueIndex();
    return true;
}

int SortListModel::RemoveAllRows() {
    const int count = static_cast<int>(rows_.size());
    if (count == 0) {
        return 0;
    }
    // One reset replaces per-row notices. filter_ stays set for the rows to come.
    beginResetModel();
    rows_.clear();
    rows_.shrink_to_fit();
    shown_.clear();
    endResetModel();
    InvalidateValueIndex();
    return count;
}

QString SortListModel::Text(int row, int column) const {
    return ValidRow(row) ? SlotText(Slot(row), column) : QString();
}

QString SortListModel::SlotText(int slot, int column) const {
    if (const SortListCell* cell = StoredCell(slot, column, kTextSet)) {
        return cell->text;
    }
    // Falls back to source_ only for columns inside the headings.
    if (rows_[slot].fromSource && column >= 0 && column < static_cast<int>(headings_.size())) {
        return source_->CellText(rows_[slot].value, column);
    }
    return {};
}

bool SortListModel::SetText(int row, int column, const QString& text) {
    if (!ValidRow(row) || column < 0 || column >= static_cast<int>(headings_.size())) {
        return false;
    }
    // The change test happens before storing. The cell is stored even when equal, so a source row
    // keeps this text instead of asking source_.
    const bool changed = Text(row, column) != text;
    MutableCell(row, column, kTextSet)->text = text;
    if (changed) {
        const QModelIndex i = index(row, column);
        emit dataChanged(i, i, {Qt::DisplayRole});
    }
    return true;
}

std::optional<double> SortListModel::DateValue(int row, int column) const {
    return ValidRow(row) ? SlotDateValue(Slot(row), column) : std::nullopt;
}

std::optional<double> SortListModel::SlotDateValue(int slot, int column) const {
    if (const SortListCell* cell = StoredCell(slot, column, kDateSet)) {
        return cell->hasDateValue ? std::optional<double>(cell->dateValue) : std::nullopt;
    }
    if (rows_[slot].fromSource && column >= 0 && column < static_cast<int>(headings_.size())) {
        return source_->CellDateValue(rows_[slot].value, column);
    }
    return std::nullopt;
}

bool SortListModel::SetDateValue(int row, int column, std::optional<double> value) {
    // Marks the date part of the cell; no dataChanged is emitted.
    SortListCell* cell = MutableCell(row, column, kDateSet);
    if (cell == nullptr) {
        return false;
    }
    cell->hasDateValue = value.has_value();
    cell->dateValue = value.value_or(0);
    return true;
}

int SortListModel::Image(int row, int column) const {
    if (!ValidRow(row)) {
        return -1;
    }
    const int slot = Slot(row);
    if (const SortListCell* cell = StoredCell(slot, column, kImageSet)) {
        return cell->image;
    }
    if (rows_[slot].fromSource && column >= 0 && column < static_cast<int>(headings_.size())) {
        return source_->CellImage(rows_[slot].value, column);
    }
    return -1;
}

bool SortListModel::SetImage(int row, int column, int image) {
    if (!ValidRow(row) || column < 0 || column >= static_cast<int>(headings_.size())) {
        return false;
    }
    const bool changed = Image(row, column) != image;
    MutableCell(row, column, kImageSet)->image = image;
    if (changed) {
        const QModelIndex i = index(row, column);
        emit dataChanged(i, i, {Qt::DecorationRole});
    }
    return true;
}

bool SortListModel::HasRecord(int row) const {
    // colourCount is 0 only for rows made while there were no columns.
    return ValidRow(row) && RowAt(row).colourCount > 0;
}

quintptr SortListModel::Value(int row) const {
    return HasRecord(row) ? RowAt(row).value : 0;
}

void SortListModel::SetValue(int row, quintptr value) {
    if (HasRecord(row)) {
        RowAt(row).value = value;
        InvalidateValueIndex();
        // A source row's cells are read by value, so a new value can change every cell.
        if (RowAt(row).fromSource) {
            NotifySourceChanged(row, row);
        }
    }
}

int SortListModel::FindValue(quintptr value) const {
    const int slot = FindSlot(value);
    return slot < 0 ? -1 : ShownRow(slot);
}

int SortListModel::FindSlot(quintptr value) const {
    // Rebuilt from the last slot to the first; insert overwrites, so for a duplicate value the
    // lowest slot remains. For example, value 7 at slots 4 and 1 maps to 1.
    if (!valueIndexValid_) {
        valueIndex_.clear();
        valueIndex_.reserve(static_cast<qsizetype>(rows_.size()));
        for (int row = static_cast<int>(rows_.size()) - 1; row >= 0; --row) {
            valueIndex_.insert(rows_[row].value, row);
        }
        valueIndexValid_ = true;
    }
    auto it = valueIndex_.constFind(value);
    return it == valueIndex_.constEnd() ? -1 : it.value();
}

void SortListModel::NotifySourceChanged(int firstRow, int lastRow, int firstColumn,
                                        int lastColumn) {
    const int columns = static_cast<int>(headings_.size());
    const int rows = rowCount();
    if (rows == 0 || columns == 0) {
        return;
    }
    firstRow = std::clamp(firstRow, 0, rows - 1);
    lastRow = std::clamp(lastRow, firstRow, rows - 1);
    firstColumn = std::clamp(firstColumn, 0, columns - 1);
    // A negative lastColumn means through the last column.
    lastColumn = lastColumn < 0 ? columns - 1 : std::clamp(lastColumn, firstColumn, columns - 1);
    emit dataChanged(index(firstRow, firstColumn), index(lastRow, lastColumn),
                     {Qt::DisplayRole, Qt::ToolTipRole, Qt::DecorationRole, kDateValueRole});
}

int SortListModel::ColourCount(int row) const {
    return HasRecord(row) ? RowAt(row).colourCount : 0;
}

QRgb SortListModel::TextColour(int row, int column) const {
    // Columns at or past colourCount, such as those inserted after the row, have no colour and
    // read as default.
    if (column < 0 || column >= ColourCount(row) || !RowAt(row).extras ||
        RowAt(row).extras->textColours.empty()) {
        return kDefaultColour;
    }
    return RowAt(row).extras->textColours[column];
}

QRgb SortListModel::BackgroundColour(int row, int column) const {
    if (column < 0 || column >= ColourCount(row) || !RowAt(row).extras ||
        RowAt(row).extras->backgroundColours.empty()) {
        return kDefaultColour;
    }
    return RowAt(row).extras->backgroundColours[column];
}

void SortListModel::SetTextColour(int row, int column, QRgb colour) {
    if (column < 0 || column >= ColourCount(row)) {
        return;
    }
    Row& r = RowAt(row);
    std::vector<QRgb>& colours = Extras(r).textColours;
    if (colours.empty()) {
        colours.assign(r.colourCount, kDefaultColour);
    }
    colours[column] = colour | 0xFF000000u;
    const QModelIndex i = index(row, column);
    emit dataChanged(i, i, {Qt::ForegroundRole});
}

bool SortListModel::SetBackgroundColour(int row, int column, QRgb colour) {
    if (!HasRecord(row)) {
        return false;
    }
    Row& r = RowAt(row);
    // A column added after the row has no entry: nothing to write.
    if (column < 0 || column >= r.colourCount) {
        return true;
    }
    // Emits nothing; NotifyColoursChanged announces BackgroundRole for a range of rows afterwards.
    std::vector<QRgb>& colours = Extras(r).backgroundColours;
    if (colours.empty()) {
        colours.assign(r.colourCount, kDefaultColour);
    }
    colours[column] = colour | 0xFF000000u;
    return true;
}

void SortListModel::NotifyColoursChanged(int firstRow, int lastRow) {
    const int rows = rowCount();
    if (rows == 0 || headings_.empty()) {
        return;
    }
    firstRow = std::clamp(firstRow, 0, rows - 1);
    lastRow = std::clamp(lastRow, firstRow, rows - 1);
    emit dataChanged(index(firstRow, 0), index(lastRow, static_cast<int>(headings_.size()) - 1),
                     {Qt::BackgroundRole});
}

void SortListModel::SetImageList(std::vector<QIcon> images) {
    images_ = std::move(images);
    if (rowCount() > 0 && !headings_.empty()) {
        emit dataChanged(index(0, 0), index(rowCount() - 1, static_cast<int>(headings_.size()) - 1),
                         {Qt::DecorationRole});
    }
}

bool SortListModel::SortByColumn(int column, bool ascending) {
    if (column < 0 || column >= static_cast<int>(headings_.size())) {
        return false;
    }
    const int n = static_cast<int>(rows_.size());
    if (n < 2) {
        return true;
    }
    std::vector<CellKey> keys;
    keys.reserve(n);
    for (int row = 0; row < n; ++row) {
        // One key per slot, so each source cell is read once rather than in every comparison.
        keys.push_back(MakeCellKey(SlotText(row, column), SlotDateValue(row, column)));
    }
    std::vector<int> order(n);
    std::iota(order.begin(), order.end(), 0);
    if (ascending) {
        MergeSort(order, [&](int a, int b) { return CompareCellKeys(keys[a], keys[b]) < 0; });
    } else {
        MergeSort(order, [&](int a, int b) { return CompareCellKeys(keys[a], keys[b]) > 0; });
    }

    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    std::vector<int> newRowOf(n);
    std::vector<Row> sorted;
    sorted.reserve(n);
    for (int i = 0; i < n; ++i) {
        // newRowOf maps an old slot to its new slot. For example, order {2,0,1} gives
        // newRowOf[2]=0, newRowOf[0]=1 and newRowOf[1]=2.
        newRowOf[order[i]] = i;
        sorted.push_back(std::move(rows_[order[i]]));
    }
    rows_.swap(sorted);
    // Read while shown_ still holds old slots, so Slot returns the old slot; newRowOf then gives
    // the new one.
    const QModelIndexList before = persistentIndexList();
    std::vector<int> newSlots;
    newSlots.reserve(before.size());
    for (const QModelIndex& i : before) {
        newSlots.push_back(newRowOf[Slot(i.row())]);
    }
    if (filter_) {
        for (int& slot : shown_) {
            slot = newRowOf[slot];
        }
        // Sorting keeps shown_ ascending for ShownRow's binary search, and the passing rows then
        // show in the new order.
        std::sort(shown_.begin(), shown_.end());
    }
    QModelIndexList after;
    after.reserve(before.size());
    for (qsizetype k = 0; k < before.size(); ++k) {
        after.append(index(ShownRow(newSlots[k]), before[k].column()));
    }
    changePersistentIndexList(before, after);
    // Every slot may have moved.
    InvalidateValueIndex();
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    return true;
}

int SortListModel::ShownRow(int slot) const {
    if (!filter_) {
        return slot;
    }
    // The binary search relies on shown_ being ascending.
    const auto it = std::lower_bound(shown_.begin(), shown_.end(), slot);
    return it != shown_.end() && *it == slot ? static_cast<int>(it - shown_.begin()) : -1;
}

bool SortListModel::Passes(int slot) const {
    const Row& r = rows_[slot];
    // Rows that are not from the source always pass; source rows are tested by value.
    return !r.fromSource || filter_(r.value);
}

void SortListModel::BeginAppend(int count) {
    if (!filter_) {
        const int first = static_cast<int>(rows_.size());
        // Without a filter the appended slots are the new rows, so they are announced before they
        // are pushed.
        beginInsertRows({}, first, first + count - 1);
    }
}

void SortListModel::EndAppend(int firstSlot) {
    if (!filter_) {
        endInsertRows();
        return;
    }
    // Under a filter, rows_ grew unannounced, and only the passing new slots join the end of
    // shown_. They exceed every old slot, so shown_ stays ascending. For example, 3 rows added
    // with 2 passing and 5 shown gives rows 5..6.
    std::vector<int> passing;
    for (int slot = firstSlot; slot < static_cast<int>(rows_.size()); ++slot) {
        if (Passes(slot)) {
            passing.push_back(slot);
        }
    }
    if (passing.empty()) {
        return;
    }
    const int first = static_cast<int>(shown_.size());
    beginInsertRows({}, first, first + static_cast<int>(passing.size()) - 1);
    shown_.insert(shown_.end(), passing.begin(), passing.end());
    endInsertRows();
}

void SortListModel::FilterRows(std::function<bool(quintptr)> accepts, bool narrowing) {
    if (!accepts && !filter_) {
        return;
    }
    emit layoutAboutToBeChanged();
    const QModelIndexList before = persistentIndexList();
    std::vector<int> oldSlots;
    oldSlots.reserve(before.size());
    for (const QModelIndex& i : before) {
        // Slots are recorded while the old filter still decides what a row is.
        oldSlots.push_back(Slot(i.row()));
    }
    const bool onlyShown = narrowing && filter_ && accepts;
    filter_ = std::move(accepts);
    std::vector<int> shown;
    if (filter_) {
        constexpr size_t kAhead = 8;
        // Tells source_ which source row, kAhead slots ahead of the one tested, will be read next.
        const auto askAhead = [this](size_t slot) {
            if (source_ != nullptr && slot < rows_.size() && rows_[slot].fromSource) {
                source_->WillRead(rows_[slot].value);
            }
        };
        if (onlyShown) {
            for (size_t i = 0; i < shown_.size(); ++i) {
                if (i + kAhead < shown_.size()) {
                    askAhead(static_cast<size_t>(shown_[i + kAhead]));
                }
                if (Passes(shown_[i])) {
                    shown.push_back(shown_[i]);
                }
            }
        } else {
            for (int slot = 0; slot < static_cast<int>(rows_.size()); ++slot) {
                askAhead(static_cast<size_t>(slot) + kAhead);
                if (Passes(slot)) {
                    shown.push_back(slot);
                }
            }
        }
    }
    // With the filter cleared, shown_ becomes empty and rowCount falls back to rows_.
    shown_.swap(shown);
    QModelIndexList after;
    after.reserve(before.size());
    for (qsizetype k = 0; k < before.size(); ++k) {
        // A slot that is now hidden gives ShownRow -1, so the persistent index becomes invalid.
        after.append(index(ShownRow(oldSlots[k]), before[k].column()));
    }
    changePersistentIndexList(before, after);
    emit layoutChanged();
}

int SortListModel::RemoveValueRows(quintptr value) {
    int removed = 0;
    // Walking backwards means an erase only moves slots already visited.
    for (int slot = static_cast<int>(rows_.size()) - 1; slot >= 0; --slot) {
        // Rows without a record are never removed, even when their stored value matches.
        if (rows_[slot].value != value || rows_[slot].colourCount == 0) {
            continue;
        }
        ++removed;
        if (const int row = ShownRow(slot); row >= 0) {
            RemoveRow(row);
            continue;
        }
        // A hidden row goes without a notice: no view knows of it.
        rows_.erase(rows_.begin() + slot);
        // shown_ entries above the removed slot shift down; upper_bound finds them because shown_
        // is ascending.
        for (auto it = std::upper_bound(shown_.begin(), shown_.end(), slot); it != shown_.end();
             ++it) {
            --*it;
        }
        InvalidateValueIndex();
    }
    return removed;
}

}  // namespace orvix::gui
