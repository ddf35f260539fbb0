#pragma once
// The phone book page (dialog 154), the device page of type-1 recorders: lists the contacts of
// the card's PhoneBook.dat and adds, edits and deletes them through CContactDlg. Every change is
// written to the card at once (PhoneBook.h); a row changes only when its write succeeded, and a
// failed write says so. Disabled and empty until a card's phone book is loaded. UI thread.
#include <QWidget>
#include <filesystem>
#include <functional>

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

    // Lists the phone book of the card in `cardRoot` and enables the page.
    void LoadPhoneBook(const std::filesystem::path& cardRoot);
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
};

}  // namespace orvix::gui
