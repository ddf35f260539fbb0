#pragma once
// The one place that plugs the features into the program: the device and statistics pages, the
// commands of the backup, repair, import, export and mail windows, and the hooks through which the
// card's and the recorder's features hear of the loader. Each feature sees the frame only through
// the context (views/ViewContext.h). Once, as the frame is built, after its menus and its view.
// UI thread.
namespace orvix::gui {

class AppContext;
class COrvixView;

void WireFeatures(COrvixView& view, AppContext& context);

}  // namespace orvix::gui
