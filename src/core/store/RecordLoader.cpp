/*
 * Loads the store's lists from the card's call log or from the backup month logs, then chooses the
 * shown list and hands its records to the panes. ReadCardNext or LoadBackups set what to read in
 * the store (cardLogPath, readingCard, backupMonths), and StartLoader marks the store busy and
 * runs RunLoader on a worker thread or inline. RunLoader reads through ReadSource, LoadCardFile,
 * LoadBackupFile and ReadRecords, publishes a LoadReport, may run an automatic backup, and then
 * either finishes or distributes the rows in batches, on a thread of its own for a large list.
 * Stopping looks at closing_, the store's stopRequested and cardLoadCancelled_. Thread handles are
 * guarded by threadsMutex_ and the report by reportMutex_.
 */
#include "core/store/RecordLoader.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <new>
#include <system_error>
#include <utility>

#include "core/platform/File.h"
#include "core/platform/FileFingerprint.h"
#include "core/platform/TextCodec.h"
#include "core/store/BackupLocation.h"
#include "core/store/CallLogLimits.h"
#include "core/store/CardCallLog.h"
#include "core/store/RecordCategory.h"
#include "core/store/RecordingFileName.h"
#include "core/store/ShownList.h"

namespace orvix {

namespace {

// About 1 MiB per read.
constexpr size_t kReadBytes = 1 << 20;
// Progress moves at most this many times per file.
constexpr int64_t kProgressSteps = 200;
// Rows go to RowsAdded in batches of this many, and distribution progress moves only when a batch
// is flushed.
constexpr size_t kRowBatch = 512;

// Used when the constructor gets null events, so that events_ always has a target; it reports no
// main window, so the pane steps below are skipped.
class NoMainWindow final : public LoaderEvents {
public:
    bool HasMainWindow() const override { return false; }
};

// One function-local instance, shared by every loader built without events.
NoMainWindow& NoEvents() {
    static NoMainWindow events;
    return events;
}

// Progress calls take an int, so larger counts are clamped: 3,000,000,000 becomes 2,147,483,647.
int ClampToInt(int64_t n) {
    return n > INT32_MAX ? INT32_MAX : static_cast<int>(n);
}

// 48 bytes hold two 64-bit decimals and the slash; done 5 of 12 gives "5/12".
std::string CountText(int64_t done, int64_t total) {
    char text[48];
    std::snprintf(text, sizeof text, "%lld/%lld", static_cast<long long>(done),
                  static_cast<long long>(total));
    return text;
}

// "%s %d/%d" with the card path of a record kept, else "%d/%d".
std::string ProgressText(const CallRecord* kept, int64_t done, int64_t total) {
    // A skipped record passes null, so its progress line shows only the count.
    if (kept == nullptr) {
        return CountText(done, total);
    }
    std::string text = FieldUtf8(kept->cardPath);
    text += ' ';
    text += CountText(done, total);
    return text;
}

// Reads a file of fixed-size records in large chunks. Records are handed out one by one; a
// short read ends the file at the last whole record read.
class RecordReader {
public:
    // With a hasher, every record handed out is hashed in file order as it is read.
    RecordReader(const File& file, size_t recordSize, int64_t count,
                 FingerprintHasher* hasher = nullptr)
        : file_(file),
          hasher_(hasher),
          recordSize_(recordSize),
          count_(count),
          buffer_(std::max<size_t>(1, kReadBytes / recordSize) * recordSize) {}

    // The next record, or null at the end.
    const uint8_t* Next() {
        // count_ shrinks to next_ after a short read, so every later call returns null at once.
        if (next_ >= count_) {
            return nullptr;
        }
        // When the buffer is used up it is refilled from the file offset of record next_, asking
        // for no more than the bytes of the records still expected.
        if (pos_ >= filled_) {
            int64_t want = std::min<int64_t>(static_cast<int64_t>(buffer_.size()),
                                             (count_ - next_) * static_cast<int64_t>(recordSize_));
            int64_t got = file_.ReadAt(next_ * static_cast<int64_t>(recordSize_), buffer_.data(),
                                       static_cast<size_t>(want));
            // Less than one whole record came back: a negative result is a read error, while 0 or
            // a partial record means the file ended early; either way the file is taken to end at
            // next_.
            if (got < static_cast<int64_t>(recordSize_)) {
                failed_ = got < 0;
                count_ = next_;
                return nullptr;
            }
            // A trailing partial record is dropped: with 100-byte records and 250 bytes read, 200
            // are used, and the next refill starts at the offset of the record after them.
            filled_ = static_cast<size_t>(got) / recordSize_ * recordSize_;
            pos_ = 0;
            // Because refills start where the last whole record ended, the hasher sees each whole
            // record exactly once, in file order.
            if (hasher_ != nullptr) {
                hasher_->Add(buffer_.data(), filled_);
            }
        }
        const uint8_t* record = buffer_.data() + pos_;
        pos_ += recordSize_;
        ++next_;
        return record;
    }

    // A read failed (rather than the file ending early).
    bool Failed() const { return failed_; }

private:
    // Held by reference: the file must outlive the reader.
    const File& file_;
    FingerprintHasher* hasher_;
    size_t recordSize_;
    int64_t count_;
    std::vector<uint8_t> buffer_;
    // Index of the next record to hand out; pos_ is its offset in the buffer and filled_ the bytes
    // of whole records the buffer holds.
    int64_t next_ = 0;
    size_t pos_ = 0;
    size_t filled_ = 0;
    bool failed_ = false;
};

// Reports progress at most kProgressSteps times a file, and always for the last record.
class ProgressThrottle {
public:
    // The step is total/200, at least 1: 1000 records report every 5th, while 150 records, or 0,
    // report every one.
    explicit ProgressThrottle(int64_t total)
        : total_(total), step_(std::max<int64_t>(1, total / kProgressSteps)) {}
    // The last record is reported even when it falls between steps: for 1001 records with step 5,
    // record 1001 is reported.
    bool Due(int64_t done) const { return done == total_ || done % step_ == 0; }

private:
    int64_t total_;
    int64_t step_;
};

// The fingerprint of a file whose first `recordBytes` bytes the hasher has seen: the bytes after
// the last whole record are added. Nothing when the records were not all read.
std::optional<FileFingerprint> FinishFingerprint(const File& file, FingerprintHasher& hasher,
                                                 int64_t recordBytes) {
    // The hasher must have seen every record's bytes; it has seen fewer when the reader ended
    // early because the file came up short.
    if (hasher.Finish().size != recordBytes) {
        return std::nullopt;
    }
    std::array<unsigned char, 4096> buffer{};
    // The tail after the last whole record is hashed in 4 KiB reads until the end, so a 1003-byte
    // file of 100-byte records gets its last 3 bytes in the fingerprint.
    for (int64_t at = recordBytes;;) {
        const int64_t got = file.ReadAt(at, buffer.data(), buffer.size());
        // A read error in the tail leaves no fingerprint at all.
        if (got < 0) {
            return std::nullopt;
        }
        if (got == 0) {
            return hasher.Finish();
        }
        hasher.Add(buffer.data(), static_cast<size_t>(got));
        at += got;
    }
}

// Negative, so never mistaken for a record count, which is 0 or more.
constexpr int64_t kUnreadableFile = -1;
constexpr int64_t kTooLargeFile = -2;

// Opens a file of `recordSize`-byte records: their count, kUnreadableFile or kTooLargeFile. Only a
// regular file is opened, so a FIFO or a device named like a call log is never waited on.
int64_t OpenRecordFile(const std::string& path, size_t recordSize, File& file) {
    // Checked by path before anything is opened.
    if (!IsRegularFile(path)) {
        return kUnreadableFile;
    }
    file = File::OpenRead(path);
    // A file that cannot be opened and one whose size cannot be read are both unreadable.
    const int64_t size = file.IsOpen() ? file.Size() : -1;
    if (size < 0) {
        return kUnreadableFile;
    }
    if (CallLogTooLarge(size, static_cast<int64_t>(recordSize))) {
        return kTooLargeFile;
    }
    // Bytes that do not make up a whole record are not counted: 1003 bytes of 100-byte records
    // give 10.
    return size / static_cast<int64_t>(recordSize);
}

// The list's zeroed record to parse into, reused while records are skipped; null when memory ran
// out.
CallRecord* SpareRecord(RecordList& list) {
    // Spare throws only when it needs a new block; null lets ReadRecords return kOutOfMemory
    // without unwinding the load.
    try {
        return &list.Spare();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

}  // namespace

RecordLoader::RecordLoader(RecordStore& store, LoaderEvents* events, VolumeTable& volumes)
    : RecordLoader(store, events, volumes, Options{}) {}

// events_ is a reference bound here, to NoEvents() when events is null.
RecordLoader::RecordLoader(RecordStore& store, LoaderEvents* events, VolumeTable& volumes,
                           Options options)
    : store_(store),
      events_(events != nullptr ? *events : NoEvents()),
      volumes_(volumes),
      options_(std::move(options)),
      rebuilder_(store, events_, volumes) {}

// Stopping and joining here keeps a worker from running on a destroyed loader.
RecordLoader::~RecordLoader() {
    Stop();
}

// Both flags are set under threadsMutex_, the lock StartLoader and DistributeRecords hold while
// they recheck closing_ and start a thread, so no new thread can start unseen once this returns.
void RecordLoader::Stop() {
    {
        std::lock_guard lock(threadsMutex_);
        closing_ = true;
        store_.stopRequested = true;
    }
    WaitForWorkers();
}

// True on the program's close, on a stop request, or when a card read was cancelled.
bool RecordLoader::Stopping() const {
    return closing_ || store_.stopRequested || cardLoadCancelled_;
}

// Only a running card read can be cancelled; an idle loader or a backup read ignores the call.
void RecordLoader::CancelCardLoad() {
    if (store_.LoaderBusy() && store_.readingCard) {
        cardLoadCancelled_ = true;
    }
}

// Marks the report stopped, hides progress, clears the panes when there is a main window, and
// leaves the store idle.
void RecordLoader::EndCancelledLoad() {
    ReportStopped();
    events_.ProgressHidden();
    if (events_.HasMainWindow()) {
        events_.PanesCleared();
    }
    FinishLoad();
}

LoadReport RecordLoader::LastLoadReport() const {
    std::lock_guard lock(reportMutex_);
    return lastReport_;
}

// lastReport_ is guarded because LastLoadReport may be asked on another thread while a load runs.
void RecordLoader::PublishReport(LoadReport report) {
    std::lock_guard lock(reportMutex_);
    lastReport_ = std::move(report);
}

// Keeps the report's other fields; only the stopped flag is set.
void RecordLoader::ReportStopped() {
    std::lock_guard lock(reportMutex_);
    lastReport_.stopped = true;
}

// Handles are moved out under the lock and joined outside it, so a running loader can still take
// threadsMutex_ to start a distribution; the loop repeats until neither handle is joinable.
void RecordLoader::WaitForWorkers() {
    // The loader may start the distribution thread while we wait for it, so take turns.
    for (;;) {
        std::jthread loader;
        std::jthread distribution;
        {
            std::lock_guard lock(threadsMutex_);
            loader = std::move(loaderThread_);
            distribution = std::move(distributionThread_);
        }
        if (!loader.joinable() && !distribution.joinable()) {
            break;
        }
        if (loader.joinable()) {
            loader.join();
        }
        if (distribution.joinable()) {
            distribution.join();
        }
    }
    // The rebuilder's work is awaited last, after both threads have ended.
    rebuilder_.Wait();
}

// Clears the card list, rescans the volumes and, when a card is found, records it as the next read
// and starts the loader.
void RecordLoader::DetectCard() {
    // The card watch never runs during a load; should it, the loader's list is left alone.
    if (store_.rebuildRunning || store_.LoaderBusy()) {
        return;
    }
    if (store_.DevType() == 1) {
        events_.PhoneBookPageDisabled();
    }
    store_.cardRecords.Clear();
    volumes_.Rescan();
    auto card = FindCard(volumes_, options_.space);
    // No card: the card list stays empty and no load starts.
    if (!card) {
        return;
    }
    const int devType = DeviceTypeOfCard(card->root);
    // Must come before StartLoader: RunLoader reads readingCard and cardLogPath from the store.
    ReadCardNext(card->callLogPath, card->drive, devType);
    if (events_.HasMainWindow()) {
        events_.CardDetected(card->drive, devType);
    }
    events_.DeviceTypeDecided(devType);
    StartLoader();
}

// 1 when a load started (or ran inline); 0 when one is already running or none could start.
int RecordLoader::LoadCard(std::string callLogPath, char drive, int devType) {
    if (store_.LoaderBusy()) {
        return 0;  // the running load reads the card it was given
    }
    ReadCardNext(std::move(callLogPath), drive, devType);
    return StartLoader();
}

// readingCard true sends ReadSource down its card branch.
void RecordLoader::ReadCardNext(std::string callLogPath, char drive, int devType) {
    store_.cardLogPath = std::move(callLogPath);
    store_.UseCard(drive, devType);
    store_.readingCard = true;
}

// False when the card is already shown; otherwise the card list is shown, with 1 when its drive
// holds a phone book and 0 when not.
bool RecordLoader::ShowCard() {
    if (!store_.ShowingBackup()) {
        return false;
    }
    store_.ShowCard(PhoneBookPresent(store_.CardDrive()) ? 1 : 0);
    return true;
}

// Scans the backup log folder for names ending in the backup suffix and reads each one's month
// from its first six characters; returns 1 when such a file exists and 0 when none does.
int RecordLoader::LoadBackups() {
    std::vector<int32_t> months;
    bool found = false;
    auto folder = NativePath(BackupLogFolder(store_.BackupPath(), store_.DevType()), volumes_);
    std::error_code ec;
    if (folder) {
        std::filesystem::directory_iterator it(*folder, ec);
        // increment(ec) ends the scan on an error instead of throwing; files seen so far still
        // count.
        for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
            std::string name = it->path().filename().string();
            std::string_view suffix = kBackupLogSuffix;
            if (name.size() >= suffix.size() &&
                name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
                found = true;
                months.push_back(ReadDecimal(Utf8ToUtf16(name).substr(0, 6)));
            }
        }
    }
    // A running load owns the lists; the backups are not touched until it has ended.
    if (store_.LoaderBusy()) {
        return found ? 1 : 0;
    }
    store_.backupRecords.Clear();
    store_.backupMonths.clear();
    if (store_.DevType() == 1) {
        events_.PhoneBookPageDisabled();
    }
    if (!found) {
        return 0;
    }
    std::sort(months.begin(), months.end());
    // Two files naming the same month would load its records twice.
    months.erase(std::unique(months.begin(), months.end()), months.end());
    store_.backupMonths = std::move(months);
    // readingCard false sends ReadSource down its backup branch.
    store_.readingCard = false;
    // Returns 1 whether or not StartLoader managed to start.
    StartLoader();
    return 1;
}

int RecordLoader::StartLoader() {
    // Nothing starts while closing or when the store will not be marked busy.
    if (closing_ || !store_.MarkLoaderBusy()) {
        return 0;
    }
    cardLoadCancelled_ = false;
    // The inline option runs the whole load on the calling thread, and the call returns after it.
    if (options_.inlineLoader) {
        RunLoader();
        return 1;
    }
    std::lock_guard lock(threadsMutex_);
    // Rechecked under the lock: Stop may have set closing_ since the first check, and then the
    // busy mark is undone.
    if (closing_) {
        store_.MarkLoaderIdle();
        return 0;
    }
    if (loaderThread_.joinable()) {
        loaderThread_.join();  // a finished load's thread
    }
    try {
        loaderThread_ = std::jthread([this] { RunLoader(); });
    } catch (const std::system_error&) {
        store_.MarkLoaderIdle();
        return 0;
    }
    return 1;
}

RecordLoader::FileRead RecordLoader::LoadCardFile(const std::string& path, size_t recordSize,
                                                  char drive, int devType) {
    File file;
    const int64_t n = OpenRecordFile(path, recordSize, file);
    if (n < 0) {
        return n == kTooLargeFile ? FileRead::kTooLarge : FileRead::kUnreadable;
    }
    // An empty log counts as read, with the fingerprint of the file, and may queue a rebuild of
    // the card's log.
    if (n == 0) {
        store_.SetCardLogAsRead(FingerprintOf(file));
        if (options_.rebuildShortLogs) {
            QueueCallLogRebuild(drive);
        }
        return FileRead::kRead;
    }
    // A log holding records but none valid is loaded as empty, without a rebuild.
    RecordReader probe(file, recordSize, n);
    // The probe pass ends at the first record whose flag byte is 1; the main pass below reads
    // again from the start with a new reader.
    bool anyValid = false;
    while (const uint8_t* raw = probe.Next()) {
        if (Stopping()) {
            return FileRead::kStopped;
        }
        if (raw[0] == 1) {
            anyValid = true;
            break;
        }
    }
    // No valid record: the log counts as read without a rebuild, unless the probe hit a read
    // error.
    if (!anyValid) {
        store_.SetCardLogAsRead(FingerprintOf(file));
        return probe.Failed() ? FileRead::kUnreadable : FileRead::kRead;
    }
    // The fingerprint is of the very bytes the records come from, taken in the same pass: a call
    // log that differs from them in any byte is never deleted.
    FingerprintHasher hasher;
    RecordList& list = store_.cardRecords;
    const FileRead read = ReadRecords(
        file, recordSize, n, LoadSource::kCard, list,
        [&](const uint8_t* raw, int64_t i, CallRecord& spare) -> const CallRecord* {
            // A record not flagged 1 is skipped; the spare stays zero-filled for the next one.
            if (raw[0] != 1) {
                return nullptr;
            }
            spare.index = static_cast<int32_t>(i);
            if (!ParseCardRecord(devType, std::span(raw, recordSize), &spare, drive,
                                 &store_.outlookContacts)) {
                // A record that fails to parse is zeroed whole, index included, so the spare is
                // zero-filled again as the next record expects.
                std::memset(&spare, 0, sizeof(CallRecord));
                return nullptr;
            }
            return &list.AppendSpare();
        },
        &hasher);
    // Only a complete read sets a fingerprint; otherwise the one cleared in ReadSource stays
    // cleared.
    if (read == FileRead::kRead) {
        store_.SetCardLogAsRead(
            FinishFingerprint(file, hasher, n * static_cast<int64_t>(recordSize)));
    }
    return read;
}

// Backup logs hold records in CallRecord's own layout, so each is copied whole, and its flag byte
// sits at rawRecord's offset within the struct.
RecordLoader::FileRead RecordLoader::LoadBackupFile(const std::string& path) {
    File file;
    const int64_t n = OpenRecordFile(path, kCallRecordSize, file);
    if (n < 0) {
        return n == kTooLargeFile ? FileRead::kTooLarge : FileRead::kUnreadable;
    }
    // An empty backup log adds nothing, and no fingerprint is kept for backups.
    if (n == 0) {
        return FileRead::kRead;
    }
    RecordList& list = store_.backupRecords;
    return ReadRecords(file, kCallRecordSize, n, LoadSource::kBackups, list,
                       [&](const uint8_t* raw, int64_t i, CallRecord& spare) -> const CallRecord* {
                           if (raw[offsetof(CallRecord, rawRecord)] != 1) {
                               return nullptr;
                           }
                           std::memcpy(&spare, raw, kCallRecordSize);
                           ApplyBackupTextLimits(spare);
                           // Overwritten after the copy: the record's index is its position in
                           // this month's file, where commands write it.
                           spare.index = static_cast<int32_t>(i);
                           return &list.AppendSpare();
                       });
}

RecordLoader::FileRead RecordLoader::ReadRecords(const File& file, size_t recordSize, int64_t count,
                                                 LoadSource source, RecordList& list,
                                                 const TakeRecord& take,
                                                 FingerprintHasher* hasher) {
    RecordReader reader(file, recordSize, count, hasher);
    events_.ProgressShown(source, ClampToInt(count));
    ProgressThrottle progress(count);
    for (int64_t i = 0; i < count; ++i) {
        if (Stopping()) {
            return FileRead::kStopped;
        }
        const uint8_t* raw = reader.Next();
        if (raw == nullptr) {
            break;
        }
        // Each turn asks for the spare: when take did not append, the same zeroed record comes
        // back.
        CallRecord* spare = SpareRecord(list);
        if (spare == nullptr) {
            return FileRead::kOutOfMemory;
        }
        const CallRecord* kept = take(raw, i, *spare);
        if (progress.Due(i + 1)) {
            events_.ProgressChanged(ClampToInt(i + 1), ProgressText(kept, i + 1, count));
        }
    }
    // A file that merely ended early counts as read; only a read error makes it unreadable.
    return reader.Failed() ? FileRead::kUnreadable : FileRead::kRead;
}

// A bad_alloc from anywhere in the load, such as the list growing in AppendSpare, becomes
// kOutOfMemory.
RecordLoader::FileRead RecordLoader::LoadFile(const std::function<FileRead()>& load) {
    try {
        return load();
    } catch (const std::bad_alloc&) {
        return FileRead::kOutOfMemory;
    }
}

// Returns false when the load ends here as stopped.
bool RecordLoader::ReadSource(LoadReport& report) {
    // Notes a file not read; false when the load ends here (stopped, or out of memory).
    auto noted = [&report](FileRead read, const std::string& name) {
        // A file too large is listed as unreadable too, so it appears in both lists.
        if (read == FileRead::kUnreadable || read == FileRead::kTooLarge) {
            report.unreadableFiles.push_back(name);
        }
        if (read == FileRead::kTooLarge) {
            report.tooLargeFiles.push_back(name);
        }
        if (read == FileRead::kOutOfMemory) {
            report.outOfMemory = true;
        }
        return read != FileRead::kStopped && read != FileRead::kOutOfMemory;
    };
    const int devType = store_.DevType();
    if (store_.readingCard) {
        if (Stopping()) {
            return false;
        }
        const std::string& path = store_.cardLogPath;
        // Cleared before reading, so any read that does not complete leaves no fingerprint.
        store_.SetCardLogAsRead(std::nullopt);
        const FileRead read = LoadFile([&] {
            return LoadCardFile(path, static_cast<size_t>(CardRecordSize(devType)),
                                store_.CardDrive(), devType);
        });
        noted(read, path);
        // Only a stop ends the card read as stopped; out of memory is left to the report.
        return read != FileRead::kStopped;
    }
    const std::string backupPath = store_.BackupPath();
    for (int month : store_.backupMonths) {
        if (Stopping()) {
            return false;
        }
        const std::string stored = BackupLogPathForMonth(backupPath, devType, month);
        const auto path = NativePath(stored, volumes_);
        // A month whose path cannot be made native is unreadable, named by its stored path.
        const FileRead read =
            path ? LoadFile([&] { return LoadBackupFile(*path); }) : FileRead::kUnreadable;
        // A stop or out of memory ends the month loop; only the stop makes the load stopped.
        if (!noted(read, path.value_or(stored))) {
            return read != FileRead::kStopped;
        }
    }
    return true;
}

void RecordLoader::RunLoader() {
    store_.MarkLoaderBusy();
    const bool card = store_.readingCard;
    const int devType = store_.DevType();
    LoadReport report;
    // A stop that arrives after the last file also counts.
    report.stopped = !ReadSource(report) || Stopping();
    const bool stopped = report.stopped;
    PublishReport(std::move(report));
    if (stopped) {
        // Only a card cancel, and not the close, clears the panes and leaves the store idle here;
        // other stops just return.
        if (cardLoadCancelled_ && !closing_) {
            EndCancelledLoad();
        }
        return;
    }
    events_.ProgressHidden();

    LoadOutcome outcome{card, store_.cardRecords.Empty(), store_.ShowingBackup()};
    bool runStarted = false;
    // With an automatic backup the card is shown first, and afterBackupWait passes before the
    // shown list is chosen.
    if (WantsAutomaticBackup(outcome, events_.AutoBackupSetting(), events_.HasMainWindow())) {
        store_.ShowCard(devType);
        runStarted = events_.RunAutomaticBackup();
        std::this_thread::sleep_for(options_.afterBackupWait);
    }
    // Chooses, from the outcome and whether a backup run started, which list is shown and whether
    // its records go to the panes.
    ShownList shown = ChooseShownList(outcome, runStarted);
    if (shown.showingBackup) {
        store_.ShowBackups(devType);
    } else {
        store_.ShowCard(devType);
    }

    // Checked after the list is chosen: a close during the backup or the wait ends the load here.
    if (closing_) {
        ReportStopped();
        return;
    }
    events_.DiskStatusChanged();
    if (shown.distribute) {
        events_.ShowPane(kCategoryAll);
        DistributeRecords();
    } else {
        FinishLoad();
    }
}

void RecordLoader::FinishLoad() {
    store_.MarkLoaderIdle();
    events_.LoadFinished();
}

// The store stays busy through the distribution; without a main window the load just finishes.
void RecordLoader::DistributeRecords() {
    // Until the distribution has ended the lists are its own: commands wait.
    store_.MarkLoaderBusy();
    if (closing_) {
        ReportStopped();
        return;
    }
    if (!events_.HasMainWindow()) {
        FinishLoad();
        return;
    }
    events_.PanesCleared();
    // Only a list above the threshold gets a thread of its own, and stopRequested is reset first
    // so an old request does not end the new one.
    if (store_.CurrentRecordList().Count() > kDistributionThreadThreshold) {
        std::lock_guard lock(threadsMutex_);
        if (closing_) {
            ReportStopped();
            return;
        }
        store_.stopRequested = false;
        if (distributionThread_.joinable()) {
            distributionThread_.join();  // a finished distribution's thread
        }
        try {
            distributionThread_ = std::jthread([this] { Distribute(true); });
            return;
        } catch (const std::system_error&) {
            // No thread: distribute here.
        }
    }
    // A small list, or one whose thread could not be made, is distributed on this thread.
    Distribute(false);
}

// Walks the current list, turning each record flagged 1 and having categories into a row; rows go
// out in batches with progress whose total leaves out the unflagged records seen so far: 512 done
// of 1000 with 2 unflagged shows "512/998".
void RecordLoader::Distribute(bool onOwnThread) {
    RecordList& list = store_.CurrentRecordList();
    const int64_t count = static_cast<int64_t>(list.Count());
    events_.ProgressShown(store_.ShowingBackup() ? LoadSource::kBackups : LoadSource::kCard,
                          ClampToInt(count));
    std::vector<PaneRow> rows;
    rows.reserve(std::min<size_t>(kRowBatch, list.Count()));
    int64_t done = 0;
    int64_t failed = 0;
    for (auto& record : list) {
        // The program's close stops any distribution; a stop request only one on its own thread.
        if (closing_ || (onOwnThread && store_.stopRequested)) {
            ReportStopped();
            return;
        }
        if (cardLoadCancelled_) {
            EndCancelledLoad();
            return;
        }
        if (record->rawRecord[0] == 1) {
            CategorySet categories = CategoriesOf(*record);
            // A record with no category gets no row but still counts as done.
            if (!categories.Empty()) {
                rows.push_back({record.get(), categories});
            }
        } else {
            ++failed;
        }
        ++done;
        // Flushed on a full batch or at the last record; progress moves only then.
        if (rows.size() == kRowBatch || done == count) {
            if (!rows.empty()) {
                events_.RowsAdded(std::move(rows));
                // The moved-from vector is reset and reserved again before the next batch.
                rows = {};
                rows.reserve(kRowBatch);
            }
            events_.ProgressChanged(ClampToInt(done), CountText(done, count - failed));
            if (onOwnThread) {
                // On its own thread it yields after each batch to let other threads run.
                std::this_thread::yield();
            }
        }
    }
    // Hides progress, shows the all-records pane and leaves the store idle.
    events_.ProgressHidden();
    events_.ShowPane(kCategoryAll);
    FinishLoad();
}

bool RecordLoader::CardStillPresent() {
    // Rescanned first, so the answer reflects the volumes as they stand now.
    volumes_.Rescan();
    return orvix::CardStillPresent(store_.CardDrive(), volumes_, options_.space);
}

bool RecordLoader::PhoneBookPresent(char drive) const {
    return orvix::PhoneBookPresent(drive, volumes_);
}

void RecordLoader::QueueCallLogRebuild(char drive) {
    rebuilder_.QueueCallLogRebuild(drive);
}

}  // namespace orvix
