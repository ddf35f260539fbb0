#pragma once
// The rows of a sortable list: per cell a text, an image index and an optional date value (the
// value the date rule sorts by); per row the caller's value and one text and one background
// colour per column that existed when the row was inserted. A row inserted while the list has no
// columns carries no record: no value, no colours. UI thread only.
#include <QAbstractTableModel>
#include <QHash>
#include <QIcon>
#include <QRgb>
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
    bool RemoveRow(int row);
    int RemoveAllRows();

    QString Text(int row, int column) const;
    bool SetText(int row, int column, const QString& text);
    bool SetDateValue(int row, int column, std::optional<double> value);
    int Image(int row, int column) const;
    bool SetImage(int row, int column, int image);
    bool HasRecord(int row) const;
    quintptr Value(int row) const;
    void SetValue(int row, quintptr value);
    // The first row whose value is `value`, or -1.
    int FindValue(quintptr value) const;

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
    // selection. False when the column is invalid.
    bool SortByColumn(int column, bool ascending);

private:
    struct Row {
        quintptr value = 0;
        bool hasRecord = false;
        int colourCount = 0;
        std::vector<SortListCell> cells;
        // Allocated on the first colour set; until then every entry is the system default.
        std::unique_ptr<std::vector<QRgb>> textColours;
        std::unique_ptr<std::vector<QRgb>> backgroundColours;
    };

    const SortListCell* Cell(int row, int column) const;
    SortListCell* MutableCell(int row, int column);
    void InvalidateValueIndex() const { valueIndexValid_ = false; }

    std::vector<QString> headings_;
    std::vector<Row> rows_;
    std::vector<QIcon> images_;
    mutable QHash<quintptr, int> valueIndex_;
    mutable bool valueIndexValid_ = false;
};

}  // namespace orvix::gui
