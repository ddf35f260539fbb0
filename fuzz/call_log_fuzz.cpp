// A whole call log through the record loader, as the program reads it: the card's CallLog.dat
// (128- or 256-byte records) or a month's backup log (1076-byte records). Input: one byte of
// set-up (bit 0 device type, bit 1 backup log instead of the card's, bit 2 with a main window
// that receives the rows, bits 3-4 language), then the file.
#include <cstring>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "core/settings/Settings.h"
#include "core/store/BackupLocation.h"
#include "core/store/CardCallLog.h"
#include "core/store/RecordLoader.h"
#include "core/store/RecordStore.h"

namespace {

using namespace orvix;

// Checks each loader callback as it arrives: progress positions must stay within the last
// announced total, and every row must carry a record whose non-empty category set equals
// CategoriesOf of that record. The counters feed the checks after the load.
class Events final : public LoaderEvents {
public:
    explicit Events(bool mainWindow) : mainWindow_(mainWindow) {}

    bool HasMainWindow() const override { return mainWindow_; }
    void ProgressShown(LoadSource /*source*/, int total) override {
        FUZZ_CHECK(total >= 0);
        total_ = total;
    }
    void ProgressChanged(int position, const std::string& /*text*/) override {
        // total_ holds the latest ProgressShown value; before any such call it is 0, so only
        // position 0 passes.
        FUZZ_CHECK(position >= 0 && position <= total_);
    }
    void PanesCleared() override { ++panesCleared; }
    void RowsAdded(std::vector<PaneRow> batch) override {
        for (const PaneRow& row : batch) {
            FUZZ_CHECK(row.record != nullptr && !row.categories.Empty());
            FUZZ_CHECK(row.categories.Mask() == CategoriesOf(*row.record).Mask());
        }
        rows += batch.size();
    }
    void LoadFinished() override { ++finished; }

    int panesCleared = 0;
    size_t rows = 0;
    int finished = 0;

private:
    bool mainWindow_;
    int total_ = 0;
};

// Built once per process: an empty card folder, plus one backup CallLog folder for each device
// type, so every input finds the same layout.
struct Fixture {
    std::filesystem::path cardLog;
    std::string backupPath;
    VolumeTable volumes;  // no mounts: nothing here may reach a real drive

    // Both paths lie in scratch and nothing here creates them.
    Fixture() : volumes(fuzz::Scratch() / "no-mountinfo", fuzz::Scratch() / "no-sys") {
        const auto& scratch = fuzz::Scratch();
        std::filesystem::create_directories(scratch / "card");
        cardLog = scratch / "card" / "CallLog.dat";
        // The trailing slash is kept, so the backup path ends in a separator.
        backupPath = (scratch / "backup").string() + "/";
        for (int devType : {0, 1}) {
            std::filesystem::create_directories(std::filesystem::path(backupPath) /
                                                BackupFolderName(devType) / "CallLog");
        }
    }

    // One fixed month file per device type; each backup input overwrites it.
    std::filesystem::path BackupLog(int devType) const {
        return std::filesystem::path(backupPath) / BackupFolderName(devType) / "CallLog" /
               "201501CallLogBK.dat";
    }
};

// Counts whole records whose flag byte at validAt is 1; a partial tail is never looked at. A
// 300-byte file with 128-byte records checks offsets 0 and 128 and skips bytes 256 to 299.
size_t CountValid(std::span<const uint8_t> file, size_t recordSize, size_t validAt) {
    size_t n = 0;
    for (size_t at = 0; at + recordSize <= file.size(); at += recordSize) {
        n += file[at + validAt] == 1 ? 1 : 0;
    }
    return n;
}

void CheckCardRecords(const RecordStore& store, std::span<const uint8_t> file, int devType) {
    const size_t recordSize = static_cast<size_t>(CardRecordSize(devType));
    // Card records carry their valid flag at offset 0.
    FUZZ_CHECK(store.cardRecords.Count() == CountValid(file, recordSize, 0));
    auto expected = NewCallRecord();
    for (const auto& record : store.cardRecords) {
        size_t index = static_cast<size_t>(record->index);
        FUZZ_CHECK((index + 1) * recordSize <= file.size());
        // Each loaded record is parsed again from its slice into a zeroed record with the same
        // index, and must match it byte for byte.
        std::memset(expected.get(), 0, sizeof(CallRecord));
        expected->index = record->index;
        FUZZ_CHECK(ParseCardRecord(devType, file.subspan(index * recordSize, recordSize),
                                   expected.get(), 'G') == 1);
        FUZZ_CHECK(std::memcmp(expected.get(), record.get(), sizeof(CallRecord)) == 0);
    }
}

void CheckBackupRecords(const RecordStore& store, std::span<const uint8_t> file) {
    // Backup records carry their flag at offset 4, and rawRecord must equal the bytes that follow
    // it.
    FUZZ_CHECK(store.backupRecords.Count() == CountValid(file, kCallRecordSize, 4));
    for (const auto& record : store.backupRecords) {
        size_t index = static_cast<size_t>(record->index);
        FUZZ_CHECK((index + 1) * kCallRecordSize <= file.size());
        FUZZ_CHECK(std::memcmp(record->rawRecord, file.data() + index * kCallRecordSize + 4,
                               sizeof record->rawRecord) == 0);
        FUZZ_CHECK(FieldText(record->number).size() <= kBackupNumberLimit);
        FUZZ_CHECK(FieldText(record->name).size() <= kBackupNameLimit);
        FUZZ_CHECK(FieldText(record->cardPath).size() <= kBackupCardPathLimit);
        FUZZ_CHECK(FieldText(record->filePath).size() <= kBackupFilePathLimit);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Fixture fixture;
    fuzz::ByteReader in(data, size);
    // Empty input reads as set-up 0: device type 0, the card's log, no main window, language 0.
    const uint8_t setup = in.Byte();
    const int devType = setup & 1;
    const bool backup = (setup & 2) != 0;
    const bool mainWindow = (setup & 4) != 0;
    // Bits 3 and 4 give a language from 0 to 3.
    SetCurrentLanguage((setup >> 3) & 3);
    std::span<const uint8_t> file = in.Rest();

    RecordStore store(fixture.volumes);
    store.SetBackupPath(fixture.backupPath);
    store.ShowBackups(devType);
    Events events(mainWindow);
    RecordLoader::Options options;
    options.inlineLoader = true;
    options.rebuildShortLogs = false;
    options.afterBackupWait = {};
    RecordLoader loader(store, &events, fixture.volumes, options);

    if (backup) {
        // The input replaces the file the previous run wrote at the same path.
        fuzz::WriteBytes(fixture.BackupLog(devType), file);
        FUZZ_CHECK(loader.LoadBackups() == 1);
    } else {
        fuzz::WriteBytes(fixture.cardLog, file);
        FUZZ_CHECK(loader.LoadCard(fixture.cardLog.string(), 'G', devType) == 1);
    }
    // After waiting for the workers the store must report no load in progress, and LoadFinished
    // must have come exactly once.
    loader.WaitForWorkers();
    FUZZ_CHECK(!store.LoaderBusy());
    FUZZ_CHECK(events.finished == 1);

    if (backup) {
        CheckBackupRecords(store, file);
        // Only one source was loaded, so the other list stays empty.
        FUZZ_CHECK(store.cardRecords.Empty());
    } else {
        CheckCardRecords(store, file, devType);
        FUZZ_CHECK(store.backupRecords.Empty());
    }
    // When the panes were cleared, the rows reported must equal the records in the current list
    // whose flag byte is 1 and whose categories are not empty; with no clear, no rows may arrive.
    if (events.panesCleared > 0) {
        size_t shown = 0;
        for (const auto& record : store.CurrentRecordList()) {
            shown += record->rawRecord[0] == 1 && !CategoriesOf(*record).Empty() ? 1 : 0;
        }
        FUZZ_CHECK(events.rows == shown);
    } else {
        FUZZ_CHECK(events.rows == 0);
    }
    return 0;
}
