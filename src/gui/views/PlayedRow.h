#pragma once
// Makes the row the player moved to the list's only selected row and scrolls it into view, so
// that the keyboard and the eye follow Next and Previous. UI thread.

namespace orvix::gui {

class CSortListCtrl;

void ShowPlayedRow(CSortListCtrl& list, int row);

}  // namespace orvix::gui
