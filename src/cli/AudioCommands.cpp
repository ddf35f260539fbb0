#include "cli/CliArgs.h"
#include "cli/CliCommands.h"

namespace orvix::cli {

int RunInfo(const Args&) {
    return Fail("not available yet");
}

int RunDecode(const Args&) {
    return Fail("not available yet");
}

int RunExportWav(const Args&) {
    return Fail("not available yet");
}

}  // namespace orvix::cli
