#pragma once

#include <QStyledItemDelegate>

namespace orvix::gui {

// Numbers such as "*21#", dates and paths read left to right in a right-to-left list too; the
// cell keeps the list's alignment, so the text still starts at the list's right edge.
void KeepCellLeftToRight(QStyleOptionViewItem* option);

// For lists with stock items: the columns it is set on draw their texts left to right.
class LeftToRightCellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};

}  // namespace orvix::gui
