/*
 * Splits a command line into positional arguments, value options and flags, checking each "--"
 * argument against the sets its caller allows. Option looks a value up after parsing, and Fail
 * prints an error in the tool's form.
 */
#include "cli/CliArgs.h"

#include <iostream>

namespace orvix::cli {

std::optional<std::string> ParsedArgs::Option(const std::string& name) const {
    auto it = options.find(name);
    if (it == options.end()) {
        return std::nullopt;
    }
    return it->second;
}

std::optional<ParsedArgs> ParseArgs(const std::vector<std::string>& args,
                                    const std::set<std::string>& valueOptions,
                                    const std::set<std::string>& flagOptions, std::string& error) {
    ParsedArgs parsed;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Only arguments longer than two characters that start with "--" are options; "--" itself,
        // "-x" and plain words are positional.
        if (arg.size() > 2 && arg.compare(0, 2, "--") == 0) {
            if (valueOptions.count(arg)) {
                if (i + 1 >= args.size()) {
                    error = "option " + arg + " needs a value";
                    return std::nullopt;
                }
                // The next argument is consumed as the value even if it starts with "--". A
                // repeated option keeps its last value, so "--drive G --drive H" gives H.
                parsed.options[arg] = args[++i];
            } else if (flagOptions.count(arg)) {
                // A repeated flag is stored once.
                parsed.flags.insert(arg);
            } else {
                error = "unknown option " + arg;
                return std::nullopt;
            }
        } else {
            parsed.positional.push_back(arg);
        }
    }
    return parsed;
}

int Fail(const std::string& message) {
    std::cerr << "orvix-cli: " << message << '\n';
    // Returns 1 so a caller can write `return Fail(...)` and exit with the bad-input status.
    return 1;
}

}  // namespace orvix::cli
