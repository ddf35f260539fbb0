#pragma once
// The contact window (dialog 155): name, three numbers and the record type of one phone book
// contact, new or edited. The name takes ASCII only, typed or pasted; numbers take digits only.
// OK builds the record to write (Result()); nothing is written here. UI thread.
#include <QDialog>

#include "core/device/PhoneBook.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace orvix::gui {

class CContactDlg : public QDialog {
    Q_OBJECT
public:
    enum class Mode { kNew, kEdit };

    // `start` fills the fields in edit mode.
    explicit CContactDlg(Mode mode, const PhoneBookRecord& start = {}, QWidget* parent = nullptr);

    // The record OK built: in use, texts in the ANSI code page, reserved bytes zero.
    const PhoneBookRecord& Result() const { return result_; }

    QLineEdit* NameEdit() const { return name_; }
    QLineEdit* NumberEdit(int i) const { return numbers_[i]; }
    QComboBox* TypeList() const { return type_; }
    QPushButton* OkButton() const { return ok_; }

    // What is left of `after` when the characters inserted since `before` keep only ASCII: the
    // rest of the text (a name read from the card) stays as it was.
    static QString KeepInsertedAscii(const QString& before, const QString& after);

public slots:
    void accept() override;

private:
    void FilterName(const QString& edited);

    QLineEdit* name_ = nullptr;
    QLineEdit* numbers_[3] = {};
    QComboBox* type_ = nullptr;
    QPushButton* ok_ = nullptr;
    QString lastName_;
    uint8_t startType_ = 0;
    PhoneBookRecord result_;
};

// `text` in the ANSI code page, cut at a character so that it fits `size` bytes with its NUL.
std::string AnsiField(const QString& text, size_t size);
// A field of a phone book record as text.
QString FieldString(const char* field, size_t size);

}  // namespace orvix::gui
