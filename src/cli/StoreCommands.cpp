#include "cli/CliArgs.h"
#include "cli/CliCommands.h"

namespace orvix::cli {

int RunList(const Args&) {
    return Fail("not available yet");
}

int RunBackups(const Args&) {
    return Fail("not available yet");
}

}  // namespace orvix::cli
