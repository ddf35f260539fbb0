#pragma once
// The start-up stopwatch: with ORVIX_EXIT_AFTER_FIRST_FRAME=1 in the environment the program
// writes "first-frame" to its standard output once the main window has painted, then leaves its
// event loop and ends as usual (exit status 0). Without the variable nothing is installed.
// UI thread.
class QWidget;

namespace orvix::gui {

void ExitAfterFirstFrameIfAsked(QWidget& window);

}  // namespace orvix::gui
