// The backup as a crashing machine, a second user and a hostile card would have it: orvix-cli is
// ended at every step of its run, killed at random moments, run twice at once, and pointed at
// cards full of links and FIFOs. Whatever happened, a normal run afterwards leaves every call
// exactly once in the store and nothing lost.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "support/CliRun.h"
#include "support/TempDir.h"
#include "support/backup/CliCard.h"
#include "support/store/RecordingStub.h"

namespace orvix {
namespace {

namespace fs = std::filesystem;
using test::CliCard;
using test::CliCardCall;
using test::CliOptions;
using test::CliRecording;

// The status the crash-point build exits with when it stops at the step given in ORVIX_CRASH_AT;
// any other status means the run went on to its end.
constexpr int kCrashedStatus = 86;

// Builds one card call. The token picks the call type (O gives 4, M gives 3, anything else 2), and
// a missed call's file name uses I. With a size, the recording is made from that size and day × 60
// + second; day 10, second 15 gives 615.
CliCardCall Call(int day, int second, const char* token, const std::string& number,
                 std::optional<size_t> recordingSize, int callSeconds = 65, int devType = 0) {
    CliCardCall call;
    call.entry.day = day;
    call.entry.number = number;
    call.entry.callSeconds = callSeconds;
    call.entry.callType = std::string(token) == "O" ? 4 : (std::string(token) == "M" ? 3 : 2);
    call.entry.path =
        test::RecorderPath(devType, call.entry, second, token == std::string("M") ? "I" : token);
    if (recordingSize) {
        call.recording = CliRecording(*recordingSize, day * 60 + second);
    } else {
        call.entry.recordSeconds = 0;  // the recorder logs no recording's length
    }
    return call;
}

// Three recorded calls, a missed call without recording and its look-alike: the same number in
// the same second, so both would have one placeholder name.
void AddSmallCard(CliCard& card) {
    card.Add(Call(10, 15, "I", "123", 3000));
    card.Add(Call(10, 40, "O", "456", 5000));
    card.Add(Call(11, 5, "I", "789", 4000));
    // The two look-alikes differ only in call length, 0 against 1 second.
    card.Add(Call(12, 0, "M", "555", std::nullopt, 0));
    card.Add(Call(12, 0, "M", "555", std::nullopt, 1));
}

TEST(BackupRecoveryTest, ARunEndedAtAnyStepIsCompletedByTheNext) {
    // The whole scheme runs once copying and once moving, each time with its own card and store.
    for (bool move : {false, true}) {
        test::TempDir dir;
        CliCard card(dir.Path());
        AddSmallCard(card);
        int crashes = 0;
        // step counts up until the crash-point build no longer stops; each stopped run is followed
        // by a normal run and a check.
        for (int step = 1;; ++step) {
            card.Write();
            CliOptions crashing;
            crashing.program = "orvix-cli-crashpoints";
            crashing.environment = {{"ORVIX_CRASH_AT", std::to_string(step)}};
            const test::CliResult crashed = card.Backup(move, crashing);
            if (crashed.status != kCrashedStatus) {
                EXPECT_EQ(crashed.status, 0) << crashed.err;
                break;
            }
            ++crashes;
            // A card without its call log means the run ended after its last step. A rerun would
            // have no log to read, so the state is checked as it was left.
            if (!fs::exists(card.Card() / "CallLog.dat")) {
                EXPECT_EQ(card.Check(move), "") << "ended at the last step";
                continue;
            }
            const test::CliResult rerun = card.Backup(move);
            EXPECT_EQ(rerun.status, 0) << "move " << move << ", step " << step << '\n' << rerun.err;
            EXPECT_EQ(card.Check(move), "") << "move " << move << ", ended at step " << step;
        }
        // Copy: a file and a record for each call; move: a removal for each recording and the
        // call log too.
        EXPECT_GE(crashes, move ? 14 : 10);
        std::cout << (move ? "move" : "copy") << ": ended at each of " << crashes << " steps\n";
    }
}

// Starts orvix-cli without waiting for it, with ORVIX_HOME as its only environment variable and
// both output streams sent to /dev/null. It returns the child's pid so the caller can kill and
// reap it.
pid_t Spawn(const std::vector<std::string>& args, const fs::path& home) {
    std::vector<std::string> all{std::string(ORVIX_BIN_DIR) + "/orvix-cli"};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    std::string homeVariable = "ORVIX_HOME=" + home.string();
    std::vector<char*> envp{homeVariable.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

TEST(BackupRecoveryTest, ARunKilledAtRandomMomentsIsCompletedByTheNext) {
    test::TempDir dir;
    CliCard card(dir.Path());
    for (int i = 0; i < 40; ++i) {
        // Forty calls spread over days 1 to 28, alternating incoming and outgoing, each with a
        // 200000-byte recording.
        card.Add(Call(1 + i % 28, i, i % 2 ? "I" : "O", std::to_string(1000 + i), 200000));
    }
    // A fixed seed, so the kill delays repeat from one run to the next.
    std::mt19937 random(20261214);
    int killed = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // At most 12 trials, and no new trial after 20 seconds; odd trials move and even ones copy.
    for (int trial = 0; trial < 12 && std::chrono::steady_clock::now() < deadline; ++trial) {
        const bool move = trial % 2 == 1;
        card.Write();
        const pid_t pid = Spawn(card.BackupArgs(move), card.Home());
        ASSERT_GT(pid, 0);
        // Waits 0 to 119 ms before SIGKILL. A run that finished first exits normally and is not
        // counted as killed.
        std::this_thread::sleep_for(std::chrono::milliseconds(random() % 120));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        killed += WIFSIGNALED(status) ? 1 : 0;
        if (!fs::exists(card.Card() / "CallLog.dat")) {
            EXPECT_EQ(card.Check(move), "") << "trial " << trial << ", killed at its end";
            continue;
        }
        const test::CliResult rerun = card.Backup(move);
        EXPECT_EQ(rerun.status, 0) << rerun.err;
        EXPECT_EQ(card.Check(move), "") << "trial " << trial;
    }
    EXPECT_GT(killed, 0);
    std::cout << killed << " runs killed part-way\n";
}

TEST(BackupRecoveryTest, TwoRunsAtOnceLoseAndRepeatNothing) {
    struct Case {
        const char* what;
        bool sameCard;
        bool move;
    };
    // Two different cards copied or moved into one store at once, and one card backed up by two
    // runs at once.
    for (const Case& c : {Case{"two cards into one store", false, false},
                          Case{"two cards moved into one store", false, true},
                          Case{"one card twice", true, false}}) {
        test::TempDir dir;
        CliCard first(dir.Path() / "a");
        CliCard second(dir.Path() / "b");
        // Many small recordings of one month: both runs append to one month log all along.
        for (int i = 0; i < 400; ++i) {
            // 1 + i / 60 % 28 spreads the 400 calls over days 1 to 7, sixty per day at seconds 0
            // to 59. The two cards differ in direction and number, so their file names never
            // clash.
            first.Add(Call(1 + i / 60 % 28, i % 60, "I", std::to_string(1000 + i), 600));
            second.Add(Call(1 + i / 60 % 28, i % 60, "O", std::to_string(5000 + i), 600));
        }
        first.Write();
        second.Write();
        // Both into the first card's store.
        auto argsOf = [&](const CliCard& card) {
            auto args = card.BackupArgs(c.move);
            // Index 2 of the backup arguments is the store, which is replaced by the first card's
            // store.
            args[2] = first.Store().string();
            return args;
        };
        const CliCard& other = c.sameCard ? first : second;
        test::CliProcess runA(argsOf(first), first.Home());
        test::CliProcess runB(argsOf(other), other.Home());
        const test::CliResult a = runA.Finish();
        const test::CliResult b = runB.Finish();
        EXPECT_EQ(a.status, 0) << c.what << '\n' << a.err;
        EXPECT_EQ(b.status, 0) << c.what << '\n' << b.err;
        if (!c.sameCard) {
            // One store: the second card's calls are checked against the same logs.
            fs::remove_all(second.Store());
            // The second card's store is replaced by a link to the shared one, so its check reads
            // the store both runs wrote.
            fs::create_directory_symlink(first.Store(), second.Store());
        }
        const std::string problemsA = first.Check(c.move);
        const std::string problemsB = c.sameCard ? "" : second.Check(c.move);
        // Each card's check sees the other's files as files without a record of its own.
        EXPECT_EQ(problemsA.find("records in the store"), std::string::npos) << c.what << problemsA;
        EXPECT_EQ(problemsB.find("records in the store"), std::string::npos) << c.what << problemsB;
        EXPECT_EQ(problemsA.find("missing"), std::string::npos) << c.what << problemsA;
        EXPECT_EQ(problemsA.find("is not the recording"), std::string::npos) << c.what;
    }
}

// Puts a FIFO at path, replacing whatever is there. It returns false when mkfifo fails, and the
// case is then skipped.
bool MakeFifo(const fs::path& path) {
    fs::create_directories(path.parent_path());
    std::error_code ignored;
    fs::remove(path, ignored);
    return ::mkfifo(path.c_str(), 0644) == 0;
}

// Read-only bind mount of the card, undone at the end; nothing when mounts are not allowed here.
class ReadOnlyMount {
public:
    // Binds the folder onto itself, then remounts that bind read-only. If the remount fails the
    // bind is undone, so mounted_ stays true only when both steps succeeded.
    explicit ReadOnlyMount(const fs::path& folder) : folder_(folder) {
        mounted_ = ::mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) == 0;
        if (mounted_ && ::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY,
                                nullptr) != 0) {
            Undo();
        }
    }
    ~ReadOnlyMount() { Undo(); }
    bool Mounted() const { return mounted_; }
    void Undo() {
        // Unmounts once; later calls, including the destructor's, do nothing.
        if (mounted_) {
            ::umount(folder_.c_str());
            mounted_ = false;
        }
    }

private:
    fs::path folder_;
    bool mounted_ = false;
};

TEST(BackupRecoveryTest, HostileCardsLoseNothingAndTouchNothingOutside) {
    struct Case {
        const char* what;
        bool move;
        // Changes the written card; returns false when this machine cannot set it up.
        std::function<bool(CliCard&, const fs::path& outside)> attack;
        bool fails;  // the run says a record failed (exit status 2)
        // Checks after the run, beyond "nothing outside changed, the card keeps its call log".
        std::function<void(const CliCard&, const test::CliResult&)> check;
    };
    const std::string first = "201108\\20110810093015-I-123.wav";
    // Each case starts from a fresh two-call card and an outside folder whose keep.txt must come
    // through unchanged.
    const Case cases[] = {
        {"a symlinked month folder", true,
         [](CliCard& card, const fs::path& outside) {
             // The month folder is moved outside the card and a link to it is put in its place.
             // The run must not copy through the link, so no day folder appears in the store.
             fs::rename(card.Card() / "201108", outside / "201108");
             fs::create_directory_symlink(outside / "201108", card.Card() / "201108");
             return true;
         },
         true,
         [](const CliCard& card, const test::CliResult&) {
             EXPECT_FALSE(fs::exists(card.StoreRoot() / "201108/20110810"));
         }},
        {"a month folder linking into the store", true,
         [](CliCard& card, const fs::path&) {
             // A first plain copy fills the store. Then the card's month folder becomes a link to
             // the store's day folder, and the move must not remove the stored copies through it.
             EXPECT_EQ(card.Backup(false).status, 0);
             fs::remove_all(card.Card() / "201108");
             fs::create_directory_symlink(card.StoreRoot() / "201108/20110810",
                                          card.Card() / "201108");
             return true;
         },
         true,
         [](const CliCard& card, const test::CliResult&) {
             EXPECT_TRUE(test::ReadFileBytes(card.StoreRoot() /
                                             "201108/20110810/20110810093015-I-123.wav") ==
                         CliRecording(3000, 10 * 60 + 15));
         }},
        {"a symlinked recording", true,
         [&](CliCard& card, const fs::path& outside) {
             // The recording becomes a link to a file outside the card; the run must report it as
             // not appended and make no copy.
             fs::rename(card.CardFile(first), outside / "secret.wav");
             fs::create_symlink(outside / "secret.wav", card.CardFile(first));
             return true;
         },
         true,
         [](const CliCard& card, const test::CliResult& r) {
             EXPECT_NE(r.err.find("not appended"), std::string::npos) << r.err;
             EXPECT_FALSE(
                 fs::exists(card.StoreRoot() / "201108/20110810/20110810093015-I-123.wav"));
         }},
        {"a FIFO as a recording", true,
         [&](CliCard& card, const fs::path&) { return MakeFifo(card.CardFile(first)); }, true,
         nullptr},
        {"a FIFO as a month log", false,
         [](CliCard& card, const fs::path&) {
             return MakeFifo(card.StoreRoot() / "CallLog/201108CallLogBK.dat");
         },
         true, nullptr},
        {"a FIFO as the call log", true,
         [](CliCard& card, const fs::path&) { return MakeFifo(card.Card() / "CallLog.dat"); }, true,
         [](const CliCard&, const test::CliResult& r) { EXPECT_EQ(r.status, 1); }},
        {"a different file under a copy's name", false,
         [](CliCard& card, const fs::path&) {
             // A file with other bytes already holds the copy's name. The run leaves it in place
             // and stores the recording under the ~2 name.
             test::WriteFileBytes(card.StoreRoot() / "201108/20110810/20110810093015-I-123.wav",
                                  "someone else's");
             return true;
         },
         false,
         [](const CliCard& card, const test::CliResult&) {
             const fs::path day = card.StoreRoot() / "201108/20110810";
             EXPECT_EQ(test::ReadFileBytes(day / "20110810093015-I-123.wav"), "someone else's");
             EXPECT_TRUE(test::ReadFileBytes(day / "20110810093015-I-123~2.wav") ==
                         CliRecording(3000, 10 * 60 + 15));
         }},
        {"a write-protected card", true,
         [](CliCard&, const fs::path&) { return true; },  // mounted read-only below
         true,
         [](const CliCard& card, const test::CliResult& r) {
             // Removal from the read-only card fails. The run reports the files as copied but not
             // moved, and when checked as a copy the store has every record.
             EXPECT_NE(r.err.find("could not be removed from the card"), std::string::npos)
                 << r.err;
             EXPECT_NE(r.out.find("copied but not moved"), std::string::npos);
             EXPECT_EQ(card.Check(false).find("records in the store"), std::string::npos);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir dir;
        const fs::path outside = dir.Path() / "outside";
        fs::create_directories(outside);
        test::WriteFileBytes(outside / "keep.txt", "not the card's");
        CliCard card(dir.Path());
        card.Add(Call(10, 15, "I", "123", 3000));
        card.Add(Call(10, 40, "O", "456", 5000));
        card.Write();
        if (!c.attack(card, outside)) {
            std::cout << "skipped: cannot make " << c.what << " here\n";
            continue;
        }
        std::optional<ReadOnlyMount> readOnly;
        // Only the write-protected case is mounted read-only, after the attack and before the run.
        if (std::string(c.what) == "a write-protected card") {
            readOnly.emplace(card.Card());
            if (!readOnly->Mounted()) {
                std::cout << "skipped: a read-only mount needs root\n";
                continue;
            }
        }
        const test::CliResult r = card.Backup(c.move);
        if (readOnly) {
            // The mount is undone right after the run, so the checks that follow find the card
            // writable again.
            readOnly->Undo();
        }
        // The exit status is nonzero exactly when the case expects a failure.
        EXPECT_EQ(r.status != 0, c.fails) << r.err;
        EXPECT_EQ(test::ReadFileBytes(outside / "keep.txt"), "not the card's");
        if (c.fails) {
            // symlink_status counts the call log as present even when it is a FIFO or a link; a
            // failing run must not have removed it.
            EXPECT_TRUE(fs::exists(fs::symlink_status(card.Card() / "CallLog.dat")));
        }
        if (c.check) {
            c.check(card, r);
        }
    }
}

TEST(BackupRecoveryTest, LookAlikeCallsAndALongType1PathAreEachMoved) {
    test::TempDir dir;
    // The card is built with 1 as its second argument, matching the device type 1 passed to each
    // call.
    CliCard card(dir.Path(), 1);
    // 31 characters before the number: the whole path is longer than a record's card path.
    card.Add(Call(10, 15, "I", std::string(28, '7'), 3000, 65, 1));
    // Two unrecorded calls with the same number and second, told apart only by call length.
    card.Add(Call(12, 0, "I", "555", std::nullopt, 0, 1));
    card.Add(Call(12, 0, "I", "555", std::nullopt, 1, 1));
    card.Write();
    const test::CliResult r = card.Backup(true);
    EXPECT_EQ(r.status, 0) << r.err << r.out;
    EXPECT_EQ(card.Check(true), "");
    // The long-numbered recording must arrive in the store under its full name.
    EXPECT_TRUE(fs::exists(card.StoreRoot() / "201108/20110810" /
                           ("20110810093015-I-" + std::string(28, '7') + ".wav")));
}

}  // namespace
}  // namespace orvix
