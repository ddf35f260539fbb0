// Runs the GUI tests inside one QApplication. Without a display the offscreen platform is used:
// CTest lists the tests by running this binary without the test environment.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

#include "gui/app/ProcessSetup.h"

int main(int argc, char** argv) {
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    if (std::getenv("ORVIX_AUDIO") == nullptr) {
        setenv("ORVIX_AUDIO", "null", 1);
    }
    orvix::gui::PrepareProcessBeforeApplication();
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
