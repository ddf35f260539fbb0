#include "gui/device/CScrollDialog.h"

#include <QResizeEvent>
#include <QScrollBar>
#include <QSizeGrip>
#include <QStyle>
#include <algorithm>

namespace orvix::gui {

CScrollDialog::CScrollDialog(QWidget* parent) : QAbstractScrollArea(parent) {
    // The client area is the whole page, as for a dialog.
    setFrameShape(QFrame::NoFrame);
    content_ = new QWidget(viewport());
    grip_ = new QSizeGrip(this);
    const int extent = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    grip_->resize(extent, extent);
    grip_->hide();
    horizontalScrollBar()->setSingleStep(1);
    // Paging sideways moves a fixed 32 steps; paging down moves by the vertical range.
    horizontalScrollBar()->setPageStep(32);
    verticalScrollBar()->setSingleStep(1);
    horizontalScrollBar()->setRange(0, 0);
    verticalScrollBar()->setRange(0, 0);
}

int CScrollDialog::HorizontalPosition() const {
    return horizontalScrollBar()->value();
}

int CScrollDialog::VerticalPosition() const {
    return verticalScrollBar()->value();
}

bool CScrollDialog::GripShown() const {
    return !grip_->isHidden();
}

void CScrollDialog::InitScrollDialog() {
    content_->adjustSize();
    template_ = content_->size();
    initialised_ = true;
    UpdateScrollRanges();
}

void CScrollDialog::RefitTemplate() {
    if (initialised_) {
        content_->adjustSize();
        template_ = content_->size();
        UpdateScrollRanges();
    }
}

void CScrollDialog::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    if (initialised_) {
        UpdateScrollRanges();
    }
}

void CScrollDialog::UpdateScrollRanges() {
    // Back to the top left first: the ranges below are measured from there.
    horizontalScrollBar()->setValue(0);
    verticalScrollBar()->setValue(0);
    const QSize client = viewport()->size();
    // Truncating division, one step more than the overhang, as the page has always done.
    hRange_ = (template_.width() - client.width()) / kStep + 1;
    vRange_ = (template_.height() - client.height()) / kStep + 1;
    const bool maximised = window()->isMaximized();
    grip_->setVisible(hRange_ <= 0 && vRange_ <= 0 && !maximised);
    horizontalScrollBar()->setRange(0, std::max(hRange_, 0));
    verticalScrollBar()->setRange(0, std::max(vRange_, 0));
    verticalScrollBar()->setPageStep(vRange_ < 1 ? 1 : vRange_);
    if (!maximised) {
        grip_->move(width() - grip_->width(), height() - grip_->height());
        grip_->raise();
    }
    PlaceContent();
}

void CScrollDialog::scrollContentsBy(int /*dx*/, int /*dy*/) {
    PlaceContent();
}

void CScrollDialog::PlaceContent() {
    content_->move(-HorizontalPosition() * kStep, -VerticalPosition() * kStep);
}

}  // namespace orvix::gui
