/*
 * Makes right-to-left item cells draw their text left to right, while keeping the text pinned to
 * the right edge.
 */
#include "gui/base/LeftToRightCells.h"

namespace orvix::gui {

void KeepCellLeftToRight(QStyleOptionViewItem* option) {
    if (option->direction != Qt::RightToLeft) {
        return;
    }
    option->direction = Qt::LeftToRight;
    // Only the horizontal part becomes right; the vertical alignment bits are kept.
    option->displayAlignment = Qt::AlignRight | (option->displayAlignment & Qt::AlignVertical_Mask);
}

void LeftToRightCellDelegate::initStyleOption(QStyleOptionViewItem* option,
                                              const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    KeepCellLeftToRight(option);
}

}  // namespace orvix::gui
