/*
 * Keeps the rows of a record list as a flat Qt table model in insertion order. Each Row holds a
 * record pointer, a colour count and, only when needed, a RowExtras with stored cells, per-cell
 * override bits and colour arrays. Text, Image and DateValue look first at a stored cell and, for
 * rows made by AppendRecordRows, fall back to the row source; data maps the Qt roles onto these.
 * FindRecord answers from a record-to-row hash built on demand, which appending extends and
 * removals and SetRecord void.
 */
#include "gui/views/RecordListModel.h"

#include <QBrush>
#include <QColor>
#include <algorithm>

namespace orvix::gui {

namespace {

constexpr QRgb kDefaultColour = 0;  // no alpha: the system colour of the list

}  // namespace

RecordListModel::RecordListModel(QObject* parent) : QAbstractTableModel(parent) {}

RecordListModel::~RecordListModel() = default;

int RecordListModel::rowCount(const QModelIndex& parent) const {
    // A flat table: only the invisible root has rows and columns.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int RecordListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(headings_.size());
}

RecordListModel::RowExtras& RecordListModel::Extras(Row& r) {
    if (!r.extras) {
        r.extras = std::make_unique<RowExtras>();
    }
    return *r.extras;
}

// Callers check the row. A row carrying its own cells counts any stored cell; a source row counts
// it only where the bit for `part` is set, so a text set at column 2 leaves Image(row, 2) to the
// source.
const SortListCell* RecordListModel::StoredCell(int row, int column, uint8_t part) const {
    if (column < 0) {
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

SortListCell* RecordListModel::MutableCell(int row, int column, uint8_t part) {
    if (!ValidRow(row) || !ValidColumn(column)) {
        return nullptr;
    }
    Row& r = rows_[row];
    RowExtras& extras = Extras(r);
    if (column >= static_cast<int>(extras.cells.size())) {
        // Cells grow up to the column written; unwritten ones before it stay default and, on
        // source rows, unmarked.
        extras.cells.resize(column + 1);
    }
    if (r.fromSource) {
        if (column >= static_cast<int>(extras.set.size())) {
            extras.set.resize(column + 1, 0);
        }
        // Marks only the part being written, so the cell's other parts still come from the source.
        extras.set[column] |= part;
    }
    return &extras.cells[column];
}

QVariant RecordListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) {
        return {};
    }
    const int row = index.row();
    const int column = index.column();
    switch (role) {
        case Qt::DisplayRole:
        case Qt::ToolTipRole:
            // The tooltip shows the same text as the cell.
            return Text(row, column);
        case Qt::DecorationRole: {
            const int image = Image(row, column);
            // An image index of -1, or one past the end of the image list, shows no icon.
            if (image >= 0 && image < static_cast<int>(images_.size())) {
                return images_[image];
            }
            return {};
        }
        case Qt::ForegroundRole: {
            const QRgb c = TextColour(row, column);
            // A colour of 0 has no alpha and means the list's own colour; both colour setters
            // force full alpha on the colours they store.
            return c == kDefaultColour ? QVariant() : QVariant(QBrush(QColor::fromRgb(c)));
        }
        case Qt::BackgroundRole: {
            const QRgb c = BackgroundColour(row, column);
            return c == kDefaultColour ? QVariant() : QVariant(QBrush(QColor::fromRgb(c)));
        }
        case kDateValueRole: {
            const std::optional<double> value = DateValue(row, column);
            return value ? QVariant(*value) : QVariant();
        }
        default:
            return {};
    }
}

QVariant RecordListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && ValidColumn(section)) {
        return headings_[section];
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}

int RecordListModel::InsertColumn(int index, const QString& heading) {
    if (index < 0) {
        return -1;
    }
    // An index past the end appends the column.
    index = std::min(index, static_cast<int>(headings_.size()));
    beginInsertColumns({}, index, index);
    headings_.insert(headings_.begin() + index, heading);
    for (Row& r : rows_) {
        if (!r.extras) {
            continue;
        }
        // Stored cells and override bits at or after the new column move one place right; shorter
        // vectors need nothing because a missing cell reads as unset. Colour arrays and
        // colourCount stay as they were.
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

void RecordListModel::SetColumnHeading(int column, const QString& heading) {
    if (ValidColumn(column)) {
        headings_[column] = heading;
        emit headerDataChanged(Qt::Horizontal, column, column);
    }
}

QString RecordListModel::ColumnHeading(int column) const {
    return ValidColumn(column) ? headings_[column] : QString();
}

void RecordListModel::GrowFor(size_t more) {
    if (rows_.capacity() < rows_.size() + more) {
        // At least doubles, so filling in batches reallocates rarely: with capacity 1000, size
        // 1000 and 10 more it reserves 2000.
        rows_.reserve(std::max(rows_.size() + more, rows_.capacity() * 2));
    }
}

void RecordListModel::IndexAppended(int firstRow) {
    if (!recordIndexValid_) {
        return;
    }
    // Only while the index is valid; an existing entry keeps its earlier row, so the hash still
    // holds each record's first row.
    for (int row = firstRow; row < static_cast<int>(rows_.size()); ++row) {
        if (!recordIndex_.contains(rows_[row].record)) {
            recordIndex_.insert(rows_[row].record, row);
        }
    }
}

int RecordListModel::AppendRow(const QString& text, int image) {
    const int row = static_cast<int>(rows_.size());
    Row r;
    // colourCount is the column count, so with columns this row counts as having a record although
    // its record is null and its cells are its own.
    r.colourCount = static_cast<int>(headings_.size());
    RowExtras& extras = Extras(r);
    // At least one cell, so cell 0 can be written even when the list has no columns.
    extras.cells.resize(std::max<size_t>(headings_.size(), 1));
    extras.cells[0].text = text;
    extras.cells[0].image = image;
    beginInsertRows({}, row, row);
    rows_.push_back(std::move(r));
    IndexAppended(row);
    endInsertRows();
    return row;
}

void RecordListModel::AppendRows(std::vector<SortListRowInit> rows) {
    if (rows.empty()) {
        return;
    }
    const int first = static_cast<int>(rows_.size());
    const int columns = static_cast<int>(headings_.size());
    beginInsertRows({}, first, first + static_cast<int>(rows.size()) - 1);
    GrowFor(rows.size());
    for (SortListRowInit& init : rows) {
        Row r;
        r.colourCount = columns;
        // With no columns the row gets no record, and with colourCount 0 HasRecord is false for
        // it.
        r.record = columns > 0 ? init.record : nullptr;
        RowExtras& extras = Extras(r);
        extras.cells = std::move(init.cells);
        // Cells beyond the current columns are dropped.
        if (static_cast<int>(extras.cells.size()) > columns) {
            extras.cells.resize(columns);
        }
        rows_.push_back(std::move(r));
    }
    IndexAppended(first);
    endInsertRows();
}

void RecordListModel::AppendRecordRows(std::span<CallRecord* const> records) {
    const int columns = static_cast<int>(headings_.size());
    if (records.empty() || source_ == nullptr || columns == 0) {
        return;
    }
    const int first = static_cast<int>(rows_.size());
    beginInsertRows({}, first, first + static_cast<int>(records.size()) - 1);
    GrowFor(records.size());
    for (CallRecord* record : records) {
        // A source row holds only the record: no stored cells, and no colours until one is set.
        rows_.push_back(Row{record, columns, true, nullptr});
    }
    IndexAppended(first);
    endInsertRows();
}

void RecordListModel::ReserveRows(size_t rows) {
    if (rows > rows_.capacity()) {
        rows_.reserve(rows);
    }
}

bool RecordListModel::RemoveRow(int row) {
    if (!ValidRow(row)) {
        return false;
    }
    beginRemoveRows({}, row, row);
    // Later rows shift up, so their entries in the record index are wrong until it is rebuilt.
    rows_.erase(rows_.begin() + row);
    InvalidateRecordIndex();
    endRemoveRows();
    return true;
}

int RecordListModel::RemoveAllRows() {
    const int count = static_cast<int>(rows_.size());
    if (count == 0) {
        return 0;
    }
    beginResetModel();
    rows_.clear();
    // Gives the memory back, so an emptied list does not keep its full capacity.
    rows_.shrink_to_fit();
    InvalidateRecordIndex();
    endResetModel();
    return count;
}

int RecordListModel::RemoveRecordRows(const CallRecord* record) {
    int removed = 0;
    // Walks backwards so removing a row never shifts a row not yet visited; rows with colourCount
    // 0 are never removed, even for a null record.
    for (int row = static_cast<int>(rows_.size()) - 1; row >= 0; --row) {
        if (rows_[row].record == record && rows_[row].colourCount > 0) {
            RemoveRow(row);
            ++removed;
        }
    }
    return removed;
}

QString RecordListModel::Text(int row, int column) const {
    if (!ValidRow(row)) {
        return {};
    }
    if (const SortListCell* cell = StoredCell(row, column, kTextSet)) {
        return cell->text;
    }
    // No stored text: a source row asks the source.
    if (rows_[row].fromSource && ValidColumn(column)) {
        return source_->CellText(*rows_[row].record, column);
    }
    return {};
}

bool RecordListModel::SetText(int row, int column, const QString& text) {
    if (!ValidRow(row) || !ValidColumn(column)) {
        return false;
    }
    // Compared before storing so dataChanged is emitted only on a real change; the text is stored
    // either way, which on a source row also marks it as overriding.
    const bool changed = Text(row, column) != text;
    MutableCell(row, column, kTextSet)->text = text;
    if (changed) {
        const QModelIndex i = index(row, column);
        emit dataChanged(i, i, {Qt::DisplayRole});
    }
    return true;
}

std::optional<double> RecordListModel::DateValue(int row, int column) const {
    if (!ValidRow(row)) {
        return std::nullopt;
    }
    if (const SortListCell* cell = StoredCell(row, column, kDateSet)) {
        // A stored date without a value overrides the source with no value.
        return cell->hasDateValue ? std::optional<double>(cell->dateValue) : std::nullopt;
    }
    if (rows_[row].fromSource && ValidColumn(column)) {
        return source_->CellDateValue(*rows_[row].record, column);
    }
    return std::nullopt;
}

bool RecordListModel::SetDateValue(int row, int column, std::optional<double> value) {
    SortListCell* cell = MutableCell(row, column, kDateSet);
    if (cell == nullptr) {
        return false;
    }
    cell->hasDateValue = value.has_value();
    cell->dateValue = value.value_or(0);
    return true;
}

int RecordListModel::Image(int row, int column) const {
    if (!ValidRow(row)) {
        return -1;
    }
    if (const SortListCell* cell = StoredCell(row, column, kImageSet)) {
        return cell->image;
    }
    if (rows_[row].fromSource && ValidColumn(column)) {
        return source_->CellImage(*rows_[row].record, column);
    }
    return -1;
}

bool RecordListModel::SetImage(int row, int column, int image) {
    if (!ValidRow(row) || !ValidColumn(column)) {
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

void RecordListModel::SetRecord(int row, CallRecord* record) {
    if (!HasRecord(row)) {
        return;
    }
    rows_[row].record = record;
    // The record index may now name the wrong rows.
    InvalidateRecordIndex();
    // Source rows show the new record's cells at once.
    if (rows_[row].fromSource) {
        NotifyCellsChanged(row, row);
    }
}

int RecordListModel::FindRecord(const CallRecord* record) const {
    if (!recordIndexValid_) {
        recordIndex_.clear();
        recordIndex_.reserve(static_cast<qsizetype>(rows_.size()));
        // Filled from the last row back so an earlier row of the same record overwrites a later
        // one: rows 4 and 1 of one record leave 1 in the index.
        for (int row = static_cast<int>(rows_.size()) - 1; row >= 0; --row) {
            recordIndex_.insert(rows_[row].record, row);
        }
        recordIndexValid_ = true;
    }
    const auto it = recordIndex_.constFind(record);
    return it == recordIndex_.constEnd() ? -1 : it.value();
}

void RecordListModel::NotifyCellsChanged(int firstRow, int lastRow, int firstColumn,
                                         int lastColumn) {
    const int columns = static_cast<int>(headings_.size());
    const int rows = rowCount();
    if (rows == 0 || columns == 0) {
        return;
    }
    // Clamped to the table: with 10 rows, firstRow 12 and lastRow 20 both become 9.
    firstRow = std::clamp(firstRow, 0, rows - 1);
    lastRow = std::clamp(lastRow, firstRow, rows - 1);
    firstColumn = std::clamp(firstColumn, 0, columns - 1);
    // -1 means through the last column.
    lastColumn = lastColumn < 0 ? columns - 1 : std::clamp(lastColumn, firstColumn, columns - 1);
    emit dataChanged(index(firstRow, firstColumn), index(lastRow, lastColumn),
                     {Qt::DisplayRole, Qt::ToolTipRole, Qt::DecorationRole, kDateValueRole});
}

int RecordListModel::ColourCount(int row) const {
    return HasRecord(row) ? rows_[row].colourCount : 0;
}

QRgb RecordListModel::TextColour(int row, int column) const {
    // ColourCount is 0 for a row that is invalid or has no record, so this one test also guards
    // the row index.
    if (column < 0 || column >= ColourCount(row) || !rows_[row].extras ||
        rows_[row].extras->textColours.empty()) {
        return kDefaultColour;
    }
    return rows_[row].extras->textColours[column];
}

QRgb RecordListModel::BackgroundColour(int row, int column) const {
    if (column < 0 || column >= ColourCount(row) || !rows_[row].extras ||
        rows_[row].extras->backgroundColours.empty()) {
        return kDefaultColour;
    }
    return rows_[row].extras->backgroundColours[column];
}

void RecordListModel::SetTextColour(int row, int column, QRgb colour) {
    if (column < 0 || column >= ColourCount(row)) {
        return;
    }
    Row& r = rows_[row];
    std::vector<QRgb>& colours = Extras(r).textColours;
    if (colours.empty()) {
        // The array is made on the first colour set, with one entry per column the row had when
        // added.
        colours.assign(r.colourCount, kDefaultColour);
    }
    // Full alpha is forced so that a set colour, even black 0x000000, differs from the 0 that
    // means the default.
    colours[column] = colour | 0xFF000000u;
    const QModelIndex i = index(row, column);
    emit dataChanged(i, i, {Qt::ForegroundRole});
}

bool RecordListModel::SetBackgroundColour(int row, int column, QRgb colour) {
    if (!HasRecord(row)) {
        return false;
    }
    Row& r = rows_[row];
    // A column added after the row has no entry: nothing to write.
    if (column < 0 || column >= r.colourCount) {
        // Writing outside the row's colour entries is not an error: true, with nothing stored.
        return true;
    }
    std::vector<QRgb>& colours = Extras(r).backgroundColours;
    if (colours.empty()) {
        colours.assign(r.colourCount, kDefaultColour);
    }
    // No signal here: NotifyColoursChanged reports a range of rows at once.
    colours[column] = colour | 0xFF000000u;
    return true;
}

void RecordListModel::NotifyColoursChanged(int firstRow, int lastRow) {
    const int rows = rowCount();
    if (rows == 0 || headings_.empty()) {
        return;
    }
    firstRow = std::clamp(firstRow, 0, rows - 1);
    lastRow = std::clamp(lastRow, firstRow, rows - 1);
    emit dataChanged(index(firstRow, 0), index(lastRow, static_cast<int>(headings_.size()) - 1),
                     {Qt::BackgroundRole});
}

void RecordListModel::SetImageList(std::vector<QIcon> images) {
    images_ = std::move(images);
    // Every cell's icon may change, so the whole table is reported.
    if (rowCount() > 0 && !headings_.empty()) {
        emit dataChanged(index(0, 0), index(rowCount() - 1, static_cast<int>(headings_.size()) - 1),
                         {Qt::DecorationRole});
    }
}

}  // namespace orvix::gui
