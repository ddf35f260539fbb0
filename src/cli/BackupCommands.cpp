#include "cli/CliArgs.h"
#include "cli/CliCommands.h"

namespace orvix::cli {

int RunBackup(const Args&) {
    return Fail("not available yet");
}

int RunImport(const Args&) {
    return Fail("not available yet");
}

int RunRepair(const Args&) {
    return Fail("not available yet");
}

}  // namespace orvix::cli
