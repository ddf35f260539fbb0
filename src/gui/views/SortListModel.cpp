#include "gui/views/SortListModel.h"

#include <QBrush>
#include <QColor>
#include <algorithm>
#include <numeric>

#include "gui/views/CellCompare.h"

namespace orvix::gui {

namespace {

constexpr QRgb kDefaultColour = 0;  // no alpha: the system colour of the list

// Bottom-up merge sort of positions; well defined whatever the comparison answers.
template <typename Less>
void MergeSort(std::vector<int>& items, Less less) {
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
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int SortListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(headings_.size());
}

SortListModel::RowExtras& SortListModel::Extras(Row& r) {
    if (!r.extras) {
        r.extras = std::make_unique<RowExtras>();
    }
    return *r.extras;
}

const SortListCell* SortListModel::StoredCell(int row, int column, uint8_t part) const {
    if (!ValidRow(row) || column < 0) {
        return nullptr;
    }
    const Row& r = rows_[row];
    if (!r.extras || column >= static_cast<int>(r.extras->cells.size())) {
        return nullptr;
    }
    if (r.fromSource &&
        (column >= static_cast<int>(r.extras->set.size()) || (r.extras->set[column] & part) == 0)) {
        return nullptr;
    }
    return &r.extras->cells[column];
}

SortListCell* SortListModel::MutableCell(int row, int column, uint8_t part) {
    if (!ValidRow(row) || column < 0 || column >= static_cast<int>(headings_.size())) {
        return nullptr;
    }
    Row& r = rows_[row];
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
        case Qt::ToolTipRole:
            return Text(row, column);
        case Qt::DecorationRole: {
            const int image = Image(row, column);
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
    index = std::min(index, count);
    beginInsertColumns({}, index, index);
    headings_.insert(headings_.begin() + index, heading);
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
    index = std::min(index, count);
    Row r;
    r.colourCount = static_cast<int>(headings_.size());
    RowExtras& extras = Extras(r);
    extras.cells.resize(std::max<size_t>(headings_.size(), 1));
    extras.cells[0].text = text;
    extras.cells[0].image = image;
    beginInsertRows({}, index, index);
    rows_.insert(rows_.begin() + index, std::move(r));
    endInsertRows();
    if (index != count) {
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
    beginInsertRows({}, first, first + static_cast<int>(rows.size()) - 1);
    if (rows_.capacity() < rows_.size() + rows.size()) {
        // Grow geometrically: lists are filled batch by batch.
        rows_.reserve(std::max(rows_.size() + rows.size(), rows_.capacity() * 2));
    }
    for (SortListRowInit& init : rows) {
        Row r;
        r.colourCount = columns;
        r.value = columns > 0 ? init.value : 0;
        RowExtras& extras = Extras(r);
        extras.cells = std::move(init.cells);
        if (static_cast<int>(extras.cells.size()) > columns) {
            extras.cells.resize(columns);
        }
        if (valueIndexValid_ && !valueIndex_.contains(r.value)) {
            valueIndex_.insert(r.value, static_cast<int>(rows_.size()));
        }
        rows_.push_back(std::move(r));
    }
    endInsertRows();
}

void SortListModel::AppendSourceRows(const std::vector<quintptr>& values) {
    const int columns = static_cast<int>(headings_.size());
    if (values.empty() || source_ == nullptr || columns == 0) {
        return;
    }
    const int first = static_cast<int>(rows_.size());
    beginInsertRows({}, first, first + static_cast<int>(values.size()) - 1);
    if (rows_.capacity() < rows_.size() + values.size()) {
        rows_.reserve(std::max(rows_.size() + values.size(), rows_.capacity() * 2));
    }
    for (quintptr value : values) {
        if (valueIndexValid_ && !valueIndex_.contains(value)) {
            valueIndex_.insert(value, static_cast<int>(rows_.size()));
        }
        rows_.push_back(Row{value, columns, true, nullptr});
    }
    endInsertRows();
}

bool SortListModel::RemoveRow(int row) {
    if (!ValidRow(row)) {
        return false;
    }
    beginRemoveRows({}, row, row);
    rows_.erase(rows_.begin() + row);
    endRemoveRows();
    InvalidateValueIndex();
    return true;
}

int SortListModel::RemoveAllRows() {
    const int count = static_cast<int>(rows_.size());
    if (count == 0) {
        return 0;
    }
    beginResetModel();
    rows_.clear();
    rows_.shrink_to_fit();
    endResetModel();
    InvalidateValueIndex();
    return count;
}

QString SortListModel::Text(int row, int column) const {
    if (const SortListCell* cell = StoredCell(row, column, kTextSet)) {
        return cell->text;
    }
    if (ValidRow(row) && rows_[row].fromSource && column >= 0 &&
        column < static_cast<int>(headings_.size())) {
        return source_->CellText(rows_[row].value, column);
    }
    return {};
}

bool SortListModel::SetText(int row, int column, const QString& text) {
    if (!ValidRow(row) || column < 0 || column >= static_cast<int>(headings_.size())) {
        return false;
    }
    const bool changed = Text(row, column) != text;
    MutableCell(row, column, kTextSet)->text = text;
    if (changed) {
        const QModelIndex i = index(row, column);
        emit dataChanged(i, i, {Qt::DisplayRole});
    }
    return true;
}

std::optional<double> SortListModel::DateValue(int row, int column) const {
    if (const SortListCell* cell = StoredCell(row, column, kDateSet)) {
        return cell->hasDateValue ? std::optional<double>(cell->dateValue) : std::nullopt;
    }
    if (ValidRow(row) && rows_[row].fromSource && column >= 0 &&
        column < static_cast<int>(headings_.size())) {
        return source_->CellDateValue(rows_[row].value, column);
    }
    return std::nullopt;
}

bool SortListModel::SetDateValue(int row, int column, std::optional<double> value) {
    SortListCell* cell = MutableCell(row, column, kDateSet);
    if (cell == nullptr) {
        return false;
    }
    cell->hasDateValue = value.has_value();
    cell->dateValue = value.value_or(0);
    return true;
}

int SortListModel::Image(int row, int column) const {
    if (const SortListCell* cell = StoredCell(row, column, kImageSet)) {
        return cell->image;
    }
    if (ValidRow(row) && rows_[row].fromSource && column >= 0 &&
        column < static_cast<int>(headings_.size())) {
        return source_->CellImage(rows_[row].value, column);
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
    return ValidRow(row) && rows_[row].colourCount > 0;
}

quintptr SortListModel::Value(int row) const {
    return HasRecord(row) ? rows_[row].value : 0;
}

void SortListModel::SetValue(int row, quintptr value) {
    if (HasRecord(row)) {
        rows_[row].value = value;
        InvalidateValueIndex();
        if (rows_[row].fromSource) {
            NotifySourceChanged(row, row);
        }
    }
}

int SortListModel::FindValue(quintptr value) const {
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
    if (rows_.empty() || columns == 0) {
        return;
    }
    const int rows = static_cast<int>(rows_.size());
    firstRow = std::clamp(firstRow, 0, rows - 1);
    lastRow = std::clamp(lastRow, firstRow, rows - 1);
    firstColumn = std::clamp(firstColumn, 0, columns - 1);
    lastColumn = lastColumn < 0 ? columns - 1 : std::clamp(lastColumn, firstColumn, columns - 1);
    emit dataChanged(index(firstRow, firstColumn), index(lastRow, lastColumn),
                     {Qt::DisplayRole, Qt::ToolTipRole, Qt::DecorationRole, kDateValueRole});
}

int SortListModel::ColourCount(int row) const {
    return HasRecord(row) ? rows_[row].colourCount : 0;
}

QRgb SortListModel::TextColour(int row, int column) const {
    if (column < 0 || column >= ColourCount(row) || !rows_[row].extras ||
        rows_[row].extras->textColours.empty()) {
        return kDefaultColour;
    }
    return rows_[row].extras->textColours[column];
}

QRgb SortListModel::BackgroundColour(int row, int column) const {
    if (column < 0 || column >= ColourCount(row) || !rows_[row].extras ||
        rows_[row].extras->backgroundColours.empty()) {
        return kDefaultColour;
    }
    return rows_[row].extras->backgroundColours[column];
}

void SortListModel::SetTextColour(int row, int column, QRgb colour) {
    if (column < 0 || column >= ColourCount(row)) {
        return;
    }
    Row& r = rows_[row];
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
    Row& r = rows_[row];
    // A column added after the row has no entry: nothing to write.
    if (column < 0 || column >= r.colourCount) {
        return true;
    }
    std::vector<QRgb>& colours = Extras(r).backgroundColours;
    if (colours.empty()) {
        colours.assign(r.colourCount, kDefaultColour);
    }
    colours[column] = colour | 0xFF000000u;
    return true;
}

void SortListModel::NotifyColoursChanged(int firstRow, int lastRow) {
    if (rows_.empty() || headings_.empty()) {
        return;
    }
    firstRow = std::clamp(firstRow, 0, static_cast<int>(rows_.size()) - 1);
    lastRow = std::clamp(lastRow, firstRow, static_cast<int>(rows_.size()) - 1);
    emit dataChanged(index(firstRow, 0), index(lastRow, static_cast<int>(headings_.size()) - 1),
                     {Qt::BackgroundRole});
}

void SortListModel::SetImageList(std::vector<QIcon> images) {
    images_ = std::move(images);
    if (!rows_.empty() && !headings_.empty()) {
        emit dataChanged(
            index(0, 0),
            index(static_cast<int>(rows_.size()) - 1, static_cast<int>(headings_.size()) - 1),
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
        keys.push_back(MakeCellKey(Text(row, column), DateValue(row, column)));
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
        newRowOf[order[i]] = i;
        sorted.push_back(std::move(rows_[order[i]]));
    }
    rows_.swap(sorted);
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& i : before) {
        after.append(index(newRowOf[i.row()], i.column()));
    }
    changePersistentIndexList(before, after);
    InvalidateValueIndex();
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    return true;
}

}  // namespace orvix::gui
