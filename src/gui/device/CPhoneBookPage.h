#pragma once
// The phone book page (dialog 154), the device page of type-1 recorders: lists the contacts of
// the card's PhoneBook.dat and adds, edits and deletes them through CContactDlg. Every change is
// written to the card at once (PhoneBook.h); a row changes only when its write succeeded, and a
// failed write says so. Disabled and empty until a card's phone book is loaded.
//
// The file is read on a worker thread and its rows are added a batch per turn of the event loop,
// so the window stays responsive to a close however large the file is. A new load, clearing the
// page or destroying it ends the load under way; the destructor stops the worker and joins it.
// UI thread.
#include <QWidget>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "core/device/PhoneBook.h"

class QGroupBox;
class QPushButton;
class QTableWidget;

namespace orvix::gui {

class CContactDlg;

class CPhoneBookPage : public QWidget {
    Q_OBJECT
public:
    enum ControlId { kNewButton = 1088, kEditButton = 1062, kDeleteButton = 1063 };

    explicit CPhoneBookPage(QWidget* parent = nullptr);
    ~CPhoneBookPage() override;
    CPhoneBookPage(const CPhoneBookPage&) = delete;
    CPhoneBookPage& operator=(const CPhoneBookPage&) = delete;

    // Starts listing the phone book of the card in `cardRoot`; the page is enabled once every row
    // is in.
    void LoadPhoneBook(const std::filesystem::path& cardRoot);
    // A load is reading or adding rows.
    bool Loading() const { return loading_; }
    // The card is gone: no rows, nothing enabled, nothing to write to.
    void ClearPhoneBook();
    void EnablePage(bool on);
    void RefreshTexts();
    // New, edit or delete (the button ids).
    void OnCommand(int id);

    QTableWidget* List() const { return list_; }
    QPushButton* Button(int id) const;
    // The record index and type a row stands for.
    int64_t RowIndex(int row) const;
    int RowType(int row) const;

    // Runs the contact window and returns its result code; tests answer it instead.
    using DialogRunner = std::function<int(CContactDlg&)>;
    void SetDialogRunnerForTesting(DialogRunner runner) { runDialog_ = std::move(runner); }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // Ends the load under way, if any: its worker is joined and its rows are no longer added.
    void StopLoad();
    // UI thread: takes the listing the worker handed over.
    void TakeRead();
    void LoadRead(uint64_t generation, PhoneBookListing listing);
    void AddLoadedRows(uint64_t generation);
    void AddRow(const Contact& contact);
    void SetRowTexts(int row, const PhoneBookRecord& record);
    void NewContact();
    void EditContact();
    void DeleteContacts();
    void ShowWriteFailure();
    void Place(QWidget* child, int x, int y, int w, int h);
    void Relayout();

    QGroupBox* group_ = nullptr;
    QPushButton* new_ = nullptr;
    QPushButton* edit_ = nullptr;
    QPushButton* delete_ = nullptr;
    QTableWidget* list_ = nullptr;
    std::filesystem::path cardRoot_;
    DialogRunner runDialog_;
    std::thread loader_;
    std::atomic<bool> stopLoad_{false};
    bool loading_ = false;
    bool enableWhenLoaded_ = false;  // what EnablePage asked for while a load ran
    uint64_t generation_ = 0;        // changes with every load and clear: late results are dropped
    std::vector<Contact> loaded_;    // read, not yet listed
    // The worker's listing and the load it belongs to, handed over under `readMutex_`.
    std::mutex readMutex_;
    std::optional<std::pair<uint64_t, PhoneBookListing>> read_;
    size_t nextLoaded_ = 0;
};

}  // namespace orvix::gui
