// query: the search of the query dialog over a card's or a backup folder's records, printed as
// list prints them.
#include <iostream>
#include <limits>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "cli/CliCommands.h"
#include "cli/CommonArgs.h"
#include "cli/InlineLoad.h"
#include "cli/RecordJson.h"
#include "core/platform/TextCodec.h"
#include "core/store/AutomationDate.h"
#include "core/store/RecordQuery.h"
#include "core/store/RecordStore.h"

namespace orvix::cli {

namespace {

// Exit status when some backup month files could not be read but the rest were searched.
constexpr int kIncomplete = 3;

// The string options are kept as given. CheckConditions turns them into conditions, which RunQuery
// reads.
struct QueryArgs {
    RecordSourceArgs source;
    std::optional<std::string> from;
    std::optional<std::string> to;
    std::optional<std::string> number;
    std::optional<std::string> types;
    bool json = false;
    QueryConditions conditions;  // after the check
};

// YYYY-MM-DD[THH:MM[:SS]] as an automation date. Missing parts are the earliest second of the day
// or minute for --from and the last one for --to, so that `--to 2011-08-10` takes in that day.
double TimeArgument(const std::string& option, const std::string& given, bool rangeEnd) {
    // Year, month and day are always captured. The time part is optional, and seconds can appear
    // only after hours and minutes.
    static const std::regex kForm(R"((\d{4})-(\d{2})-(\d{2})(?:T(\d{2}):(\d{2})(?::(\d{2}))?)?)");
    std::smatch m;
    const auto bad = [&] {
        return BadArguments(
            option + " takes YYYY-MM-DD[THH:MM[:SS]], a real date and time, not \"" + given + "\"");
    };
    // regex_match needs the whole string to match, so trailing text such as a time zone is
    // refused.
    if (!std::regex_match(given, m, kForm)) {
        throw bad();
    }
    const auto part = [&m](int i, int missing) {
        return m[i].matched ? std::stoi(m[i].str()) : missing;
    };
    // The default of 0 is never used for the date parts, because the pattern requires them.
    const int year = part(1, 0);
    const int month = part(2, 0);
    const int day = part(3, 0);
    // For example, --to 2011-08-10T09:30 becomes 09:30:59, and --from 2011-08-10T09:30 becomes
    // 09:30:00.
    const int hour = part(4, rangeEnd ? 23 : 0);
    const int minute = part(5, rangeEnd ? 59 : 0);
    const int second = part(6, rangeEnd ? 59 : 0);
    // Catches values the pattern lets through, such as 2011-02-30 or T24:00; IsCalendarDate judges
    // the month and day.
    if (!IsCalendarDate(year, month, day) || hour > 23 || minute > 59 || second > 59) {
        throw bad();
    }
    return AutomationDate(year, month, day, hour, minute, second);
}

void SetTypes(QueryConditions& c, const std::string& given) {
    const auto bad = [&given] {
        return BadArguments(
            "--types takes names from incoming,outgoing,missed,notes,messages separated by commas, "
            "not \"" +
            given + "\"");
    };
    // Giving any type switches type filtering on, and the names not listed stay off.
    c.typeOn = true;
    size_t at = 0;
    // The loop runs once past the last comma, so an empty piece is refused: an empty value, a
    // trailing comma or two commas in a row. Repeated names are harmless.
    while (at <= given.size()) {
        // find returns npos after the last comma, and min clamps it to the end so the last name is
        // taken.
        const size_t comma = std::min(given.find(',', at), given.size());
        const std::string name = given.substr(at, comma - at);
        if (name == "incoming") {
            c.incoming = true;
        } else if (name == "outgoing") {
            c.outgoing = true;
        } else if (name == "missed") {
            c.missed = true;
        } else if (name == "notes") {
            c.notes = true;
        } else if (name == "messages") {
            c.messages = true;
        } else {
            throw bad();
        }
        at = comma + 1;
    }
}

void CheckConditions(QueryArgs& args) {
    QueryConditions& c = args.conditions;
    // A missing side becomes the lowest or highest double, leaving that end of the range open.
    if (args.from || args.to) {
        c.timeOn = true;
        c.start = args.from ? TimeArgument("--from", *args.from, false)
                            : std::numeric_limits<double>::lowest();
        c.end = args.to ? TimeArgument("--to", *args.to, true) : std::numeric_limits<double>::max();
        // This can only be true when both sides are given, so both optionals are set when the
        // message reads them.
        if (c.start > c.end) {
            throw BadArguments("--from " + *args.from + " is later than --to " + *args.to);
        }
    }
    if (args.number) {
        c.numberOn = true;
        // Stored as UTF-16. Per the option's help, it is matched as a part of the telephone
        // number.
        c.number = Utf8ToUtf16(*args.number);
    }
    if (args.types) {
        SetTypes(c, *args.types);
    }
    c.Normalize();
}

int RunQuery(const QueryArgs& args) {
    RecordStore store;
    std::vector<UnreadableLog> unreadable;
    auto resolve = LoadRecordSource(store, args.source, &unreadable);
    if (!resolve) {
        return 1;
    }
    const std::vector<const CallRecord*> matches =
        MatchingRecords(store.CurrentRecordList(), args.conditions);
    // Matches print before the unreadable files are named, so stdout holds everything found in
    // what could be read.
    PrintRecords(std::cout, matches, args.source.type.value, args.json, *resolve);
    for (const UnreadableLog& file : unreadable) {
        std::cerr << "orvix-cli: " << file.path << ": " << file.why
                  << "; its records were not searched\n";
    }
    return unreadable.empty() ? 0 : kIncomplete;
}

}  // namespace

void AddQuery(CommandLine& cli) {
    auto [command, args] =
        cli.Add("query", "Print the records that meet every condition given", RunQuery);
    AddRecordSource(command, args.source);
    CLI::App& options = *command.options;
    options.add_option("--from", args.from, "Earliest start, included (time of day: 00:00:00)")
        ->type_name("T");
    options.add_option("--to", args.to, "Latest start, included (time of day: 23:59:59)")
        ->type_name("T");
    options.add_option("--number", args.number, "A part of the telephone number")
        ->type_name("DIGITS");
    options
        .add_option("--types", args.types,
                    "Call types, separated by commas: incoming, outgoing, missed, notes, messages")
        ->type_name("LIST");
    AddJson(command, args.json);
    options.footer(
        "T is YYYY-MM-DD[THH:MM[:SS]]; a time left out is the first second (--from) or the last\n"
        "second (--to) of the day or minute, so --from 2011-08-10 --to 2011-08-10 is that day.\n"
        "LIST names call types without spaces, e.g. incoming,missed (notes are types 5 to 7).\n"
        "Without a condition every record is printed. Records print as list prints them.\n"
        "Exit status: 0 done, 1 the card's call log cannot be read, 2 a bad command line,\n"
        "3 a backup month file could not be read (named on stderr; the rest was searched).");
    // Fills args.conditions from the parsed option values; RunQuery only reads them.
    command.checks.push_back([&target = args] { CheckConditions(target); });
}

}  // namespace orvix::cli
