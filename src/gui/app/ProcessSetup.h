#pragma once
// What the process must settle before the application object exists: the embedded browser runs
// without its sandbox as root and without a GPU. Main thread, once.
namespace orvix::gui {

void PrepareProcessBeforeApplication();

}  // namespace orvix::gui
