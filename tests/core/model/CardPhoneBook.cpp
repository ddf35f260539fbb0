/*
 * Models the card's phone book for the property test. Each step runs the command-line tool's
 * phonebook command on the card folder and changes entries_, the expected table of record slots,
 * only as the tool's exit status says. ReadBack lays the listed contacts into slots counted from
 * the file's length, so Check compares slot by slot, including slots freed by deletes. Race starts
 * two tool runs as separate processes released together, then accepts the result that matches
 * their exit statuses. On a card without a phone book the file must never appear.
 */
#include "CardPhoneBook.h"

#include <fcntl.h>
#include <rapidcheck.h>
#include <sys/wait.h>
#include <unistd.h>

#include <iostream>
#include <sstream>
#include <utility>

#include "cli/CliCommands.h"
#include "cli/CommandLine.h"
#include "core/device/PhoneBook.h"

namespace orvix::model {

namespace fs = std::filesystem;

namespace {

// symlink_status counts a dangling link as present; on an error the returned status makes exists()
// report false.
bool PathExists(const fs::path& path) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

// The tool's own lines would only crowd the test's output.
class QuietStreams {
public:
    // Both streams write into one private buffer until the destructor puts the saved buffers back;
    // copying is deleted so they are restored once.
    QuietStreams() : out_(std::cout.rdbuf(sink_.rdbuf())), err_(std::cerr.rdbuf(sink_.rdbuf())) {}
    ~QuietStreams() {
        std::cout.rdbuf(out_);
        std::cerr.rdbuf(err_);
    }
    QuietStreams(const QuietStreams&) = delete;
    QuietStreams& operator=(const QuietStreams&) = delete;

private:
    std::stringstream sink_;
    std::streambuf* out_;
    std::streambuf* err_;
};

// Two writers as two processes, as two runs of the tool would be: both are started and wait on
// one pipe, then go at the same moment. Returns their exit statuses.
template <class Run>
std::pair<int, int> AtOnce(const Run& run, const std::vector<std::string>& first,
                           const std::vector<std::string>& second) {
    // Each child blocks on reading one byte from go[0]; the parent writes two bytes, one per
    // child, so neither starts before both exist.
    int go[2];
    RC_ASSERT(::pipe(go) == 0);
    auto start = [&](const std::vector<std::string>& args) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            // The children's tool output goes to /dev/null instead of the test's output.
            const int quiet = ::open("/dev/null", O_WRONLY);
            ::dup2(quiet, STDOUT_FILENO);
            ::dup2(quiet, STDERR_FILENO);
            char token = 0;
            // A child that gets no byte exits with 100, which no caller treats as success.
            if (::read(go[0], &token, 1) != 1) {
                ::_exit(100);
            }
            ::_exit(run(args));
        }
        return pid;
    };
    const pid_t a = start(first);
    const pid_t b = start(second);
    RC_ASSERT(a > 0 && b > 0);
    RC_ASSERT(::write(go[1], "gg", 2) == 2);
    ::close(go[0]);
    ::close(go[1]);
    int statusA = 0;
    int statusB = 0;
    ::waitpid(a, &statusA, 0);
    ::waitpid(b, &statusB, 0);
    // A child ended by a signal fails the property instead of giving an exit status.
    RC_ASSERT(WIFEXITED(statusA) && WIFEXITED(statusB));
    return {WEXITSTATUS(statusA), WEXITSTATUS(statusB)};
}

}  // namespace

CardPhoneBook::CardPhoneBook(fs::path cardRoot, bool hasPhoneBook)
    : card_(std::move(cardRoot)), hasPhoneBook_(hasPhoneBook) {}

// A fresh command line holding only the phonebook commands is built on each call, with "phonebook"
// and the card path put before args; its text output is dropped and only the exit status is
// returned.
int CardPhoneBook::Run(const std::vector<std::string>& args) const {
    cli::CommandLine tool("orvix-cli test");
    cli::AddPhoneBook(tool);
    std::ostringstream out;
    std::ostringstream err;
    std::vector<std::string> all = {"phonebook", card_.string()};
    all.insert(all.end(), args.begin(), args.end());
    return tool.Run(all, out, err);
}

// Slot positions of live entries; callers pick with choice % size, so choice 7 among 3 live
// entries picks used[1].
std::vector<int> CardPhoneBook::InUse() const {
    std::vector<int> used;
    for (size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i].inUse) {
            used.push_back(static_cast<int>(i));
        }
    }
    return used;
}

// The slot count is the file size divided by the record size; every slot starts unused until a
// listed contact fills it. Only the first number of a contact is kept.
std::vector<CardPhoneBook::Entry> CardPhoneBook::ReadBack() const {
    std::vector<Entry> entries;
    const PhoneBookListing listing = ReadPhoneBook(card_);
    RC_ASSERT(listing.status == PhoneBookStatus::kDone);
    const auto records = static_cast<int64_t>(fs::file_size(card_ / kPhoneBookFileName) /
                                              static_cast<uintmax_t>(kPhoneBookRecordSize));
    entries.resize(static_cast<size_t>(records));
    for (size_t i = 0; i < entries.size(); ++i) {
        entries[i].index = static_cast<int64_t>(i);
        entries[i].inUse = false;
    }
    for (const Contact& contact : listing.contacts) {
        Entry& entry = entries[static_cast<size_t>(contact.index)];
        entry.inUse = true;
        entry.name = ContactFieldText(contact.record.name, kContactNameSize);
        entry.number = ContactFieldText(contact.record.numbers[0], kContactNumberSize);
    }
    return entries;
}

// When the card has no phone book, an add must fail and must not create the file. At
// kPhoneBookMaxContacts live contacts, status 3 is expected. Otherwise the model expects the new
// contact in a new slot at the end, not in a freed one.
void CardPhoneBook::Add(const std::string& name, const std::string& number) {
    QuietStreams quiet;
    const int status = Run({"add", "--name", name, "--number", number});
    if (!hasPhoneBook_) {
        RC_ASSERT(status != 0);
        RC_ASSERT(!PathExists(card_ / kPhoneBookFileName));
        return;
    }
    if (InUse().size() >= static_cast<size_t>(kPhoneBookMaxContacts)) {
        RC_ASSERT(status == 3);
        return;
    }
    RC_ASSERT(status == 0);
    entries_.push_back({static_cast<int64_t>(entries_.size()), name, number, true});
}

void CardPhoneBook::Edit(int choice, const std::string& name) {
    const auto used = InUse();
    if (!hasPhoneBook_ || used.empty()) {
        return;
    }
    // The index given to the tool is the contact's slot, not its position among live entries.
    Entry& entry = entries_[static_cast<size_t>(used[static_cast<size_t>(choice) % used.size()])];
    QuietStreams quiet;
    RC_ASSERT(Run({"edit", "--index", std::to_string(entry.index), "--name", name}) == 0);
    entry.name = name;
}

void CardPhoneBook::Delete(int choice) {
    const auto used = InUse();
    if (!hasPhoneBook_ || used.empty()) {
        return;
    }
    Entry& entry = entries_[static_cast<size_t>(used[static_cast<size_t>(choice) % used.size()])];
    QuietStreams quiet;
    RC_ASSERT(Run({"delete", "--index", std::to_string(entry.index)}) == 0);
    entry.inUse = false;
}

// Two adds: fillers are appended directly until one place is left, so at most one of the two
// racing adds can fit. The count may not pass the limit and must grow by the number of adds that
// reported success. The read-back table replaces the model because the order of the racing writes
// is unknown.
void CardPhoneBook::Race(PhoneBookRace race, int choice) {
    if (!hasPhoneBook_) {
        return;
    }
    const auto run = [this](const std::vector<std::string>& args) { return Run(args); };
    if (race == PhoneBookRace::kTwoAddsAtTheLimit) {
        while (InUse().size() + 1 < static_cast<size_t>(kPhoneBookMaxContacts)) {
            const std::string numbers[3] = {"555" + std::to_string(entries_.size()), "", ""};
            const auto added = AppendContact(card_, MakeContactRecord("Filler", numbers, 0));
            RC_ASSERT(added.status == PhoneBookStatus::kDone);
            entries_.push_back({added.index, "Filler", numbers[0], true});
        }
        const auto [first, second] = AtOnce(run, {"add", "--name", "First", "--number", "1"},
                                            {"add", "--name", "Second", "--number", "2"});
        const auto after = ReadBack();
        size_t inUse = 0;
        for (const Entry& entry : after) {
            inUse += entry.inUse ? 1 : 0;
        }
        const size_t done = (first == 0 ? 1 : 0) + (second == 0 ? 1 : 0);
        if (inUse > static_cast<size_t>(kPhoneBookMaxContacts)) {
            RC_FAIL("two adds at once made " + std::to_string(inUse) + " contacts");
        }
        RC_ASSERT(inUse == InUse().size() + done);
        entries_ = after;
        return;
    }
    const auto used = InUse();
    if (used.empty()) {
        return;
    }
    // A copy, because entries_ is replaced at the end.
    const Entry entry =
        entries_[static_cast<size_t>(used[static_cast<size_t>(choice) % used.size()])];
    const std::string index = std::to_string(entry.index);
    const std::vector<std::string> rename = {"edit", "--index", index, "--name", "Renamed"};
    const auto [first, second] =
        race == PhoneBookRace::kTwoEditsOfOneContact
            ? AtOnce(run, rename, {"edit", "--index", index, "--number", "999"})
            : AtOnce(run, rename, {"delete", "--index", index});
    const auto after = ReadBack();
    RC_ASSERT(after.size() == entries_.size());
    const Entry& now = after[static_cast<size_t>(entry.index)];
    // A change is there exactly when its writer said it was done.
    const std::string name = first == 0 ? "Renamed" : entry.name;
    if (race == PhoneBookRace::kTwoEditsOfOneContact) {
        const std::string number = second == 0 ? "999" : entry.number;
        RC_ASSERT(now.inUse);
        if (now.name != name || now.number != number) {
            RC_FAIL("after two edits at once (exit statuses " + std::to_string(first) + " and " +
                    std::to_string(second) + ") the contact is " + now.name + " " + now.number);
        }
    } else if (second == 0) {
        // A delete that reported success must win, whatever the edit reported.
        if (now.inUse) {
            RC_FAIL("a contact deleted while it was edited is back");
        }
    } else {
        // A failed delete leaves the contact live, with the rename applied exactly when the edit
        // succeeded.
        RC_ASSERT(now.inUse);
        RC_ASSERT(now.name == name);
    }
    entries_ = after;
}

// Without a phone book the file must still be absent; otherwise every slot must agree on use, and
// live slots on name and first number.
void CardPhoneBook::Check() const {
    if (!hasPhoneBook_) {
        RC_ASSERT(!PathExists(card_ / kPhoneBookFileName));
        return;
    }
    const auto actual = ReadBack();
    RC_ASSERT(actual.size() == entries_.size());
    for (size_t i = 0; i < actual.size(); ++i) {
        RC_ASSERT(actual[i].inUse == entries_[i].inUse);
        if (actual[i].inUse) {
            RC_ASSERT(actual[i].name == entries_[i].name);
            RC_ASSERT(actual[i].number == entries_[i].number);
        }
    }
}

}  // namespace orvix::model
