// The main of the benchmarks that run the desktop program's windows in their own process:
// offscreen unless a platform is named, set up as the program sets itself up.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdlib>

#include "gui/app/ProcessSetup.h"

int main(int argc, char** argv) {
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    orvix::gui::PrepareProcessBeforeApplication();
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
