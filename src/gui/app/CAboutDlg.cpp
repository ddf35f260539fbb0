/*
 * Lays out the About box: a picture beside a column of plain-text labels, one for each vendor
 * setting plus one for the version, then an empty note label. A left click anywhere on it accepts
 * the dialog.
 */
#include "gui/app/CAboutDlg.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "gui/app/COrvixApp.h"
#include "gui/base/LangText.h"
#include "gui/base/TextIds.h"
#include "gui/views/ImageLists.h"

namespace orvix::gui {

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("aboutDialog"));
    setWindowTitle(Lang(text::kAbout));
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(20, 18, 24, 18);
    outer->setSpacing(18);
    auto* picture = new QLabel(this);
    picture->setPixmap(TreeImages()[12].pixmap(48, 48));
    picture->setAlignment(Qt::AlignTop);
    outer->addWidget(picture);
    auto* lines = new QVBoxLayout;
    lines->setSpacing(4);
    outer->addLayout(lines, 1);
    struct Line {
        int id;
        QString text;
    };
    const Line rows[] = {
        {1076, SettingText("Software")},
        {1077, SettingText("Company")},
        {1078, SettingText("Address")},
        {1079, SettingText("Tel")},
        {1080, SettingText("Fax")},
        {1081, SettingText("Mobile")},
        {1082, SettingText("Web")},
        {1083, SettingText("Email")},
        {1084, QString::fromLatin1(kVersionText)},
    };
    for (const Line& row : rows) {
        auto* label = new QLabel(row.text, this);
        label->setObjectName(QString::number(row.id));
        // Plain text, so setting values show exactly as stored and are never read as markup.
        label->setTextFormat(Qt::PlainText);
        // Only the first row, the Software setting, is bold and 1.3 times the default point size.
        if (row.id == 1076) {
            QFont font = label->font();
            font.setBold(true);
            font.setPointSizeF(font.pointSizeF() * 1.3);
            label->setFont(font);
        }
        lines->addWidget(label);
    }
    // The note label starts empty; this code sets only its object name.
    auto* note = new QLabel(this);
    note->setObjectName(QStringLiteral("1085"));
    lines->addWidget(note);
    setMinimumWidth(380);
}

void CAboutDlg::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        accept();
        return;
    }
    // Other mouse buttons keep the dialog's usual handling.
    QDialog::mousePressEvent(event);
}

}  // namespace orvix::gui
