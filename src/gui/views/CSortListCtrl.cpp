/*
 * A table view over a record model and a sort and filter proxy, offering a list API of rows,
 * columns, texts, images, colours and selection. The view shows the proxy, so every row passed in
 * is a shown row, and each accessor maps it through SourceRow before reaching the record model.
 * Block changes reach the model as source spans from the proxy's SourceSpan. Inserting, appending
 * or retexting a row clears the sort state, and a heading click sorts through the proxy. Mouse
 * handling lets a click in column 0 of a selected row keep the selection and report ItemClicked on
 * release.
 */
#include "gui/views/CSortListCtrl.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyledItemDelegate>
#include <algorithm>

#include "gui/base/LeftToRightCells.h"

namespace orvix::gui {

namespace {

// Rows are selected whole: a focus frame around one cell would only add noise. Numbers and paths
// keep their left-to-right order in right-to-left windows.
class RowDelegate : public QStyledItemDelegate {
public:
    explicit RowDelegate(CSortListCtrl* list) : QStyledItemDelegate(list), list_(list) {}

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        option->state &= ~QStyle::State_HasFocus;
        // ColumnLeftToRight is false for any column never set, so only the columns named through
        // SetColumnLeftToRight are kept left-to-right.
        if (list_->ColumnLeftToRight(index.column())) {
            KeepCellLeftToRight(option);
        }
    }

private:
    CSortListCtrl* list_;
};

}  // namespace

CSortListCtrl::CSortListCtrl(QWidget* parent)
    : QTableView(parent),
      records_(new RecordListModel(this)),
      proxy_(new RecordSortFilterProxy(records_, this)) {
    // Indexes handed out by the view and the selection model are proxy rows, which is why the
    // methods below translate them before touching records_.
    setModel(proxy_);
    setItemDelegate(new RowDelegate(this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Qt's built-in sorting stays off: heading clicks go to OnColumnClick, which orders rows
    // through the proxy and sets the indicator itself.
    setSortingEnabled(false);
    setShowGrid(false);
    setWordWrap(false);
    setAlternatingRowColors(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setContextMenuPolicy(Qt::CustomContextMenu);
    setIconSize(QSize(16, 16));
    verticalHeader()->hide();
    // Fixed row heights keep long lists cheap to lay out and scroll.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Rows are the font height plus 8 pixels: a 16-pixel font gives 24-pixel rows.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    // Sizing a column to its contents looks at a sample of rows, not at every one.
    verticalHeader()->setResizeContentsPrecision(100);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    horizontalHeader()->setStretchLastSection(false);
    // With no minimum, a small fitted or stored width is kept as given rather than raised to the
    // style's minimum.
    horizontalHeader()->setMinimumSectionSize(0);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &CSortListCtrl::OnColumnClick);
    connect(this, &QTableView::clicked, this,
            [this](const QModelIndex& index) { emit ItemClicked(index.row(), index.column()); });
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { emit ContextMenuWanted(viewport()->mapToGlobal(pos)); });
}

CSortListCtrl::~CSortListCtrl() = default;

// Called before rows are inserted, appended or retexted, because the new content breaks the shown
// order. With sortColumn_ at -1, the next click on any heading sorts ascending.
void CSortListCtrl::ResetSortState() {
    sortColumn_ = -1;
    ascending_ = true;
    horizontalHeader()->setSortIndicatorShown(false);
}

int CSortListCtrl::InsertColumn(int index, const QString& heading, int width) {
    const int column = records_->InsertColumn(index, heading);
    if (column >= 0) {
        SetColumnWidth(column, width);
    }
    return column;
}

int CSortListCtrl::GetColumnCount() const {
    return records_->columnCount();
}

QString CSortListCtrl::GetColumnHeaderText(int column) const {
    // Headings are stored cut to 250 characters and read back cut to 254.
    return records_->ColumnHeading(column).left(254);
}

void CSortListCtrl::SetColumnHeaderText(int column, const QString& heading) {
    records_->SetColumnHeading(column, heading.left(250));
}

// Width rules: 0 hides the column, a negative width sizes it to its contents, and a positive one
// sets pixels. A column out of range is ignored.
void CSortListCtrl::SetColumnWidth(int column, int width) {
    if (column < 0 || column >= GetColumnCount()) {
        return;
    }
    if (width == 0) {
        setColumnHidden(column, true);
        return;
    }
    setColumnHidden(column, false);
    if (width < 0) {
        FitColumnToContents(column);
    } else {
        setColumnWidth(column, width);
    }
}

void CSortListCtrl::SetColumnLeftToRight(int column, bool leftToRight) {
    if (column < 0) {
        return;
    }
    if (column >= static_cast<int>(leftToRightColumns_.size())) {
        leftToRightColumns_.resize(column + 1, false);
    }
    leftToRightColumns_[column] = leftToRight;
}

bool CSortListCtrl::ColumnLeftToRight(int column) const {
    return column >= 0 && column < static_cast<int>(leftToRightColumns_.size()) &&
           leftToRightColumns_[column];
}

// The width is the largest of the heading's size hint and each sampled cell. A cell counts its
// text advance plus 18, plus the icon width and 8 more when it has an image. For example, 100
// pixels of text with a 16-pixel icon gives 142. Only the first shown rows, up to sampleRows, are
// measured.
void CSortListCtrl::FitColumnToContents(int column, int sampleRows) {
    if (column < 0 || column >= GetColumnCount()) {
        return;
    }
    // Measured by hand: the style's size hints are slow for long lists.
    const QFontMetrics metrics(font());
    int width = horizontalHeader()->sectionSizeHint(column);
    const int rows = std::min(GetItemCount(), sampleRows);
    for (int row = 0; row < rows; ++row) {
        int cell = metrics.horizontalAdvance(GetItemText(row, column)) + 18;
        if (GetItemImage(row, column) >= 0) {
            cell += iconSize().width() + 8;
        }
        width = std::max(width, cell);
    }
    setColumnWidth(column, width);
}

// A hidden column reports 0, matching SetColumnWidth's rule, so a saved 0 hides it again when
// restored.
int CSortListCtrl::GetColumnWidth(int column) const {
    if (column < 0 || column >= GetColumnCount() || isColumnHidden(column)) {
        return 0;
    }
    return columnWidth(column);
}

// The row goes in through the proxy, since the index is a shown position.
int CSortListCtrl::InsertItem(int index, const QString& text, int image) {
    ResetSortState();
    return proxy_->InsertRow(index, text, image);
}

void CSortListCtrl::AppendRows(std::vector<SortListRowInit> rows) {
    if (rows.empty()) {
        return;
    }
    ResetSortState();
    records_->AppendRows(std::move(rows));
}

void CSortListCtrl::AppendRecordRows(std::span<CallRecord* const> records) {
    if (records.empty()) {
        return;
    }
    ResetSortState();
    records_->AppendRecordRows(records);
}

void CSortListCtrl::RedrawItems(int first, int last, int column) {
    // A negative firstSource means the span maps to no source rows, and no notice is sent.
    const auto [firstSource, lastSource] = proxy_->SourceSpan(first, last);
    if (firstSource >= 0) {
        records_->NotifyCellsChanged(firstSource, lastSource, column < 0 ? 0 : column, column);
    }
}

bool CSortListCtrl::SetItemText(int row, int column, const QString& text) {
    ResetSortState();
    return records_->SetText(SourceRow(row), column, text);
}

QString CSortListCtrl::GetItemText(int row, int column) const {
    return records_->Text(SourceRow(row), column);
}

bool CSortListCtrl::FillItemText(int row, int column, const QString& text) {
    return records_->SetText(SourceRow(row), column, text);
}

void CSortListCtrl::SetItemDateValue(int row, int column, double value) {
    records_->SetDateValue(SourceRow(row), column, value);
}

std::optional<double> CSortListCtrl::GetItemDateValue(int row, int column) const {
    return records_->DateValue(SourceRow(row), column);
}

bool CSortListCtrl::SetItemImage(int row, int column, int image) {
    return records_->SetImage(SourceRow(row), column, image);
}

int CSortListCtrl::GetItemImage(int row, int column) const {
    return records_->Image(SourceRow(row), column);
}

void CSortListCtrl::SetItemData(int row, CallRecord* record) {
    records_->SetRecord(SourceRow(row), record);
}

int CSortListCtrl::FindItemByData(const CallRecord* record) const {
    return proxy_->ShownRow(records_->FindRecord(record));
}

// A row or column out of range, including a negative one, means every row or column. For example,
// row -1 and column 2 in a five-row list colours column 2 of rows 0 to 4. The loop stops at the
// first cell the model refuses. The notice and repaint happen only when redraw is set and rows
// exist.
void CSortListCtrl::SetItemBkColor(int row, int column, QRgb colour, bool redraw) {
    const int rows = GetItemCount();
    const int columns = GetColumnCount();
    const bool allRows = row < 0 || row >= rows;
    const bool allColumns = column < 0 || column >= columns;
    const int firstRow = allRows ? 0 : row;
    const int lastRow = allRows ? rows - 1 : row;
    const int firstColumn = allColumns ? 0 : column;
    const int lastColumn = allColumns ? columns - 1 : column;
    for (int r = firstRow; r <= lastRow; ++r) {
        for (int c = firstColumn; c <= lastColumn; ++c) {
            if (!records_->SetBackgroundColour(SourceRow(r), c, colour)) {
                return;
            }
        }
    }
    if (redraw && rows > 0) {
        const auto [firstSource, lastSource] = proxy_->SourceSpan(firstRow, lastRow);
        records_->NotifyColoursChanged(firstSource, lastSource);
        viewport()->repaint();
    }
}

QRgb CSortListCtrl::GetItemBkColor(int row, int column) const {
    return records_->BackgroundColour(SourceRow(row), column);
}

void CSortListCtrl::SetItemTextColor(int row, int column, QRgb colour) {
    records_->SetTextColour(SourceRow(row), column, colour);
}

int CSortListCtrl::GetItemCount() const {
    return proxy_->rowCount();
}

bool CSortListCtrl::DeleteItem(int row) {
    return records_->RemoveRow(SourceRow(row));
}

int CSortListCtrl::DeleteAllRows() {
    setUpdatesEnabled(false);
    const int count = records_->RemoveAllRows();
    setUpdatesEnabled(true);
    return count;
}

void CSortListCtrl::SetExtendedStyle(unsigned style) {
    extendedStyle_ = style | LVS_EX_FULLROWSELECT | LVS_EX_SUBITEMIMAGES;
    setShowGrid((extendedStyle_ & LVS_EX_GRIDLINES) != 0);
}

void CSortListCtrl::SetImageList(std::vector<QIcon> images) {
    records_->SetImageList(std::move(images));
}

QHeaderView* CSortListCtrl::GetHeaderCtrl() const {
    return horizontalHeader();
}

int CSortListCtrl::GetSelectedCount() const {
    return static_cast<int>(selectionModel()->selectedRows().size());
}

// selectedRows yields one index per selected shown row; sorting them lets GetNextSelectedItem walk
// them in order.
std::vector<int> CSortListCtrl::GetSelectedRows() const {
    std::vector<int> rows;
    const QModelIndexList selected = selectionModel()->selectedRows();
    rows.reserve(selected.size());
    for (const QModelIndex& i : selected) {
        rows.push_back(i.row());
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Passing -1 returns the first selected row. The result is -1 once no selected row lies after the
// given one.
int CSortListCtrl::GetNextSelectedItem(int after) const {
    for (int row : GetSelectedRows()) {
        if (row > after) {
            return row;
        }
    }
    return -1;
}

void CSortListCtrl::SetItemSelected(int row, bool selected) {
    if (row < 0 || row >= GetItemCount()) {
        return;
    }
    selectionModel()->select(proxy_->index(row, 0), (selected ? QItemSelectionModel::Select
                                                              : QItemSelectionModel::Deselect) |
                                                        QItemSelectionModel::Rows);
}

void CSortListCtrl::OnColumnClick(int column) {
    // Computed before the guards but stored only after them. A new column starts ascending and the
    // same column toggles: clicking column 3 twice gives ascending, then descending.
    const bool ascending = column != sortColumn_ || !ascending_;
    const bool hasButtons =
        horizontalHeader()->sectionsClickable() && !horizontalHeader()->isHidden();
    if (column < 0 || column >= GetColumnCount() || !hasButtons || GetItemCount() == 0 ||
        sorting_) {
        return;
    }
    sorting_ = true;
    sortColumn_ = column;
    ascending_ = ascending;
    // With one row there is nothing to order, but the indicator is still set, so the next click on
    // this column toggles direction.
    if (GetItemCount() >= 2) {
        proxy_->SortByColumn(column, ascending);
    }
    horizontalHeader()->setSortIndicator(column,
                                         ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
    horizontalHeader()->setSortIndicatorShown(true);
    sorting_ = false;
}

void CSortListCtrl::keyPressEvent(QKeyEvent* event) {
    // The space bar never changes the selection.
    if (event->key() == Qt::Key_Space) {
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

void CSortListCtrl::mousePressEvent(QMouseEvent* event) {
    // A plain click on the mark column of a selected row keeps the selection, so that a mark
    // toggles every selected row.
    const QModelIndex index = indexAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && event->modifiers() == Qt::NoModifier &&
        index.isValid() && index.column() == 0 && selectionModel()->isRowSelected(index.row())) {
        // A persistent index still names the pressed cell if rows move between press and release.
        markClick_ = index;
        // NoUpdate moves the current index without touching the selection, so every selected row
        // stays selected for the mark.
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
        event->accept();
        return;
    }
    markClick_ = QPersistentModelIndex();
    QTableView::mousePressEvent(event);
}

void CSortListCtrl::mouseReleaseEvent(QMouseEvent* event) {
    if (markClick_.isValid()) {
        const QModelIndex index = indexAt(event->position().toPoint());
        const QPersistentModelIndex pressed = markClick_;
        markClick_ = QPersistentModelIndex();
        // Because the base press and release handlers were skipped, QTableView's clicked signal
        // does not fire, and ItemClicked is emitted here instead. A release over another cell
        // drops the click.
        if (index == pressed) {
            emit ItemClicked(index.row(), index.column());
        }
        event->accept();
        return;
    }
    QTableView::mouseReleaseEvent(event);
}

void CSortListCtrl::mouseDoubleClickEvent(QMouseEvent* event) {
    // The base handler runs first. A double click below the last row reports row -1, because
    // indexAt returns an invalid index there.
    QTableView::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton) {
        emit ItemDoubleClicked(indexAt(event->position().toPoint()).row());
    }
}

}  // namespace orvix::gui
