#pragma once
// The image lists of the toolbars, the list panes and the category tree, built from our own SVG
// pictures (with the style's standard icons as fallback). Indices are fixed:
//   cells   = record pictures (0..11) followed by command pictures (12..24)
//   tree    = record pictures (0..11), the recorder (12), command pictures (13..25)
//   toolbar = command pictures (0..12), import (13), clear (14)
// UI thread.
#include <QIcon>
#include <vector>

namespace orvix::gui {

const std::vector<QIcon>& CellImages();
const std::vector<QIcon>& TreeImages();
const std::vector<QIcon>& ToolbarImages();

}  // namespace orvix::gui
