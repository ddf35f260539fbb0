/*
 * Makes a row current and selected, then scrolls to it; rows outside the list are ignored.
 */
#include "gui/views/PlayedRow.h"

#include <QItemSelectionModel>

#include "gui/views/CSortListCtrl.h"

namespace orvix::gui {

void ShowPlayedRow(CSortListCtrl& list, int row) {
    if (row < 0 || row >= list.GetItemCount()) {
        return;
    }
    const QModelIndex index = list.model()->index(row, 0);
    // Replaces any selection with the whole row.
    list.selectionModel()->setCurrentIndex(
        index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    list.scrollTo(index);
}

}  // namespace orvix::gui
