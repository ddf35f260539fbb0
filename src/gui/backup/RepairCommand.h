#pragma once
// The frame's "repair card" command (Tools menu): the card repair window on the view's window.
// UI thread; the context's host is set.
namespace orvix::gui {

class COrvixView;
class ViewContext;

void RegisterRepairCommand(COrvixView& view, ViewContext& context);

}  // namespace orvix::gui
