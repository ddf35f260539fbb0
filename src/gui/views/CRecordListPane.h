#pragma once
// The list of the records of one category: nine columns (mark, recording, type, start, number
// and name, call length, recording length, remark, path), a context menu of the record commands,
// double click to play and a click in the mark column to mark. Rows point at records owned by the
// store and their cells are made when shown (RecordRowSource), so a row costs a few bytes and a
// language change re-texts every row at once. Recording facts (existence, length, note) fill in
// as the worker delivers them. A filter box above the list keeps the rows whose records hold
// every word typed (Ctrl+F goes to it, Esc empties it). While the shown list is idle the records'
// search texts are made in slices of a few milliseconds, so the first word typed finds them ready.
// UI thread only.
#include <QWidget>
#include <span>
#include <vector>

#include "core/store/CallRecord.h"
#include "core/store/RecordMatcher.h"
#include "gui/views/CSortListCtrl.h"
#include "gui/views/RecordRowSource.h"

class QLineEdit;
class QMenu;
class QTimer;

namespace orvix::gui {

class ViewContext;

class CRecordListPane : public QWidget {
    Q_OBJECT
public:
    CRecordListPane(ViewContext& context, QWidget* parent = nullptr);
    ~CRecordListPane() override;

    void SetCategory(int category) { category_ = category; }
    int Category() const { return category_; }
    CSortListCtrl* List() const { return list_; }
    QLineEdit* FilterBox() const { return filterBox_; }
    // Shows only the rows whose records hold every word of `text`; empty shows every row.
    void SetFilterText(const QString& text);
    bool Filtered() const { return !matcher_.Empty(); }
    // Rows shown and rows in the list, shown or not.
    int ShownCount() const;
    int TotalCount() const;

    // Appends one row for the record.
    void AddRecord(CallRecord* record);
    // Appends one row per record in one go. Without `requestFacts` the caller has asked for the
    // recording facts itself; facts known already are shown.
    void AppendRecords(std::span<CallRecord* const> records, bool requestFacts = true);
    // Makes room for a load of up to `records` rows, so a large list never moves while it fills.
    void ReserveRecords(int records) { list_->ReserveItems(records); }
    // Whether the records' search texts are all made, as far as the list holds them now.
    bool SearchTextsReady() const;
    // Whether the record's remark comes from its recording (device type 1, none stored).
    bool WantsNote(const CallRecord& record) const;

    // Headings and language-dependent cells again.
    void RefreshTexts();

    // Marks or unmarks every selected row, writes the marks back and updates the other panes.
    void ToggleMarks();
    void SyncMark(CRecordListPane* source, CallRecord* record);

    // Recording facts of these records have arrived.
    void ApplyFileInfo(const std::vector<const CallRecord*>& records);
    void RemoveRecordRows(const CallRecord* record);

    void SetRemarkColumnWidth(int width);
    void SaveColumnWidths() const;

    // The context menu as it would open now (caller owns it).
    QMenu* BuildContextMenu(QWidget* parent);

signals:
    // A command for the record view (play, mark, the context menu's items).
    void CommandRequested(int id);
    // The rows shown have changed by the filter.
    void FilterChanged();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void RequestFacts(std::span<CallRecord* const> records);
    // Asks the filter again; `narrowing` looks only at the rows shown now.
    void ApplyFilter(bool narrowing);
    // Search texts are made from row `sourceRow` of the list's records on, a slice at a time
    // while the list is shown.
    void PrepareSearchTextsFrom(int sourceRow);
    void PrepareSearchTextSlice();

    ViewContext& context_;
    RecordRowSource source_;
    QLineEdit* filterBox_;
    CSortListCtrl* list_;
    RecordMatcher matcher_;
    int category_ = 1;
    // Columns sized to their contents (no stored width): sized again when the first rows arrive.
    std::vector<int> contentWidthColumns_;
    QTimer* prepareTimer_;
    QTimer* prepareQuiet_;  // restarted by each change; the slices begin once it runs out
    int prepareRow_ = 0;    // the next row of the records whose search text may be missing
};

}  // namespace orvix::gui
