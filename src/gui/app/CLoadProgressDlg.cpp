/*
 * A modeless progress window: a centred plain-text line above a bar that shows no percentage.
 * Start resets and shows it, SetProgress moves it, Finish hides it, and the getters read back what
 * is on screen.
 */
#include "gui/app/CLoadProgressDlg.h"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace orvix::gui {

CLoadProgressDlg::CLoadProgressDlg(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      text_(new QLabel(this)),
      bar_(new QProgressBar(this)) {
    setModal(false);
    text_->setObjectName(QStringLiteral("1002"));
    bar_->setObjectName(QStringLiteral("1003"));
    text_->setAlignment(Qt::AlignCenter);
    text_->setTextFormat(Qt::PlainText);
    text_->setMinimumWidth(420);
    bar_->setTextVisible(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 14, 18, 16);
    layout->setSpacing(10);
    layout->addWidget(text_);
    layout->addWidget(bar_);
    setFixedSize(sizeHint().expandedTo(QSize(460, 100)));
    ensurePolished();
}

void CLoadProgressDlg::Start(const QString& caption, int total) {
    setWindowTitle(caption);
    // A negative total becomes 0, and a 0..0 range makes the bar show busy instead of a fraction.
    bar_->setRange(0, std::max(total, 0));
    bar_->setValue(0);
    text_->clear();
    // Centred on the owner only while the owner is on screen; otherwise the dialog keeps its last
    // position.
    if (QWidget* owner = parentWidget(); owner != nullptr && owner->isVisible()) {
        move(owner->geometry().center() - rect().center());
    }
    show();
}

void CLoadProgressDlg::SetProgress(int position, const QString& text) {
    // Positions outside the range are pinned: with a total of 10, 12 shows as 10 and -3 as 0.
    bar_->setValue(std::clamp(position, bar_->minimum(), bar_->maximum()));
    text_->setText(text);
}

void CLoadProgressDlg::Finish() {
    hide();
}

QString CLoadProgressDlg::Text() const {
    return text_->text();
}
int CLoadProgressDlg::Position() const {
    return bar_->value();
}
int CLoadProgressDlg::Total() const {
    return bar_->maximum();
}

}  // namespace orvix::gui
