/*
 * Builds a small card in a scratch folder (a call log plus recording files) and drives the real
 * card, backup and repair code against it, next to a model of what the user expects. The model
 * holds every call made (`calls_`), one slot per call-log record in file order (`slots_`), the
 * recordings still on the card, and the marks of each call the store should hold (`stored_`).
 * `Reload` must run before the card actions: it reads the card into `program_` and pairs each
 * valid slot with a shown row whose record pointer points into that store. Each action asserts its
 * outcome through RapidCheck and updates the model, and `CheckArchive` compares the whole card and
 * store with it. `ORVIX_HOME` points into the scratch folder for the object's lifetime.
 */
#include "UserArchive.h"

#include <rapidcheck.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

#include "cli/InlineLoad.h"
#include "core/backup/BackupRun.h"
#include "core/backup/BackupRunListener.h"
#include "core/backup/BackupStoreLayout.h"
#include "core/backup/RepairRun.h"
#include "core/backup/StoreDuplicates.h"
#include "core/platform/TextCodec.h"
#include "core/store/CardCallLog.h"
#include "core/store/DrivePaths.h"
#include "core/store/RecordCommands.h"
#include "support/store/CardLogWriter.h"
#include "support/store/RecordingStub.h"

namespace orvix::model {

namespace fs = std::filesystem;

namespace {

// Reads the whole file as raw bytes; a file that cannot be opened gives an empty string.
std::string Bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Uses `symlink_status`, so a dangling link still counts as present; an error reading the status
// counts as absent.
bool Exists(const fs::path& path) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

// Call type 4 gives "O" and every other type gives "I". This is the token `RecorderLogs` passes
// into the recording's name.
const char* TokenOf(int callType) {
    return callType == 4 ? "O" : "I";
}

// Keeps the text after the last backslash, or the whole path if it has none: "a\\b\\c" gives "c".
std::string NameAfterLastBackslash(std::u16string_view path) {
    const size_t slash = path.find_last_of(u'\\');
    return Utf16ToUtf8(slash == std::u16string_view::npos ? path : path.substr(slash + 1));
}

// Every line, the last included, ends in a newline, so an empty list gives an empty string.
std::string Text(const std::vector<std::string>& lines) {
    std::ostringstream out;
    for (const auto& line : lines) {
        out << line << '\n';
    }
    return out.str();
}

// Writes one line per key, listing its marks in multiset order (unmarked before marked). A key "k"
// holding {false, true} gives "k: unmarked marked".
std::string Describe(const std::map<std::string, std::multiset<bool>>& keys) {
    std::vector<std::string> lines;
    for (const auto& [key, marks] : keys) {
        std::string line = key + ":";
        for (bool mark : marks) {
            line += mark ? " marked" : " unmarked";
        }
        lines.push_back(line);
    }
    return Text(lines);
}

}  // namespace

// Keeps any earlier `ORVIX_HOME` so the destructor can restore it, then points it at a fresh home
// inside the scratch folder.
UserArchive::UserArchive(int devType) : devType_(devType) {
    if (const char* home = std::getenv("ORVIX_HOME")) {
        oldHome_ = home;
        hadHome_ = true;
    }
    fs::create_directories(dir_.Path() / "home");
    ::setenv("ORVIX_HOME", (dir_.Path() / "home").c_str(), 1);
    card_ = dir_.Path() / "card";
    fs::create_directories(card_);
    // The card starts with an empty call log.
    test::WriteFileBytes(CallLogPath(), "");
    if (devType_ == 1) {
        test::WriteFileBytes(card_ / "PhoneBook.dat", "");  // how a Tandro card is told apart
    }
    fs::create_directories(dir_.Path() / "backup");
    // Keeps the trailing slash, because this exact text goes to the backup run and the backups
    // loader.
    backupPath_ = (dir_.Path() / "backup").string() + "/";
}

UserArchive::~UserArchive() {
    // Rows hold raw pointers into `program_`'s records, so they are dropped before that store is
    // freed.
    rows_.clear();
    program_.reset();
    if (hadHome_) {
        ::setenv("ORVIX_HOME", oldHome_.c_str(), 1);
    } else {
        ::unsetenv("ORVIX_HOME");
    }
}

fs::path UserArchive::CallLogPath() const {
    return card_ / "CallLog.dat";
}

std::string UserArchive::ReadCallLog() const {
    return Bytes(CallLogPath());
}

fs::path UserArchive::CardFile(const Call& call) const {
    // Card paths use backslashes; turning them into slashes makes them a relative path under the
    // card folder.
    std::string native = call.path;
    std::replace(native.begin(), native.end(), '\\', '/');
    return card_ / native;
}

// A recorded call is keyed by its recording's file name alone. Any other call is keyed by its
// minute, type and number, and seconds are left out. So two unrecorded calls of one type to one
// number in the same minute share a key, and `BackUp` counts such calls by occurrence.
std::string UserArchive::Key(const Call& call) const {
    if (call.recorded) {
        return "recording " + call.fileName;
    }
    char text[160];
    std::snprintf(text, sizeof text, "no recording %04d-%02d-%02d %02d:%02d type %d number %s",
                  call.start.year, call.start.month, call.start.day, call.start.hour,
                  call.start.minute, call.callType, call.number.c_str());
    // Texts longer than the buffer are cut short by `snprintf`.
    return text;
}

// Maps a stored record back to a model key. If its card path ends in the file name of a recorded
// call, that call's key is used. Otherwise the unrecorded key is rebuilt from the stored minute,
// type and number.
std::string UserArchive::KeyOfStored(const CallRecord& stored) const {
    const std::string name = NameAfterLastBackslash(FieldText(stored.cardPath));
    for (const Call& call : calls_) {
        if (call.recorded && call.fileName == name) {
            return Key(call);
        }
    }
    Call unrecorded;
    unrecorded.callType = stored.callType;
    unrecorded.start = {stored.startTime.year, stored.startTime.month,  stored.startTime.day,
                        stored.startTime.hour, stored.startTime.minute, 0};
    unrecorded.number = FieldUtf8(stored.number);
    return Key(unrecorded);
}

// Builds the card bytes of one record for call `call`. A recorded call gets call and record
// lengths of 7 and 6 seconds and an unrecorded one gets zero. `BackUp` relies on that nonzero
// record length when a recording is missing.
std::vector<uint8_t> UserArchive::SlotBytes(int call, bool valid, bool marked) const {
    const Call& c = calls_[static_cast<size_t>(call)];
    test::CardEntry entry;
    entry.valid = valid ? 1 : 0;
    entry.callType = static_cast<uint8_t>(c.callType);
    entry.mark = marked ? 1 : 0;
    entry.year = c.start.year;
    entry.month = c.start.month;
    entry.day = c.start.day;
    entry.hour = c.start.hour;
    entry.minute = c.start.minute;
    entry.number = c.number;
    entry.callSeconds = c.recorded ? 7 : 0;
    entry.recordSeconds = c.recorded ? 6 : 0;
    entry.path = c.path;
    return test::CardRecord(devType_, entry);
}

void UserArchive::RecorderLogs(Call call) {
    // Takes `call` by value because it is rewritten here. Calls of type 3 are never recorded.
    call.recorded = call.recorded && call.callType != 3;
    if (call.recorded) {
        // The recorder names a recording by its second, type and number: one name, one call.
        for (int tries = 0; tries < 60; ++tries) {
            test::CardEntry entry;
            entry.year = call.start.year;
            entry.month = call.start.month;
            entry.day = call.start.day;
            entry.hour = call.start.hour;
            entry.minute = call.start.minute;
            entry.number = call.number;
            // Only one recorded call may hold a given name. While the name is taken, the second
            // moves on cyclically through 1..59 (59 goes to 1, 0 goes to 1, 5 goes to 6), for at
            // most 60 tries.
            call.path =
                test::RecorderPath(devType_, entry, call.start.second, TokenOf(call.callType));
            call.fileName = call.path.substr(call.path.find_last_of('\\') + 1);
            const bool taken = std::any_of(calls_.begin(), calls_.end(), [&](const Call& other) {
                return other.recorded && other.fileName == call.fileName;
            });
            if (!taken) {
                break;
            }
            call.start.second = call.start.second % 59 + 1;
        }
        // The recording's bytes are written to the card under the chosen path.
        test::WriteFileBytes(CardFile(call), call.recording);
    } else {
        // An unrecorded call keeps no recording or path, and its second is zeroed so it cannot
        // matter later.
        call.recording.clear();
        call.path.clear();
        call.fileName.clear();
        call.start.second = 0;
    }
    calls_.push_back(call);
    // A call's id is its index in `calls_`, which slots and rows refer to.
    const int id = static_cast<int>(calls_.size()) - 1;
    if (call.recorded) {
        recordingsOnCard_.insert(id);
    }
    // The recorder writes after its last whole record, starting a new log when there is none.
    const auto size = static_cast<size_t>(CardRecordSize(devType_));
    std::string log = ReadCallLog();
    // Drops any torn tail before appending. With 100-byte records, a 205-byte log is cut to 200
    // bytes and the new record starts at byte 200.
    log.resize(log.size() / size * size);
    const auto record = SlotBytes(id, true, false);
    log.append(record.begin(), record.end());
    test::WriteFileBytes(CallLogPath(), log);
    // The new slot is valid and unmarked, matching the bytes just written.
    slots_.push_back({id, true, false});
    callLogPresent_ = true;
    // Every write to the call log by anything other than the tested code bumps this edition, so
    // `CardLogUnchangedSinceRead` can tell whether `program_` is stale.
    ++callLogEdition_;
}

// Appends a second record for a call already logged, copying its mark, so the card holds two
// records for one call. `choice` is taken modulo the number of valid slots, and with none the card
// is left alone.
void UserArchive::RecorderRepeatsRecord(int choice) {
    std::vector<size_t> valid;
    for (size_t i = 0; i < slots_.size(); ++i) {
        if (slots_[i].valid) {
            valid.push_back(i);
        }
    }
    if (valid.empty()) {
        return;
    }
    const Slot copy = slots_[valid[static_cast<size_t>(choice) % valid.size()]];
    const auto size = static_cast<size_t>(CardRecordSize(devType_));
    std::string log = ReadCallLog();
    log.resize(log.size() / size * size);
    const auto record = SlotBytes(copy.call, true, copy.marked);
    log.append(record.begin(), record.end());
    test::WriteFileBytes(CallLogPath(), log);
    slots_.push_back(copy);
    ++callLogEdition_;
}

// `rows_` is cleared before `program_` is replaced because rows point into the old store. With no
// call log the store stays empty and no rows are shown.
void UserArchive::Reload() {
    rows_.clear();
    program_ = std::make_unique<RecordStore>();
    editionAtRead_ = callLogEdition_;
    if (!callLogPresent_) {
        return;
    }
    cli::RecordSourceArgs source;
    source.card.root = card_;
    source.card.drive = drive_;
    source.type.value = devType_;
    // Loads the card through the same cli loader the command line uses, with the scratch drive
    // letter and this card type.
    RC_ASSERT(cli::LoadRecordSource(*program_, source).has_value());
    auto record = program_->cardRecords.begin();
    // The loader must show the valid slots once each, in file order, and skip invalid ones. Each
    // row is checked against its slot's key and mark before it is recorded.
    for (size_t i = 0; i < slots_.size(); ++i) {
        if (!slots_[i].valid) {
            continue;
        }
        if (record == program_->cardRecords.end()) {
            RC_FAIL("the card shows fewer records than its call log holds");
        }
        const Call& call = calls_[static_cast<size_t>(slots_[i].call)];
        RC_ASSERT(KeyOfStored(**record) == Key(call));
        RC_ASSERT(((*record)->marked == 1) == slots_[i].marked);
        rows_.push_back(
            {static_cast<int>(i), slots_[i].call, true, slots_[i].marked, record->get()});
        ++record;
    }
    // The loader shows no records beyond those the slots account for.
    RC_ASSERT(record == program_->cardRecords.end());
}

// Returns indices into `rows_` of the rows not yet deleted. Actions pick from these by `choice`
// modulo their count.
std::vector<int> UserArchive::ShownRows() const {
    std::vector<int> shown;
    for (size_t i = 0; i < rows_.size(); ++i) {
        if (rows_[i].valid) {
            shown.push_back(static_cast<int>(i));
        }
    }
    return shown;
}

// True only for a recorded call whose file name is also named by another valid slot, as after
// `RecorderRepeatsRecord`. Invalid slots do not count.
bool UserArchive::RecordingSharedWithAnotherRecord(int slot) const {
    const Call& call = calls_[static_cast<size_t>(slots_[static_cast<size_t>(slot)].call)];
    if (!call.recorded) {
        return false;
    }
    for (size_t i = 0; i < slots_.size(); ++i) {
        if (static_cast<int>(i) != slot && slots_[i].valid &&
            calls_[static_cast<size_t>(slots_[i].call)].fileName == call.fileName) {
            return true;
        }
    }
    return false;
}

// True while the log exists and nothing has rewritten it since `Reload`.
bool UserArchive::CardLogUnchangedSinceRead() const {
    return callLogPresent_ && editionAtRead_ == callLogEdition_;
}

// Toggles the mark of one shown row through `SetMark` and compares the call log before and after.
void UserArchive::MarkOnCard(int choice) {
    const auto shown = ShownRows();
    if (shown.empty()) {
        return;
    }
    Row& row = rows_[static_cast<size_t>(shown[static_cast<size_t>(choice) % shown.size()])];
    const bool value = !row.marked;
    const std::string before = ReadCallLog();
    const MarkResult result = SetMark(*program_, *row.record, value);
    const std::string after = ReadCallLog();
    RC_ASSERT(result.found);
    RC_ASSERT(!result.busy);
    // A write may be refused only when the log changed after it was read; if it was not changed,
    // the write must happen.
    if (CardLogUnchangedSinceRead()) {
        RC_ASSERT(result.written);
    }
    if (result.written) {
        // Written where this very call lies, and nowhere else.
        const auto size = static_cast<size_t>(CardRecordSize(devType_));
        const auto slot = static_cast<size_t>(row.slot);
        RC_ASSERT(slot < slots_.size());
        RC_ASSERT(slots_[slot].call == row.call);
        std::string expected = before;
        // A mark write touches only byte 3 of this slot's record. For slot 2 with 100-byte
        // records, only byte 203 may differ.
        expected[slot * size + 3] = static_cast<char>(value ? 1 : 0);
        RC_ASSERT(after == expected);
        slots_[slot].marked = value;
    } else {
        RC_ASSERT(after == before);
    }
    // The row takes the requested mark even when nothing was written, while `slots_` keep only
    // what reached the file.
    row.marked = value;
}

void UserArchive::DeleteOnCard(int choice) {
    const auto shown = ShownRows();
    if (shown.empty()) {
        return;
    }
    Row& row = rows_[static_cast<size_t>(shown[static_cast<size_t>(choice) % shown.size()])];
    // Deleting one of two records that name one recording would take it from the other too.
    if (row.slot < static_cast<int>(slots_.size()) && RecordingSharedWithAnotherRecord(row.slot)) {
        return;
    }
    const Call& call = calls_[static_cast<size_t>(row.call)];
    // Taken before the call, because a deletion may remove the recording from the card.
    const bool recordingThere = recordingsOnCard_.count(row.call) != 0;
    const std::string before = ReadCallLog();
    CallRecord* const records[] = {row.record};
    const DeleteResult result = DeleteRecords(*program_, records);
    const std::string after = ReadCallLog();
    RC_ASSERT(result.records.size() == 1u);
    const RecordDeletion& done = result.records.front();
    // A marked record is skipped, and neither the log nor the count changes.
    if (row.marked) {
        RC_ASSERT(done.outcome == DeleteOutcome::kSkippedMarked);
        RC_ASSERT(result.deleted == 0);
        RC_ASSERT(after == before);
        return;
    }
    if (CardLogUnchangedSinceRead()) {
        RC_ASSERT(done.outcome == DeleteOutcome::kDeleted);
    }
    // A refusal is allowed only when the log changed since it was read.
    if (done.outcome != DeleteOutcome::kDeleted) {
        // Not deleted: the record and its recording are both where they were.
        RC_ASSERT(result.deleted == 0);
        RC_ASSERT(after == before);
        RC_ASSERT(!recordingThere || Exists(CardFile(call)));
        return;
    }
    RC_ASSERT(result.deleted == 1);
    RC_ASSERT(done.logWritten);
    const auto size = static_cast<size_t>(CardRecordSize(devType_));
    const auto slot = static_cast<size_t>(row.slot);
    RC_ASSERT(slot < slots_.size());
    RC_ASSERT(slots_[slot].call == row.call);
    std::string expected = before;
    // Deleting clears the valid byte at offset 0 and leaves the record in place, so later slot
    // offsets stay the same.
    expected[slot * size] = 0;
    RC_ASSERT(after == expected);
    slots_[slot].valid = false;
    // The recording leaves the card with its record, and `CheckArchive` then expects its file to
    // be gone.
    recordingsOnCard_.erase(row.call);
    row.valid = false;
}

namespace {

// Listens to a backup run and records each record's result under the position the run last
// reported as starting. If `pullAt` is given, the card folder is renamed to "<card>.away" when
// that position starts, so later records find no card. It is put back by `PutCardBack` or the
// destructor.
class RunWatcher : public BackupRunListener {
public:
    RunWatcher(fs::path card, std::optional<int> pullAt)
        : card_(std::move(card)), pullAt_(pullAt) {}
    ~RunWatcher() override { PutCardBack(); }
    RunWatcher(const RunWatcher&) = delete;
    RunWatcher& operator=(const RunWatcher&) = delete;

    void RecordStarting(size_t position) override {
        position_ = position;
        if (pullAt_ && static_cast<int>(position) == *pullAt_ && !pulled_) {
            fs::rename(card_, Away());
            pulled_ = true;
        }
    }
    void RecordFinished(const BackupRecordResult& result) override {
        // A run must report each position at most once.
        RC_ASSERT(results.count(position_) == 0u);
        results[position_] = result;
    }
    void PutCardBack() {
        if (pulled_) {
            fs::rename(Away(), card_);
            pulled_ = false;
        }
    }

    std::map<size_t, BackupRecordResult> results;  // by the record's position in the run

private:
    fs::path Away() const { return card_.string() + ".away"; }

    fs::path card_;
    std::optional<int> pullAt_;
    bool pulled_ = false;
    size_t position_ = 0;
};

}  // namespace

// Runs a backup, of the chosen rows or of every row, through `RunBackup`, then checks each
// reported result against what the model expects.
void UserArchive::BackUp(const BackupRequest& request) {
    if (!program_) {
        return;  // the card has not been read yet
    }
    std::vector<int> source;  // rows, in list order
    // Picks are mapped onto shown rows modulo their count. The set drops repeats and sorts them,
    // so the selection runs in list order.
    if (request.selection) {
        const auto shown = ShownRows();
        if (shown.empty()) {
            return;
        }
        std::set<int> picked;
        for (int pick : request.picks) {
            picked.insert(shown[static_cast<size_t>(pick) % shown.size()]);
        }
        source.assign(picked.begin(), picked.end());
    } else {
        // A full run covers every row, deleted ones included, matching `CardRecordsSource` over
        // all loaded records.
        for (size_t i = 0; i < rows_.size(); ++i) {
            source.push_back(static_cast<int>(i));
        }
    }
    std::vector<CallRecord*> records;
    for (int row : source) {
        records.push_back(rows_[static_cast<size_t>(row)].record);
    }

    BackupRunSettings settings;
    settings.backupPath = backupPath_;
    settings.devType = devType_;
    settings.move = request.move;
    settings.cardLogPath = CallLogPath();
    // Passes the log as it was read, so the run can see that the card changed since then.
    settings.cardLogAsRead = program_->CardLogAsRead();
    settings.cardFiles = BindDriveToFolder(drive_, card_);
    size_t storedBefore = 0;
    // Counts every stored record, valid or not, so appends can be checked as the exact growth.
    ReadStore(&storedBefore);

    RunWatcher watcher(card_, request.pullCardAt);
    BackupRunSummary summary;
    if (request.selection) {
        RecordPointersSource selected(records);
        summary = RunBackup(settings, selected, nullptr, &watcher);
    } else {
        CardRecordsSource all(program_->cardRecords);
        summary = RunBackup(settings, all, nullptr, &watcher);
    }
    // The card goes back before the checks below read it.
    watcher.PutCardBack();
    RC_ASSERT(summary.end == BackupRunEnd::kCompleted);
    RC_ASSERT(watcher.results.size() <= source.size());

    // Each record against what the user expects of it.
    std::map<std::string, size_t> seen;  // calls without recording met so far in this run
    size_t appended = 0;
    for (size_t i = 0; i < source.size(); ++i) {
        const Row& row = rows_[static_cast<size_t>(source[i])];
        // The run numbers records from 1: source index 0 is position 1.
        const size_t position = i + 1;
        auto reported = watcher.results.find(position);
        if (!row.valid) {
            // A record the user deleted is never backed up; the run may pass over it silently.
            RC_ASSERT(reported == watcher.results.end() || !reported->second.Appended());
            continue;
        }
        if (reported == watcher.results.end()) {
            RC_FAIL("the run said nothing of record " + std::to_string(position));
        }
        const BackupRecordResult& result = reported->second;
        // Once the card is pulled, it stays away for that record and every later one.
        const bool pulled = request.pullCardAt && static_cast<int>(position) >= *request.pullCardAt;
        const Call& call = calls_[static_cast<size_t>(row.call)];
        const std::string key = Key(call);
        // Touching the key creates an empty mark set. `CheckArchive` ignores empty sets.
        auto& stored = stored_[key];
        if (result.Appended()) {
            ++appended;
        }
        if (call.recorded) {
            const bool onCard = recordingsOnCard_.count(row.call) != 0 && !pulled;
            if (!stored.empty()) {
                // One recording, one call: never stored twice.
                RC_ASSERT(!result.Appended());
                if (onCard) {
                    RC_ASSERT(result.outcome == BackupOutcome::kAlreadyInStore);
                }
            } else if (onCard) {
                RC_ASSERT(result.Appended());
                stored.insert(row.marked);
                callOfKey_[key] = row.call;
            } else if (pulled || row.record->recordSeconds > 0) {
                // The card logged a recording that is not there (gone since the card was read,
                // moved off it before): a failure, never a placeholder.
                RC_ASSERT(!result.ReachedStore());
            } else {
                // Named, but logged without length: the recorder may never have written it.
                RC_ASSERT(result.Appended());
                stored.insert(row.marked);
                // -1 marks a placeholder: `CheckArchive` then expects the stored copy to be an
                // empty file.
                callOfKey_[key] = -1;  // a placeholder stands for it
            }
            // The card file may be removed only by a moving backup, and only once the store holds
            // that call.
            if (result.cardFileRemoved) {
                RC_ASSERT(request.move);
                RC_ASSERT(!stored.empty());
                recordingsOnCard_.erase(row.call);
            } else if (request.move && onCard && result.ReachedStore()) {
                RC_FAIL("a moved recording stayed on the card");
            }
        } else {
            // For calls without a recording, occurrence n in this run is appended only if the
            // store holds fewer than n. Two identical unrecorded records against one stored copy
            // give one skip, then one append.
            const size_t occurrence = ++seen[key];
            if (stored.size() >= occurrence) {
                RC_ASSERT(!result.Appended());
            } else if (pulled || !callLogPresent_) {
                // With the card (or its call log) gone, nothing more is taken from it.
                RC_ASSERT(!result.Appended());
            } else {
                RC_ASSERT(result.Appended());
                stored.insert(row.marked);
            }
            callOfKey_[key] = row.call;
        }
    }
    // The summary count, the model count and the real growth of the store must all agree.
    RC_ASSERT(summary.appended == appended);
    size_t storedAfter = 0;
    ReadStore(&storedAfter);
    RC_ASSERT(storedAfter == storedBefore + appended);

    const bool logThere = Exists(CallLogPath());
    // The run reports deleting the call log exactly when the log existed and is now gone.
    RC_ASSERT(summary.callLogDeleted == (callLogPresent_ && !logThere));
    if (summary.callLogDeleted) {
        RC_ASSERT(request.move && !request.selection);
        // Only once every call of the card is safe in the store.
        std::map<std::string, size_t> onCard;
        for (const Slot& slot : slots_) {
            if (slot.valid) {
                ++onCard[Key(calls_[static_cast<size_t>(slot.call)])];
            }
        }
        for (const auto& [key, count] : onCard) {
            const size_t have = stored_[key].size();
            // A recording needs one stored copy however many records name it. An unrecorded key
            // needs as many stored copies as there are valid records for it on the card.
            RC_ASSERT(have >= (key.starts_with("recording ") ? 1 : count));
        }
        // With the log gone, the model keeps no slots, and later card writes start a new log.
        slots_.clear();
        callLogPresent_ = false;
        ++callLogEdition_;
    }
}

// Reads every call-log file in the store folder for this card type, in name order. A missing
// folder gives nothing because the error code is swallowed. Each record's index is its position
// within its own file. All records are counted into `allRecords`, but only records whose valid
// byte is 1 are returned.
std::vector<UserArchive::StoredRecord> UserArchive::ReadStore(size_t* allRecords) const {
    std::vector<StoredRecord> out;
    size_t all = 0;
    const fs::path logs = dir_.Path() / "backup" /
                          (devType_ == 1 ? "VeskDeviceBackupT" : "VeskDeviceBackup") / "CallLog";
    std::error_code ec;
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(logs, ec)) {
        files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
        const std::string bytes = Bytes(file);
        // A stored log must hold whole records only.
        RC_ASSERT(bytes.size() % kCallRecordSize == 0u);
        for (size_t at = 0; at + kCallRecordSize <= bytes.size(); at += kCallRecordSize) {
            ++all;
            CallRecord record{};
            std::memcpy(&record, bytes.data() + at, kCallRecordSize);
            record.index = static_cast<int32_t>(at / kCallRecordSize);
            if (record.valid == 1) {
                out.push_back({record, file});
            }
        }
    }
    if (allRecords != nullptr) {
        *allRecords = all;
    }
    return out;
}

// Loads a second `RecordStore` that shows the backups rather than the card, for actions that work
// in the backups view.
std::unique_ptr<RecordStore> UserArchive::LoadBackupsView() const {
    auto view = std::make_unique<RecordStore>();
    cli::RecordSourceArgs source;
    source.fromBackups = true;
    source.backups.given = backupPath_;
    source.backups.path = backupPath_;
    source.type.value = devType_;
    RC_ASSERT(cli::LoadRecordSource(*view, source).has_value());
    return view;
}

// Finds the first valid stored record with this key and mark, then the view's record with the same
// index whose start year and month match the first six characters of that log's file name. If no
// view record matches, nullptr is returned.
CallRecord* UserArchive::FindInBackupsView(RecordStore& view, const std::string& key,
                                           bool marked) const {
    for (const StoredRecord& stored : ReadStore()) {
        if (KeyOfStored(stored.record) != key || (stored.record.marked == 1) != marked) {
            continue;
        }
        const std::string month = stored.log.filename().string().substr(0, 6);
        for (auto& shown : view.backupRecords) {
            char shownMonth[16];
            std::snprintf(shownMonth, sizeof shownMonth, "%04d%02d", shown->startTime.year,
                          shown->startTime.month);
            if (shown->index == stored.record.index && month == shownMonth) {
                return shown.get();
            }
        }
    }
    return nullptr;
}

namespace {

// The stored calls the user can pick in the backups view: a key and a mark each.
std::vector<std::pair<std::string, bool>> StoredChoices(
    const std::map<std::string, std::multiset<bool>>& stored) {
    // Gives one choice per stored copy, so a key stored twice unmarked offers two choices.
    std::vector<std::pair<std::string, bool>> choices;
    for (const auto& [key, marks] : stored) {
        for (bool mark : marks) {
            choices.emplace_back(key, mark);
        }
    }
    return choices;
}

}  // namespace

// Toggles the mark of one stored call in the backups view. The mark must be rewritten in place, so
// the store's record count must not change.
void UserArchive::MarkInBackups(int choice) {
    const auto choices = StoredChoices(stored_);
    if (choices.empty()) {
        return;
    }
    const auto& [key, marked] = choices[static_cast<size_t>(choice) % choices.size()];
    auto view = LoadBackupsView();
    CallRecord* record = FindInBackupsView(*view, key, marked);
    if (record == nullptr) {
        RC_FAIL("the backups view does not show the stored call " + key);
    }
    size_t before = 0;
    ReadStore(&before);
    const MarkResult result = SetMark(*view, *record, !marked);
    RC_ASSERT(result.found);
    RC_ASSERT(!result.busy);
    if (!result.written) {
        RC_FAIL("marking the stored call " + key + " was not written");
    }
    size_t after = 0;
    ReadStore(&after);
    RC_ASSERT(after == before);
    auto& marks = stored_[key];
    // Only one instance of the old mark is replaced, because a key may hold several copies.
    marks.erase(marks.find(marked));
    marks.insert(!marked);
}

void UserArchive::DeleteInBackups(int choice) {
    const auto choices = StoredChoices(stored_);
    if (choices.empty()) {
        return;
    }
    // Copied rather than bound by reference, since `stored_` entries may be erased below.
    const auto [key, marked] = choices[static_cast<size_t>(choice) % choices.size()];
    auto view = LoadBackupsView();
    CallRecord* record = FindInBackupsView(*view, key, marked);
    if (record == nullptr) {
        RC_FAIL("the backups view does not show the stored call " + key);
    }
    // The copy's path is taken before deleting, because the deletion may change the record.
    const fs::path copy = FieldUtf8(record->filePath);
    CallRecord* const records[] = {record};
    const DeleteResult result = DeleteRecords(*view, records);
    RC_ASSERT(result.records.size() == 1u);
    const RecordDeletion& done = result.records.front();
    // As on the card, a marked stored call is skipped.
    if (marked) {
        RC_ASSERT(done.outcome == DeleteOutcome::kSkippedMarked);
        RC_ASSERT(result.deleted == 0);
        return;
    }
    if (done.outcome != DeleteOutcome::kDeleted) {
        RC_FAIL("deleting the stored call " + key + " failed");
    }
    RC_ASSERT(result.deleted == 1);
    if (!done.logWritten) {
        RC_FAIL("the stored call " + key + " was reported deleted, but its record stays");
    }
    // A deleted recording must take its stored copy with it. Copies of calls without a recording
    // are not checked here.
    if (key.starts_with("recording ") && Exists(copy)) {
        RC_FAIL("the stored call " + key + " was deleted, but its copy stays");
    }
    auto& marks = stored_[key];
    // Only unmarked copies reach this point, so one unmarked instance is removed, and the key is
    // removed once it has no copies left.
    marks.erase(marks.find(false));
    if (marks.empty()) {
        stored_.erase(key);
    }
}

// Cuts the call log to `kept` whole records, where `kept` runs from 0 to the slot count, plus a
// torn piece of the next record when one exists. With 3 slots, keep 7 gives 7 % 4 = 3 records and
// no torn bytes, while keep 5 gives 1 record plus `tornBytes` modulo the record size. Then it runs
// the repair on the card.
void UserArchive::TruncateAndRepair(int keep, int tornBytes) {
    const auto size = static_cast<size_t>(CardRecordSize(devType_));
    const size_t kept = static_cast<size_t>(keep) % (slots_.size() + 1);
    std::string log = ReadCallLog();
    log.resize(log.size() / size * size);
    const size_t torn = kept < slots_.size() ? static_cast<size_t>(tornBytes) % size : 0;
    log.resize(kept * size + torn);
    test::WriteFileBytes(CallLogPath(), log);
    slots_.resize(kept);
    // Writing the file creates it even if a moving backup had deleted it, so the log counts as
    // present again.
    callLogPresent_ = true;
    ++callLogEdition_;

    const RepairSummary summary = RepairCallLog(card_);
    RC_ASSERT(summary.Done());
    AfterRepairReadBack(kept);
}

void UserArchive::AfterRepairReadBack(size_t kept) {
    const auto size = static_cast<size_t>(CardRecordSize(devType_));
    const std::string log = ReadCallLog();
    // A torn record may stay at the end, but nothing may be written after it.
    if (log.size() % size != 0 && log.size() > (kept + 1) * size) {
        RC_FAIL("the repair wrote after a torn record (" + std::to_string(log.size()) + " bytes)");
    }
    // Every recording on the card that no kept record names gets exactly one record.
    std::set<std::string> named;
    for (const Slot& slot : slots_) {
        if (slot.valid) {
            named.insert(calls_[static_cast<size_t>(slot.call)].path);
        }
    }
    std::multiset<int> expected;
    for (int call : recordingsOnCard_) {
        if (named.count(calls_[static_cast<size_t>(call)].path) == 0) {
            expected.insert(call);
        }
    }
    std::multiset<int> rebuilt;
    std::vector<int> order;
    // Walks the whole records after the kept ones. Each must be valid and name a recording still
    // on the card.
    for (size_t at = kept * size; at + size <= log.size(); at += size) {
        const std::string stored = CardRecordRecordingPath(
            reinterpret_cast<const uint8_t*>(log.data() + at), devType_, drive_);
        int found = -1;
        for (int call : recordingsOnCard_) {
            const Call& c = calls_[static_cast<size_t>(call)];
            if (stored == std::string{drive_, ':', '\\'} + c.path) {
                found = call;
            }
        }
        if (found < 0) {
            RC_FAIL("the repair added a record naming " + stored);
        }
        RC_ASSERT(log[at] == 1);
        rebuilt.insert(found);
        order.push_back(found);
    }
    RC_ASSERT(rebuilt == expected);
    for (int call : order) {
        // Each rebuilt record becomes a valid slot taking its mark from byte 3. The slots grow in
        // file order, so `slots_.size()` is the index of the record being added.
        slots_.push_back({call, true, log[slots_.size() * size + 3] == 1});
    }
}

// Compares the whole card and store with the model. On the card, byte 0 of each record holds the
// valid flag and byte 3 the mark, and each recorded call must name "<drive>:\\" followed by its
// path. Recording files must exist exactly for `recordingsOnCard_`, with their bytes unchanged.
void UserArchive::CheckArchive() const {
    // The card: its call log record by record, and its recordings.
    const bool logThere = Exists(CallLogPath());
    RC_ASSERT(logThere == callLogPresent_);
    if (logThere) {
        const auto size = static_cast<size_t>(CardRecordSize(devType_));
        const std::string log = ReadCallLog();
        RC_ASSERT(log.size() / size == slots_.size());
        for (size_t i = 0; i < slots_.size(); ++i) {
            const char* record = log.data() + i * size;
            RC_ASSERT((record[0] == 1) == slots_[i].valid);
            RC_ASSERT((record[3] == 1) == slots_[i].marked);
            const Call& call = calls_[static_cast<size_t>(slots_[i].call)];
            if (call.recorded) {
                const std::string named = CardRecordRecordingPath(
                    reinterpret_cast<const uint8_t*>(record), devType_, drive_);
                const std::string expected = std::string{drive_, ':', '\\'} + call.path;
                RC_ASSERT(named == expected);
            }
        }
    }
    for (size_t id = 0; id < calls_.size(); ++id) {
        const Call& call = calls_[id];
        if (!call.recorded) {
            continue;
        }
        const bool there = recordingsOnCard_.count(static_cast<int>(id)) != 0;
        RC_ASSERT(Exists(CardFile(call)) == there);
        if (there) {
            RC_ASSERT(Bytes(CardFile(call)) == call.recording);
        }
    }

    // The store: each call once, with its mark and its recording's bytes.
    std::map<std::string, std::multiset<bool>> actual;
    // For keys the model knows, each stored copy must exist. It must hold the recording's bytes,
    // or be empty for a placeholder or a call without recording.
    for (const StoredRecord& stored : ReadStore()) {
        const std::string key = KeyOfStored(stored.record);
        actual[key].insert(stored.record.marked == 1);
        const fs::path copy = FieldUtf8(stored.record.filePath);
        auto call = callOfKey_.find(key);
        if (call == callOfKey_.end()) {
            continue;  // reported below as a call the store should not hold
        }
        if (!Exists(copy)) {
            RC_FAIL("the stored call " + key + " names a missing file " + copy.string());
        }
        if (key.starts_with("recording ") && call->second >= 0) {
            if (Bytes(copy) != calls_[static_cast<size_t>(call->second)].recording) {
                RC_FAIL("the stored copy " + copy.string() + " differs from the recording");
            }
        } else {
            RC_ASSERT(fs::file_size(copy) == 0u);
        }
    }
    // Empty mark sets, left by lookups in `BackUp`, are not counted as expected calls.
    std::map<std::string, std::multiset<bool>> expected;
    for (const auto& [key, marks] : stored_) {
        if (!marks.empty()) {
            expected[key] = marks;
        }
    }
    if (actual != expected) {
        RC_FAIL("the store holds\n" + Describe(actual) + "but the user expects\n" +
                Describe(expected));
    }
    // What `orvix-cli backups --check` reports.
    const DuplicateScan duplicates = FindStoreDuplicates(backupPath_, devType_);
    RC_ASSERT(duplicates.unreadableLogs.empty());
    if (!duplicates.calls.empty()) {
        RC_FAIL("the duplicate check lists " + duplicates.calls.front().key);
    }
}

}  // namespace orvix::model
