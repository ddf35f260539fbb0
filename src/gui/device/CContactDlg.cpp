/*
 * Edits one phone book contact: a name, three digit-only numbers and a type, which accept turns
 * into result_. The name box strips non-ASCII characters as they are typed. The fields are cut to
 * the record's byte sizes only when the dialog is accepted.
 */
#include "gui/device/CContactDlg.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

#include "core/platform/TextCodec.h"
#include "gui/base/LangText.h"
#include "gui/base/TextIds.h"

namespace orvix::gui {

namespace {

// These are the Normal, Important and Blocked texts; the combo index is the stored type.
constexpr int kTypeTexts[kContactTypeCount] = {182, 183, 184};

}  // namespace

// Chops whole characters off the end until the encoding fits in size - 1 bytes, so the result is
// always the encoding of a prefix of the text. For example, size 4 and "abcd" gives "abc".
std::string AnsiField(const QString& text, size_t size) {
    QString cut = text;
    std::string bytes = EncodeAnsi(cut.toStdString());
    while (bytes.size() > size - 1 && !cut.isEmpty()) {
        cut.chop(1);
        bytes = EncodeAnsi(cut.toStdString());
    }
    return bytes;
}

QString FieldString(const char* field, size_t size) {
    return QString::fromStdString(DecodeAnsi(ContactFieldText(field, size)));
}

CContactDlg::CContactDlg(Mode mode, const PhoneBookRecord& start, QWidget* parent)
    : QDialog(parent), startType_(start.type) {
    setObjectName(QStringLiteral("contactDialog"));
    const bool edit = mode == Mode::kEdit;
    setWindowTitle(Lang(edit ? 180 : 179));
    auto* grid = new QGridLayout;
    auto addRow = [&](int row, int labelId, int text, QWidget* field) {
        auto* label = new QLabel(Lang(text), this);
        label->setObjectName(QString::number(labelId));
        // Each field is parented here at once, because the grid joins the dialog's layout only at
        // the end.
        field->setParent(this);
        grid->addWidget(label, row, 0);
        grid->addWidget(field, row, 1);
    };
    name_ = new QLineEdit;
    name_->setObjectName(QStringLiteral("1090"));
    // This cap counts characters, not encoded bytes; accept trims the name to bytes.
    name_->setMaxLength(static_cast<int>(kContactNameSize) - 1);
    addRow(0, 1091, 174, name_);
    auto* digits =
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this);
    for (int i = 0; i < 3; ++i) {
        numbers_[i] = new QLineEdit;
        numbers_[i]->setObjectName(QString::number(1096 + i));
        numbers_[i]->setMaxLength(static_cast<int>(kContactNumberSize) - 1);
        numbers_[i]->setValidator(digits);
        addRow(1 + i, 1092 + i, 175 + i, numbers_[i]);
    }
    type_ = new QComboBox;
    type_->setObjectName(QStringLiteral("1099"));
    for (int text : kTypeTexts) {
        type_->addItem(Lang(text));
    }
    addRow(4, 1095, 178, type_);

    ok_ = new QPushButton(Lang(edit ? 180 : 179), this);
    ok_->setObjectName(QStringLiteral("ok"));
    ok_->setDefault(true);
    auto* cancel = new QPushButton(Lang(text::kCancelContact), this);
    cancel->setObjectName(QStringLiteral("cancel"));
    connect(ok_, &QPushButton::clicked, this, &CContactDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &CContactDlg::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    if (edit) {
        name_->setText(FieldString(start.name, sizeof start.name));
        for (int i = 0; i < 3; ++i) {
            numbers_[i]->setText(FieldString(start.numbers[i], kContactNumberSize));
        }
        // A type the page has no text for shows none and is kept as it was.
        type_->setCurrentIndex(start.type < kContactTypeCount ? start.type : -1);
    }
    // FilterName diffs against this text, so the loaded name's own characters, ASCII or not, are
    // kept.
    lastName_ = name_->text();
    connect(name_, &QLineEdit::textEdited, this, &CContactDlg::FilterName);
}

// Finds the common start and end of the two strings and strips non-ASCII only from what lies
// between them. For example, "ab" edited to "aéxb" gives "axb".
QString CContactDlg::KeepInsertedAscii(const QString& before, const QString& after) {
    qsizetype prefix = 0;
    while (prefix < before.size() && prefix < after.size() && before[prefix] == after[prefix]) {
        ++prefix;
    }
    qsizetype suffix = 0;
    // The suffix may not reach into the prefix, so a repeated letter is not counted twice.
    while (suffix < before.size() - prefix && suffix < after.size() - prefix &&
           before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix]) {
        ++suffix;
    }
    QString inserted = after.mid(prefix, after.size() - prefix - suffix);
    inserted.removeIf([](QChar c) { return c.unicode() >= 128; });
    return after.left(prefix) + inserted + after.right(suffix);
}

void CContactDlg::FilterName(const QString& edited) {
    const QString kept = KeepInsertedAscii(lastName_, edited);
    if (kept != edited) {
        // setText moves the cursor to the end, so it is put back, less the characters removed.
        // setText does not emit textEdited, so this does not recurse.
        const int cursor = name_->cursorPosition() - static_cast<int>(edited.size() - kept.size());
        name_->setText(kept);
        name_->setCursorPosition(std::max(0, cursor));
    }
    lastName_ = kept;
}

void CContactDlg::accept() {
    const std::string numbers[3] = {AnsiField(numbers_[0]->text(), kContactNumberSize),
                                    AnsiField(numbers_[1]->text(), kContactNumberSize),
                                    AnsiField(numbers_[2]->text(), kContactNumberSize)};
    // An index of -1 means a type the combo has no text for; that type is written back unchanged.
    const int type = type_->currentIndex() >= 0 ? type_->currentIndex() : startType_;
    result_ = MakeContactRecord(AnsiField(name_->text(), kContactNameSize), numbers, type);
    QDialog::accept();
}

}  // namespace orvix::gui
