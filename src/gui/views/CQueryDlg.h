#pragma once
// The query dialog: search the shown records by time range, part of the number and call type;
// matches go to the query-results list (category 9). The search runs on a worker thread while the
// dialog stays open; the conditions are read from the controls before it starts and remembered
// in the settings. Closing stops the search and waits until the thread has ended. UI thread; the
// worker only reads the record list and hands formatted rows back through queued calls.
#include <QDialog>
#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "core/store/CallRecord.h"
#include "core/store/RecordQuery.h"

class QCheckBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace orvix::gui {

class ViewContext;

class CQueryDlg : public QDialog {
    Q_OBJECT
public:
    CQueryDlg(ViewContext& context, int paneId, QWidget* parent = nullptr);
    ~CQueryDlg() override;

    // The conditions as the controls hold them, before the empty-text and no-type rules.
    QueryConditions ReadConditions() const;
    bool SearchRunning() const { return worker_.joinable(); }
    // Starts a search as the OK button does.
    void Search();

    // The picker format: the locale's short date (four-digit year) and time with seconds.
    static QString PickerFormat();

public slots:
    void reject() override;
    void accept() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void SetTypeBoxes(bool opening);
    void EnableAll();
    void SetSearchControlsEnabled(bool enabled);
    void StopSearch();
    void SearchDone(bool stopped);

    ViewContext& context_;
    int paneId_;
    QCheckBox* timeCheck_;
    QLabel* startLabel_;
    QDateTimeEdit* start_;
    QLabel* endLabel_;
    QDateTimeEdit* end_;
    QCheckBox* numberCheck_;
    QLabel* numberLabel_;
    QLineEdit* number_;
    QCheckBox* typeCheck_;
    QCheckBox* incoming_;
    QCheckBox* outgoing_;
    QCheckBox* missed_;
    QCheckBox* notes_;
    QCheckBox* messages_;
    QProgressBar* progress_;
    QPushButton* ok_;
    QPushButton* cancel_;
    std::atomic<bool> stop_{false};
    std::jthread worker_;
    bool readingList_ = false;

    // What the search thread has found and not yet handed to the results pane. It crosses to the
    // UI thread under this lock rather than inside a queued call, so that the hand-over is visible
    // to the thread checker.
    struct Found {
        std::vector<CallRecord*> rows;  // records found
        int position = 0;
        bool ended = false;
        bool stopped = false;
    };
    void TakeFound();
    std::mutex foundMutex_;
    Found found_;
};

}  // namespace orvix::gui
