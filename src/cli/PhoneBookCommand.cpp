// phonebook: the phone book page's list, new, edit and delete on the PhoneBook.dat of a card
// folder, with the page's rules (ASCII names, digits only, at most 50 contacts).
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "cli/CliCommands.h"
#include "cli/CommonArgs.h"
#include "cli/Json.h"
#include "core/device/PhoneBook.h"
#include "core/platform/TextCodec.h"

namespace orvix::cli {

namespace {

// action defaults to list. index, name and type stay unset unless given, which is how Build tells
// what an edit keeps.
struct PhoneBookArgs {
    std::string card;
    std::string action = "list";
    std::optional<int64_t> index;
    std::optional<std::string> name;
    std::vector<std::string> numbers;
    std::optional<int> type;
    bool json = false;
};

// Runs as a command check before RunPhoneBook and fails by throwing BadArguments. Edit and delete
// need --index; list and add accept it without using it.
void CheckArgs(const PhoneBookArgs& args) {
    CheckFolder(args.card);
    const bool needsIndex = args.action == "edit" || args.action == "delete";
    if (needsIndex && !args.index) {
        throw BadArguments(args.action + " needs --index");
    }
    if (args.name) {
        // The check counts bytes: a name of kContactNameSize bytes or more is refused before any
        // file is touched.
        if (args.name->size() >= kContactNameSize) {
            throw BadArguments("--name takes at most 34 characters");
        }
        // Bytes 0x80 and above are refused, so a UTF-8 name with any non-ASCII letter fails even
        // when it is short.
        for (unsigned char c : *args.name) {
            if (c >= 0x80) {
                throw BadArguments("--name takes ASCII characters only");
            }
        }
    }
    if (args.numbers.size() > 3) {
        throw BadArguments("--number is given at most three times");
    }
    // Each number must be shorter than kContactNumberSize and hold digits only. For example,
    // 0123456789 passes, while +49 123 fails on the plus sign and the space.
    for (const std::string& number : args.numbers) {
        if (number.size() >= kContactNumberSize ||
            number.find_first_not_of("0123456789") != std::string::npos) {
            throw BadArguments("--number takes up to 29 digits, not \"" + number + "\"");
        }
    }
}

// Field texts are decoded with DecodeAnsi before they are written. Every number slot of the record
// is written, so the array has one entry per slot, including unused ones.
void WriteContactJson(JsonWriter& json, const Contact& contact) {
    const PhoneBookRecord& r = contact.record;
    json.BeginObject()
        .Field("index", contact.index)
        .Field("name", DecodeAnsi(ContactFieldText(r.name, sizeof r.name)))
        .Key("numbers")
        .BeginArray();
    for (const auto& number : r.numbers) {
        json.String(DecodeAnsi(ContactFieldText(number, kContactNumberSize)));
    }
    json.EndArray().Field("type", static_cast<int>(r.type)).EndObject();
}

// Prints the contacts in the order the listing holds them. Without --json each line is
// tab-separated: index, type, name, then every number slot.
int List(const PhoneBookArgs& args, const PhoneBookListing& listing) {
    if (args.json) {
        JsonWriter json(std::cout);
        json.BeginArray();
        for (const Contact& contact : listing.contacts) {
            WriteContactJson(json, contact);
        }
        json.EndArray();
        return 0;
    }
    for (const Contact& contact : listing.contacts) {
        const PhoneBookRecord& r = contact.record;
        std::cout << contact.index << '\t' << static_cast<int>(r.type) << '\t'
                  << DecodeAnsi(ContactFieldText(r.name, sizeof r.name));
        for (const auto& number : r.numbers) {
            std::cout << '\t' << DecodeAnsi(ContactFieldText(number, kContactNumberSize));
        }
        std::cout << '\n';
    }
    return 0;
}

// The record the command writes: what was given, the rest from `start`.
PhoneBookRecord Build(const PhoneBookArgs& args, const PhoneBookRecord& start) {
    // Given numbers fill the slots from the first one, and later slots keep start's text. For
    // example, edit with one --number 555 replaces slot 0 and keeps slots 1 and 2.
    std::string numbers[3];
    for (int i = 0; i < 3; ++i) {
        numbers[i] = i < static_cast<int>(args.numbers.size())
                         ? args.numbers[static_cast<size_t>(i)]
                         : ContactFieldText(start.numbers[i], kContactNumberSize);
    }
    // For add, start is a value-initialized record, so only the given fields carry content from
    // the command line.
    const std::string name =
        args.name ? *args.name : ContactFieldText(start.name, sizeof start.name);
    // type likewise falls back to start's type when --type is absent.
    return MakeContactRecord(name, numbers, args.type ? *args.type : start.type);
}

// Why a write was refused, beyond its status name.
const char* Reason(PhoneBookStatus status) {
    // Each text is appended directly after the status name, hence the leading space; other
    // statuses add nothing.
    switch (status) {
        case PhoneBookStatus::kFull:
            return " (50 contacts)";
        case PhoneBookStatus::kNotInUse:
            return " (the contact was deleted meanwhile)";
        case PhoneBookStatus::kBusy:
            return " (another run is writing the card)";
        default:
            return "";
    }
}

// Refusals go to stderr. With --json, an object with ok, index and, when refused, error is written
// to stdout either way. Plain text reports only success. Returns 0 or kExitNotDone.
int ReportPhoneBookResult(const PhoneBookArgs& args, PhoneBookStatus status, int64_t index) {
    const bool done = status == PhoneBookStatus::kDone;
    if (!done) {
        std::cerr << "orvix-cli: " << args.action << " contact: " << PhoneBookStatusName(status)
                  << Reason(status) << "; nothing was changed\n";
    }
    if (args.json) {
        JsonWriter json(std::cout);
        json.BeginObject().Field("ok", done).Field("index", index);
        if (!done) {
            json.Field("error", PhoneBookStatusName(status));
        }
        json.EndObject();
    } else if (done) {
        std::cout << args.action << " contact " << index << ": done\n";
    }
    return done ? 0 : kExitNotDone;
}

int RunPhoneBook(const PhoneBookArgs& args) {
    // The listing is read once up front. list prints it as is, while add, edit and delete use it
    // only to check the count or find the index before the write functions act on the file.
    const std::filesystem::path root(args.card);
    const PhoneBookListing listing = ReadPhoneBook(root);
    if (listing.status != PhoneBookStatus::kDone) {
        std::error_code ec;
        // symlink_status does not follow a link, so a PhoneBook.dat that is a link counts as
        // present and the listing's status name is reported for it. The error_code overload keeps
        // this probe from throwing.
        const bool missing =
            std::filesystem::symlink_status(root / kPhoneBookFileName, ec).type() ==
            std::filesystem::file_type::not_found;
        // PhoneBook.dat is what marks a card with a phone book: it is never started here.
        return Fail((root / kPhoneBookFileName).string() + ": " +
                    (missing ? std::string("missing; a card without it has no phone book")
                             : PhoneBookStatusName(listing.status)));
    }
    if (args.action == "list") {
        return List(args, listing);
    }
    if (args.action == "add") {
        // Counted again under the card's lock, where it counts.
        if (listing.contacts.size() >= kPhoneBookMaxContacts) {
            // Refused before any write, so the reported index is -1.
            return ReportPhoneBookResult(args, PhoneBookStatus::kFull, -1);
        }
        const PhoneBookAppend appended = AppendContact(root, Build(args, {}));
        return ReportPhoneBookResult(args, appended.status, appended.index);
    }
    // The loop has no break, so if several contacts shared an index, the last one would be taken.
    const Contact* found = nullptr;
    for (const Contact& contact : listing.contacts) {
        if (contact.index == *args.index) {
            found = &contact;
        }
    }
    if (found == nullptr) {
        std::cerr << "orvix-cli: no contact with index " << *args.index << '\n';
        return kExitBadArguments;
    }
    if (args.action == "edit") {
        // Built from the contact as it is under the lock, so a concurrent edit is kept.
        const PhoneBookStatus status = EditContact(
            root, found->index, [&args](const PhoneBookRecord& now) { return Build(args, now); });
        return ReportPhoneBookResult(args, status, found->index);
    }
    // Any action left here is delete, since ACTION is limited to four names.
    return ReportPhoneBookResult(args, DeleteContact(root, found->index), found->index);
}

}  // namespace

void AddPhoneBook(CommandLine& cli) {
    auto [command, args] = cli.Add(
        "phonebook", "List, add, edit or delete the contacts of a card's phone book", RunPhoneBook);
    AddPositional(command, "CARD_ROOT", args.card, "The card's root folder, holding PhoneBook.dat")
        ->required();
    // IsMember restricts ACTION to these four names, which RunPhoneBook relies on when it falls
    // through to delete.
    AddPositional(command, "ACTION", args.action, "list (default), add, edit or delete")
        ->check(CLI::IsMember({"list", "add", "edit", "delete"}));
    command.options->add_option("--index", args.index, "The contact's index (edit, delete)")
        ->type_name("N");
    command.options->add_option("--name", args.name, "The name: ASCII, at most 34 characters");
    // expected(1) takes one value per --number, and TakeAll keeps every occurrence; CheckArgs then
    // limits them to three.
    command.options
        ->add_option("--number", args.numbers, "A number of up to 29 digits; up to three times")
        ->expected(1)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    command.options->add_option("--type", args.type, "0 normal, 1 important, 2 blocked")
        ->check(CLI::Range(0, 2))
        ->type_name("N");
    AddJson(command, args.json);
    // Enforces the rules the option declarations cannot express, such as --index for edit and
    // delete, and the byte and digit limits.
    command.checks.push_back([&args = args] { CheckArgs(args); });
    command.options->footer(
        "edit keeps what is not given. Exit status: 0 done, 1 PhoneBook.dat cannot be read "
        "(missing,\n"
        "a link, not a regular file, or not whole 155-byte records), 2 a bad command line or no\n"
        "contact with that index, 3 not done: the phone book is full, another run is writing the\n"
        "card, the contact was deleted meanwhile, the file cannot be written, or memory ran out.\n"
        "PhoneBook.dat is never created: a card without it is a type 0 card, with no phone book.");
}

}  // namespace orvix::cli
