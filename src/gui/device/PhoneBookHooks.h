#pragma once
// Makes the phone book page the view's device page of type 1 and lets card detection, reloads and
// card removal reach it through the context's hooks (hooks set before are still called).
// UI thread; once, when the frame is built.
namespace orvix::gui {

class COrvixView;
class CPhoneBookPage;
class ViewContext;

CPhoneBookPage* RegisterPhoneBookPage(COrvixView& view, ViewContext& context);

}  // namespace orvix::gui
