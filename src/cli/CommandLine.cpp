/*
 * Builds orvix-cli's CLI11 sub-command table and runs one command line through it. Run parses the
 * arguments and answers --help and --version on `out`. It then finds the chosen Command by
 * matching its CLI11 App pointer, runs that command's checks in order, and then runs the command
 * itself. A parse error or a BadArguments ends with one line on `err` and the command's
 * bad-arguments status. UsageLine builds the usage text from a sub-command's options, and help,
 * parse errors and the command list all use it. Commands must be added through AddCommand before
 * Run, because Selected only looks in `commands_`.
 */
#include "cli/CommandLine.h"

#include <algorithm>
#include <iostream>
#include <new>

namespace orvix::cli {

namespace {

// Help shows the same usage line a bad command line is answered with.
class UsageFormatter : public CLI::Formatter {
public:
    // The root app gets a fixed line. A sub-command gets the same line ReportParseError prints for
    // it, so its help and its complaints show one usage.
    std::string make_usage(const CLI::App* app, std::string /*name*/) const override {
        if (app->get_parent() == nullptr) {
            return "Usage: orvix-cli [--help] [--version] COMMAND ...\n";
        }
        return "Usage: orvix-cli " + CommandLine::UsageLine(*app) + '\n';
    }
};

// Brackets what is not required: a flag "--json" that is not required becomes "[--json]", while a
// required "CARD_ROOT" stays bare.
std::string Optional(const std::string& text, bool required) {
    return required ? text : '[' + text + ']';
}

// CLI11 words an option without its value "--drive: 1 required X missing".
std::string Complaint(const CLI::ParseError& error) {
    // For example, "--drive: 1 required X missing" starts with "--" and ends in " missing", so the
    // text up to ':' gives "option --drive needs a value". Any other error keeps CLI11's own text.
    // The size check keeps `compare` from starting before the first character.
    std::string text = error.what();
    if (dynamic_cast<const CLI::ArgumentMismatch*>(&error) != nullptr && text.rfind("--", 0) == 0 &&
        text.size() > 8 && text.compare(text.size() - 8, 8, " missing") == 0) {
        return "option " + text.substr(0, text.find(':')) + " needs a value";
    }
    return text;
}

}  // namespace

CommandLine::CommandLine(const std::string& version)
    : app_("orvix-cli: the card, backup and recording commands of Orvix Call Manager",
           "orvix-cli") {
    app_.set_version_flag("--version", version);
    // Exactly one sub-command must be named. Naming none fails parsing, and ReportParseError then
    // lists every command.
    app_.require_subcommand(1);
    // A repeated option keeps its last value, as it always has.
    app_.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    app_.formatter(std::make_shared<UsageFormatter>());
    app_.footer(
        "\"orvix-cli COMMAND --help\" shows the options of one command. Any command exits 3 when\n"
        "memory runs out.");
}

// Each Command is held through a unique_ptr, so the returned reference stays valid when later
// additions make `commands_` grow.
Command& CommandLine::AddCommand(std::string name, std::string summary, int badArgumentsExit) {
    auto command = std::make_unique<Command>();
    command->options = app_.add_subcommand(std::move(name), std::move(summary));
    // Gives the sub-command's help an empty footer to start with; a command can set its own, as
    // export-xlsx does.
    command->options->footer("");
    // Puts the sub-commands under one "Commands" heading in the top-level help.
    command->options->group("Commands");
    command->badArgumentsExit = badArgumentsExit;
    commands_.push_back(std::move(command));
    return *commands_.back();
}

// Lists positional arguments first, then named options, and leaves out --help. For example, a
// required CARD_ROOT, --drive with type name X, and the flag --json give "list CARD_ROOT [--drive
// X] [--json]".
std::string CommandLine::UsageLine(const CLI::App& command) {
    std::string line = command.get_name();
    for (const CLI::Option* option :
         command.get_options([](const CLI::Option* o) { return !o->nonpositional(); })) {
        std::string text = option->get_name(true);
        // A positional argument that takes more than one value is marked with "...".
        if (option->get_items_expected_max() > 1) {
            text += "...";
        }
        line += ' ' + Optional(text, option->get_required());
    }
    for (const CLI::Option* option : command.get_options([&](const CLI::Option* o) {
             return o->nonpositional() && o != command.get_help_ptr();
         })) {
        std::string text = option->get_name();
        // A flag expects no items, so it is shown without a type name.
        if (option->get_items_expected_max() > 0) {  // not a flag
            text += ' ' + option->get_type_name();
        }
        line += ' ' + Optional(text, option->get_required());
    }
    return line;
}

// Only the first parsed sub-command counts. The result is null when none was parsed or when it is
// not one of `commands_`.
const Command* CommandLine::Selected() const {
    const auto selected = app_.get_subcommands();
    if (selected.empty()) {
        return nullptr;
    }
    for (const auto& command : commands_) {
        if (command->options == selected.front()) {
            return command.get();
        }
    }
    return nullptr;
}

void CommandLine::PrintCommandList(std::ostream& err) const {
    err << "usage: orvix-cli COMMAND ...\n";
    for (const auto& command : commands_) {
        err << "  orvix-cli " << UsageLine(*command->options) << '\n';
    }
}

// When no command was chosen (none named, or an unknown name), every command's usage is listed and
// the first commands' status 1 is returned. Otherwise the complaint is followed by that command's
// usage, and the command's own status is returned.
int CommandLine::ReportParseError(const CLI::ParseError& error, std::ostream& err) const {
    const Command* command = Selected();
    if (command == nullptr) {
        PrintCommandList(err);
        return kExitBadArgumentsOfFirstCommands;
    }
    err << "orvix-cli: " << Complaint(error) << "; usage: orvix-cli "
        << UsageLine(*command->options) << '\n';
    return command->badArgumentsExit;
}

int CommandLine::Run(std::vector<std::string> args, std::ostream& out, std::ostream& err) {
    // CLI11's vector overload of parse reads its arguments from the back, so the list is reversed
    // to keep the user's order.
    std::reverse(args.begin(), args.end());  // CLI11 takes the last argument first
    try {
        app_.parse(args);
    } catch (const CLI::CallForHelp&) {
        // CLI11's help() hands over to the parsed sub-command, so "export-xlsx --help" shows that
        // command's options.
        out << app_.help();
        return 0;
    } catch (const CLI::CallForVersion& version) {
        out << version.what() << '\n';
        return 0;
    } catch (const CLI::ParseError& error) {
        return ReportParseError(error, err);
    }
    const Command* command = Selected();
    if (command == nullptr) {
        PrintCommandList(err);
        return kExitBadArgumentsOfFirstCommands;
    }
    try {
        // The checks run in the order they were added, and the first BadArguments stops them. The
        // command is then not run, so it writes nothing.
        for (const auto& check : command->checks) {
            check();
        }
    } catch (const BadArguments& bad) {
        err << "orvix-cli: " << bad.what() << '\n';
        return command->badArgumentsExit;
    }
    try {
        return command->run();
    } catch (const std::bad_alloc&) {
        // What the command printed so far is cut short; the status says it was not done.
        err << "orvix-cli: out of memory" << std::endl;
        return kExitOutOfMemory;
    }
}

// Used by the commands for input that cannot be used. The status 1 is separate from
// kExitBadArguments.
int Fail(const std::string& message) {
    std::cerr << "orvix-cli: " << message << '\n';
    return 1;
}

}  // namespace orvix::cli
