// Random sequences of what happens to a user's archive: the recorder logs calls, the user reads
// the card, backs up (copy or move, all or a selection, sometimes pulling the card midway), marks
// and deletes on the card and in the backups, repairs a damaged call log and edits the phone book.
// After every step the card and the store are compared with what the user expects: every call
// the recorder logged and the user did not delete is stored exactly once, with its recording's
// bytes; a mark or a delete changed exactly the record it named; what each step reported is what
// happened. A failing sequence is shrunk to the shortest one that still fails.
//
// CTest runs a fixed seed and a bounded number of sequences. By hand, ORVIX_MODEL_SEQUENCES=N
// runs N sequences from a new seed each time (RC_PARAMS, RapidCheck's own variable, wins over it:
// RC_PARAMS="seed=... max_success=..." replays a reported failure).
#include <gtest/gtest.h>
#include <rapidcheck.h>
#include <rapidcheck/gtest.h>
#include <rapidcheck/state.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "CardPhoneBook.h"
#include "UserArchive.h"
#include "support/store/RecordingStub.h"

namespace orvix::model {
namespace {

// Read by RapidCheck when the first property runs, after this.
const bool kParametersSet = [] {
    std::string parameters = "seed=2026121401 max_success=150 max_size=40";
    if (const char* sequences = std::getenv("ORVIX_MODEL_SEQUENCES")) {
        parameters = "max_success=" + std::string(sequences) + " max_size=60";
    }
    ::setenv("RC_PARAMS", parameters.c_str(), 0);
    return true;
}();

struct Archive {
    explicit Archive(int devType) : files(devType), phoneBook(files.CardRoot(), devType == 1) {}
    UserArchive files;
    CardPhoneBook phoneBook;
};

struct Plan {
    int devType = 0;
};

using Step = rc::state::Command<Plan, Archive>;

const char* TypeName(int callType) {
    switch (callType) {
        case 2:
            return "incoming";
        case 3:
            return "missed";
        case 4:
            return "outgoing";
        default:
            return "message";
    }
}

// Digits from one pool, so that calls of one length share a number.
std::string NumberOfLength(int length) {
    static const std::string pool = "13800138000555012345678901234567";
    return pool.substr(0, static_cast<size_t>(length));
}

struct RecorderLogsCall : Step {
    Call call;
    explicit RecorderLogsCall(const Plan& plan) {
        call.callType = *rc::gen::element(2, 3, 4, 8);
        call.recorded = call.callType != 3 && *rc::gen::inRange(0, 4) != 0;
        call.start.month = *rc::gen::element(8, 9);
        call.start.day = *rc::gen::element(10, 11);
        call.start.minute = *rc::gen::element(30, 31);
        call.start.second = *rc::gen::inRange(1, 60);
        // Recorded numbers up to what a recording's name and the path field hold; others up to
        // the number field.
        const int longest =
            call.recorded ? (plan.devType == 1 ? 24 : 17) : (plan.devType == 1 ? 32 : 30);
        const int shortest = call.recorded ? 1 : 0;
        call.number = NumberOfLength(*rc::gen::element(shortest, 3, 11, 15, longest));
        const auto size = static_cast<size_t>(*rc::gen::inRange(100, 400));
        call.recording = test::WavStubBytes(size);
        call.recording[size - 1] = static_cast<char>(*rc::gen::inRange(0, 256));
    }
    void run(const Plan&, Archive& archive) const override {
        archive.files.RecorderLogs(call);
        archive.files.CheckArchive();
    }
    void show(std::ostream& os) const override {
        os << "recorder logs " << (call.recorded ? "a recorded " : "an unrecorded ")
           << TypeName(call.callType) << " call from \"" << call.number << "\" at "
           << call.start.month << "/" << call.start.day << " 09:" << call.start.minute << ":"
           << call.start.second;
    }
};

struct RecorderRepeatsRecord : Step {
    int choice = *rc::gen::inRange(0, 1000);
    void run(const Plan&, Archive& archive) const override {
        archive.files.RecorderRepeatsRecord(choice);
        archive.files.CheckArchive();
    }
    void show(std::ostream& os) const override { os << "recorder repeats record #" << choice; }
};

struct ReadCard : Step {
    void run(const Plan&, Archive& archive) const override {
        archive.files.Reload();
        archive.files.CheckArchive();
    }
    void show(std::ostream& os) const override { os << "program reads the card"; }
};

struct BackUp : Step {
    BackupRequest request;
    BackUp() {
        request.move = *rc::gen::inRange(0, 3) == 0;
        request.selection = *rc::gen::inRange(0, 3) == 0;
        if (request.selection) {
            request.picks = *rc::gen::container<std::vector<int>>(rc::gen::inRange(0, 1000));
        }
        if (*rc::gen::inRange(0, 5) == 0) {
            request.pullCardAt = *rc::gen::inRange(1, 6);
        }
    }
    void run(const Plan&, Archive& archive) const override {
        archive.files.BackUp(request);
        archive.files.CheckArchive();
    }
    void show(std::ostream& os) const override {
        os << "back up (" << (request.move ? "move" : "copy") << ") "
           << (request.selection ? "the selected rows" : "all records");
        for (int pick : request.picks) {
            os << " #" << pick;
        }
        if (request.pullCardAt) {
            os << ", the card pulled at record " << *request.pullCardAt;
        }
    }
};

struct MarkOnCard : Step {
    int choice = *rc::gen::inRange(0, 1000);
    void run(const Plan&, Archive& archive) const override {
        archive.files.MarkOnCard(choice);
        archive.files.CheckArchive();
    }
    void show(std::ostream& os) const override { os << "toggle the mark of card row #" << choice; }
};

struct DeleteOnCard : Step {
    int choice = *rc::gen::inRange(0, 1000);
    void run(const Plan&, Archive& archive) const override {
        archive.files.DeleteOnCard(choice);
        archive.files.CheckArchive();
    }
    void show(std::ostream& os) const override { os << "delete card row #" << choice; }
};

struct MarkInBackups : Step {
    int choice = *rc::gen::inRange(0, 1000);
    void run(const Plan&, Archive& archive) const override {
        archive.files.MarkInBackups(choice);
        archive.files.CheckArchive();
    }
    void show(std::ostream& os) const override {
        os << "toggle the mark of stored call #" << choice;
    }
};

struct DeleteInBackups : Step {
    int choice = *rc::gen::inRange(0, 1000);
    void run(const Plan&, Archive& archive) const override {
        archive.files.DeleteInBackups(choice);
        archive.files.CheckArchive();
    }
    void show(std::ostream& os) const override { os << "delete stored call #" << choice; }
};

struct TruncateAndRepair : Step {
    int keep = *rc::gen::inRange(0, 1000);
    int torn = *rc::gen::element(0, 0, 1, 100);
    void run(const Plan&, Archive& archive) const override {
        archive.files.TruncateAndRepair(keep, torn);
        archive.files.CheckArchive();
    }
    void show(std::ostream& os) const override {
        os << "call log cut to record #" << keep << " (+" << torn << " bytes), then repaired";
    }
};

struct PhoneBookAdd : Step {
    std::string name = *rc::gen::element<std::string>("Ann", "Bo", "Chen Wei");
    std::string number = NumberOfLength(*rc::gen::inRange(1, 30));
    void run(const Plan&, Archive& archive) const override {
        archive.phoneBook.Add(name, number);
        archive.phoneBook.Check();
    }
    void show(std::ostream& os) const override {
        os << "phone book: add " << name << " " << number;
    }
};

struct PhoneBookEdit : Step {
    int choice = *rc::gen::inRange(0, 1000);
    std::string name = *rc::gen::element<std::string>("Dora", "Eli");
    void run(const Plan&, Archive& archive) const override {
        archive.phoneBook.Edit(choice, name);
        archive.phoneBook.Check();
    }
    void show(std::ostream& os) const override {
        os << "phone book: rename contact #" << choice << " to " << name;
    }
};

struct PhoneBookDelete : Step {
    int choice = *rc::gen::inRange(0, 1000);
    void run(const Plan&, Archive& archive) const override {
        archive.phoneBook.Delete(choice);
        archive.phoneBook.Check();
    }
    void show(std::ostream& os) const override { os << "phone book: delete contact #" << choice; }
};

struct PhoneBookWritersAtOnce : Step {
    PhoneBookRace race =
        *rc::gen::element(PhoneBookRace::kTwoAddsAtTheLimit, PhoneBookRace::kTwoEditsOfOneContact,
                          PhoneBookRace::kEditAndDeleteOfOneContact);
    int choice = *rc::gen::inRange(0, 1000);
    void run(const Plan&, Archive& archive) const override {
        const int rounds = race == PhoneBookRace::kTwoAddsAtTheLimit ? 1 : 4;
        for (int round = 0; round < rounds; ++round) {
            archive.phoneBook.Race(race, choice + round);
        }
        archive.phoneBook.Check();
    }
    void show(std::ostream& os) const override {
        switch (race) {
            case PhoneBookRace::kTwoAddsAtTheLimit:
                os << "phone book: two adds at once at 49 contacts";
                break;
            case PhoneBookRace::kTwoEditsOfOneContact:
                os << "phone book: two edits of contact #" << choice << " at once";
                break;
            case PhoneBookRace::kEditAndDeleteOfOneContact:
                os << "phone book: an edit and a delete of contact #" << choice << " at once";
                break;
        }
    }
};

void RunSequences(int devType) {
    const Plan plan{devType};
    Archive archive(devType);
    rc::state::check(
        plan, archive,
        rc::state::gen::execOneOfWithArgs<RecorderLogsCall, RecorderLogsCall, RecorderLogsCall,
                                          RecorderRepeatsRecord, ReadCard, ReadCard, BackUp, BackUp,
                                          MarkOnCard, DeleteOnCard, MarkInBackups, DeleteInBackups,
                                          TruncateAndRepair, PhoneBookAdd, PhoneBookEdit,
                                          PhoneBookDelete, PhoneBookWritersAtOnce>());
}

RC_GTEST_PROP(ArchiveModelTest, OrvixCardAndItsStoreStayExact, ()) {
    RunSequences(0);
}

RC_GTEST_PROP(ArchiveModelTest, TandroCardAndItsStoreStayExact, ()) {
    RunSequences(1);
}

}  // namespace
}  // namespace orvix::model
