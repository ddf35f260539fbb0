/*
 * Provides a modeless progress window with a title bar only. Start sets the caption and total,
 * clears the text and centres the window on a visible owner. SetProgress moves the bar and
 * replaces the text, and Finish hides the window so it can be used again. A label subclass elides
 * long text in the middle to its current width and keeps the full text: Text() returns it, while
 * ShownText() returns what is on screen.
 */
#include "gui/base/CLoadProgressDlg.h"

#include <QLabel>
#include <QProgressBar>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace orvix::gui {

// Shows its text elided in the middle to its width; the whole text stays readable as Text().
class MiddleElidedLabel : public QLabel {
public:
    explicit MiddleElidedLabel(QWidget* parent) : QLabel(parent) {}

    void SetFullText(const QString& text) {
        full_ = text;
        Elide();
    }
    const QString& FullText() const { return full_; }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QLabel::resizeEvent(event);
        Elide();
    }

private:
    void Elide() {
        const int width = contentsRect().width();
        // Before layout the width can be 0, and the full text is shown then; a later resize elides
        // it.
        setText(width > 0 ? fontMetrics().elidedText(full_, Qt::ElideMiddle, width) : full_);
    }

    QString full_;
};

CLoadProgressDlg::CLoadProgressDlg(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      text_(new MiddleElidedLabel(this)),
      bar_(new QProgressBar(this)) {
    setModal(false);
    text_->setObjectName(QStringLiteral("1002"));
    bar_->setObjectName(QStringLiteral("1003"));
    text_->setAlignment(Qt::AlignCenter);
    text_->setTextFormat(Qt::PlainText);
    text_->setMinimumWidth(420);
    // The label never asks for more room than the window has: long lines are elided instead.
    text_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    bar_->setTextVisible(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 14, 18, 16);
    layout->setSpacing(10);
    layout->addWidget(text_);
    layout->addWidget(bar_);
    // The size is fixed once from the layout's hint, at least 460 by 100, so text changes never
    // resize the window.
    setFixedSize(sizeHint().expandedTo(QSize(460, 100)));
    ensurePolished();
}

void CLoadProgressDlg::Start(const QString& caption, int total) {
    setWindowTitle(caption);
    // A negative total becomes 0, giving a 0..0 range, which Qt draws as a busy bar.
    bar_->setRange(0, std::max(total, 0));
    bar_->setValue(0);
    text_->SetFullText(QString());
    // A hidden owner leaves the window wherever it last was.
    if (QWidget* owner = parentWidget(); owner != nullptr && owner->isVisible()) {
        move(owner->geometry().center() - rect().center());
    }
    show();
}

void CLoadProgressDlg::SetProgress(int position, const QString& text) {
    // Clamped to the bar's range: a position of 120 with a total of 100 shows a full bar, and a
    // negative position shows an empty one.
    bar_->setValue(std::clamp(position, bar_->minimum(), bar_->maximum()));
    text_->SetFullText(text);
}

void CLoadProgressDlg::Finish() {
    hide();
}

QString CLoadProgressDlg::Text() const {
    return text_->FullText();
}
QString CLoadProgressDlg::ShownText() const {
    return text_->text();
}
int CLoadProgressDlg::Position() const {
    return bar_->value();
}
int CLoadProgressDlg::Total() const {
    return bar_->maximum();
}

}  // namespace orvix::gui
