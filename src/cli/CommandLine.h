#pragma once
// The sub-command table of orvix-cli, parsed by CLI11. It answers --help and --version, and treats
// every bad command line alike: one line on stderr, the command's bad-arguments status, and the
// command is not run, so nothing is written.
#include <CLI/CLI.hpp>
#include <functional>
#include <iosfwd>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace orvix::cli {

// The exit status of a bad command line: 2, which a script tells apart from unusable input (1).
inline constexpr int kExitBadArguments = 2;
// The first commands (list to export-wav) exit 1 for a bad command line, as their scripts expect.
inline constexpr int kExitBadArgumentsOfFirstCommands = 1;

// Any command that runs out of memory stops with one line, "orvix-cli: out of memory", and exit
// status 3, the newer commands' "not done".
inline constexpr int kExitOutOfMemory = 3;
// A newer command that found what it was asked for but could not do it (refused, or a file could
// not be written).
inline constexpr int kExitNotDone = 3;

// A value given on the command line that cannot be used (a missing folder, --type 5). Thrown by a
// check; it never leaves CommandLine::Run.
class BadArguments : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct Command {
    CLI::App* options = nullptr;  // the CLI11 sub-command: its options and positional arguments
    // Run after parsing, in the order added, before `run`; each throws BadArguments.
    std::vector<std::function<void()>> checks;
    std::function<int()> run;
    int badArgumentsExit = kExitBadArguments;
    std::shared_ptr<void> args;  // what `options` and `checks` write to
};

class CommandLine {
public:
    // `version` is what --version prints.
    explicit CommandLine(const std::string& version);

    // Adds a sub-command run as `run(args)` once its command line has passed parsing and the
    // checks. Returns the command, to add options and checks to, and its arguments.
    template <class Args>
    std::pair<Command&, Args&> Add(std::string name, std::string summary, int (*run)(const Args&),
                                   int badArgumentsExit = kExitBadArguments) {
        auto args = std::make_shared<Args>();
        Command& command = AddCommand(std::move(name), std::move(summary), badArgumentsExit);
        command.run = [run, &values = *args] { return run(values); };
        command.args = args;
        return {command, *args};
    }

    // Parses `args` (without the program's name) and runs the command they name. Help and the
    // version go to `out`, every complaint to `err`. A std::bad_alloc from the command ends it
    // with kExitOutOfMemory.
    int Run(std::vector<std::string> args, std::ostream& out, std::ostream& err);

    // "list CARD_ROOT [--drive X] [--json]", from the command's options.
    static std::string UsageLine(const CLI::App& command);

private:
    Command& AddCommand(std::string name, std::string summary, int badArgumentsExit);
    const Command* Selected() const;
    int ReportParseError(const CLI::ParseError& error, std::ostream& err) const;
    void PrintCommandList(std::ostream& err) const;

    CLI::App app_;
    std::vector<std::unique_ptr<Command>> commands_;
};

// Prints "orvix-cli: <message>" on stderr and returns 1: input that cannot be used.
int Fail(const std::string& message);

}  // namespace orvix::cli
