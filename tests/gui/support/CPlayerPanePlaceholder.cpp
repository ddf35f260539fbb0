/*
 * Shows the first selected row of a handed list in a title and a detail label, and keeps that list
 * and the row's record for a test to read. PlayList, RecordAboutToBeFreed and Clear each set
 * lastRecord_ to null whenever they empty the labels, so the labels never outlive the record they
 * show.
 */
#include "gui/support/CPlayerPanePlaceholder.h"

#include <QLabel>
#include <QVBoxLayout>

#include "gui/views/CSortListCtrl.h"
#include "gui/views/RecordRowFormat.h"

namespace orvix::gui {

CPlayerPanePlaceholder::CPlayerPanePlaceholder(QWidget* parent)
    : QFrame(parent), title_(new QLabel(this)), detail_(new QLabel(this)) {
    setObjectName(QStringLiteral("playerPane"));
    setFrameShape(QFrame::StyledPanel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    title_->setObjectName(QStringLiteral("playerTitle"));
    detail_->setObjectName(QStringLiteral("playerDetail"));
    detail_->setTextFormat(Qt::PlainText);
    detail_->setWordWrap(true);
    layout->addWidget(title_);
    layout->addWidget(detail_);
    layout->addStretch(1);
}

void CPlayerPanePlaceholder::PlayList(CSortListCtrl* list) {
    lastList_ = list;
    lastRecord_ = nullptr;
    // Passing -1 starts the search before row 0, which gives the first selected row; a null list
    // and an empty selection both end as -1 and empty the labels.
    const int row = list != nullptr ? list->GetNextSelectedItem(-1) : -1;
    if (row < 0) {
        title_->clear();
        detail_->clear();
        return;
    }
    lastRecord_ = list->RecordAt(row);
    title_->setText(list->GetItemText(row, kColStart) + QStringLiteral("   ") +
                    list->GetItemText(row, kColNumber));
    detail_->setText(list->GetItemText(row, kColPath));
}

void CPlayerPanePlaceholder::RecordAboutToBeFreed(const CallRecord* record) {
    if (record == lastRecord_) {
        lastRecord_ = nullptr;
        title_->clear();
        detail_->clear();
    }
}

void CPlayerPanePlaceholder::Clear() {
    ++clears_;
    lastList_ = nullptr;
    lastRecord_ = nullptr;
    title_->clear();
    detail_->clear();
}

}  // namespace orvix::gui
