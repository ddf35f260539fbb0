#pragma once
// Runs the built orvix-cli as a child process and measures it: its peak resident memory and how
// long it took. A plain fork starts the child at this process's present size, the same for every
// run, so peaks of different runs compare.
#include <string>
#include <vector>

namespace orvix::test {

struct CliUsage {
    bool ok = false;  // exited with 0
    long peakKilobytes = 0;
    double seconds = 0;
};

// Output and errors go to /dev/null.
CliUsage MeasureCli(const std::vector<std::string>& args);

}  // namespace orvix::test
