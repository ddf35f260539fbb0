#pragma once
// Parsing of "--flag" and "--option VALUE" arguments around positional ones.
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace orvix::cli {

struct ParsedArgs {
    std::vector<std::string> positional;
    std::map<std::string, std::string> options;  // "--drive" -> "G"
    std::set<std::string> flags;                 // "--json"

    bool Has(const std::string& flag) const { return flags.count(flag) != 0; }
    std::optional<std::string> Option(const std::string& name) const;
};

// `valueOptions` take a value, `flagOptions` do not. Returns nullopt and sets `error` on an
// unknown option or a missing value.
std::optional<ParsedArgs> ParseArgs(const std::vector<std::string>& args,
                                    const std::set<std::string>& valueOptions,
                                    const std::set<std::string>& flagOptions, std::string& error);

// Prints "orvix-cli: <message>" on stderr and returns 1.
int Fail(const std::string& message);

}  // namespace orvix::cli
