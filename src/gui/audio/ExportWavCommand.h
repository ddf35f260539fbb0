#pragma once
// The "Export to WAV" command of the record view: opens the export window on the view's window
// and, once it shows, fills it with the recordings of the selected rows of the current list.
// UI thread only.
namespace orvix::gui {

class COrvixView;

// Registers ID_EXPORT_WAV with `view`; what it needs lives as long as the view.
void RegisterExportWavCommand(COrvixView& view);

}  // namespace orvix::gui
