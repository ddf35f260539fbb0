/*
 * Keeps the calls added with Add. Write turns them into a card folder (CallLog.dat records and
 * recording files) and an emptied store, and Backup runs orvix-cli on the two with settings from
 * the home folder. Check then reads every month log in the store, matches each call to its log
 * records, compares the files with what was written and collects each mismatch as a line of text.
 * Write must run after the last Add and before Backup. Check goes by the calls_ list, not by what
 * is on the card.
 */
#include "support/backup/CliCard.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

#include "core/store/BackupLocation.h"
#include "core/store/CallRecord.h"
#include "support/store/RecordingStub.h"

namespace orvix::test {

namespace fs = std::filesystem;

namespace {

// Card-relative paths use backslashes; turning them into '/' makes them native subfolders.
std::string Native(std::string relative) {
    std::replace(relative.begin(), relative.end(), '\\', '/');
    return relative;
}

}  // namespace

std::string ReadFileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::string CliRecording(size_t size, int seed) {
    std::string bytes = WavStubBytes(size);
    for (size_t i = 60; i < bytes.size(); ++i) {
        // Byte i is (i + 7·seed) mod 256, so seed 1 gives 67 at byte 60 and different seeds give
        // different contents.
        bytes[i] = static_cast<char>((i + static_cast<size_t>(seed) * 7) & 0xFF);
    }
    return bytes;
}

CliCard::CliCard(fs::path folder, int devType)
    : card_(folder / "card"), store_(folder / "store"), home_(folder / "home"), devType_(devType) {
    // Only the home's Config folder is made here; the card and the store appear with Write.
    fs::create_directories(home_ / "Config");
}

void CliCard::Add(const CliCardCall& call) {
    calls_.push_back(call);
}

void CliCard::Write() const {
    std::error_code ignored;
    // Errors are ignored so that a first Write, with nothing yet to remove, also works.
    fs::remove_all(card_, ignored);
    fs::remove_all(store_, ignored);
    fs::create_directories(card_);
    std::vector<std::vector<uint8_t>> records;
    for (const auto& call : calls_) {
        records.push_back(CardRecord(devType_, call.entry));
        if (call.recording) {
            WriteFileBytes(CardFile(call.entry.path), *call.recording);
        }
    }
    // The recordings are written first, and the log's records follow the order of Add.
    WriteFileBytes(card_ / "CallLog.dat", Concat(records));
    // Device type 1 cards also get an empty PhoneBook.dat.
    if (devType_ == 1) {
        WriteFileBytes(card_ / "PhoneBook.dat", "");
    }
}

fs::path CliCard::StoreRoot() const {
    return store_ / BackupFolderName(devType_);
}

fs::path CliCard::CardFile(const std::string& relative) const {
    return card_ / Native(relative);
}

std::vector<std::string> CliCard::BackupArgs(bool move, std::vector<std::string> extra) const {
    // The drive is always G, which Check relies on when it builds "G:\" card paths.
    std::vector<std::string> args{"backup", card_.string(), store_.string(), "--drive", "G"};
    if (move) {
        args.emplace_back("--move");
    }
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
}

CliResult CliCard::Backup(bool move, const CliOptions& options) const {
    return RunCli(BackupArgs(move), home_, options);
}

std::string CliCard::Check(bool moved) const {
    std::ostringstream problems;
    std::vector<CallRecord> logged;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(StoreRoot() / "CallLog", ec)) {
        const std::string bytes = ReadFileBytes(entry.path());
        // A torn file is reported, but its whole records are still read below.
        if (bytes.size() % sizeof(CallRecord) != 0) {
            problems << entry.path().filename().string() << " holds a torn record\n";
        }
        for (size_t at = 0; at + sizeof(CallRecord) <= bytes.size(); at += sizeof(CallRecord)) {
            CallRecord r;
            std::memcpy(&r, bytes.data() + at, sizeof r);
            logged.push_back(r);
        }
    }
    std::set<std::string> named;
    for (const auto& call : calls_) {
        const std::string cardPath = "G:\\" + call.entry.path;
        int count = 0;
        for (const CallRecord& r : logged) {
            const std::string whole = FieldUtf8(r.filePath);
            // A log record belongs to a call when it is valid, has the same call length, and its
            // card path is a prefix of the call's "G:\" path.
            const bool same = r.valid == 1 && r.callSeconds == call.entry.callSeconds &&
                              cardPath.starts_with(FieldUtf8(r.cardPath));
            if (!same) {
                continue;
            }
            ++count;
            named.insert(whole);
            const fs::path file = whole;
            // symlink_status makes a symbolic link in the store count as missing, not as the file.
            if (!fs::is_regular_file(fs::symlink_status(file))) {
                problems << cardPath << ": its record names " << whole << ", which is missing\n";
            } else if (call.recording && ReadFileBytes(file) != *call.recording) {
                problems << cardPath << ": " << whole << " is not the recording\n";
            } else if (!call.recording && fs::file_size(file) != 0) {
                problems << cardPath << ": placeholder " << whole << " is not empty\n";
            }
        }
        // Zero records means the call was lost; two or more means it was duplicated.
        if (count != 1) {
            problems << cardPath << " (" << call.entry.callSeconds << " s): " << count
                     << " records in the store\n";
        }
        const fs::path onCard = CardFile(call.entry.path);
        // moved == exists flags a recording still on the card after a move, or gone after a copy;
        // calls without a recording are not checked here.
        if (call.recording && moved == fs::exists(fs::symlink_status(onCard))) {
            problems << onCard.string() << (moved ? " is still on the card\n" : " is gone\n");
        }
    }
    // The error code turns a missing store into an empty walk instead of an exception. Files in a
    // CallLog folder are the logs themselves and are skipped.
    for (const auto& entry : fs::recursive_directory_iterator(StoreRoot(), ec)) {
        if (entry.is_regular_file() && entry.path().parent_path().filename() != "CallLog" &&
            named.count(entry.path().string()) == 0) {
            problems << entry.path().string() << " has no record\n";
        }
    }
    // The same rule applies to the card's call log.
    if (moved == fs::exists(card_ / "CallLog.dat")) {
        problems << (moved ? "the call log is still on the card\n" : "the call log is gone\n");
    }
    return problems.str();
}

}  // namespace orvix::test
