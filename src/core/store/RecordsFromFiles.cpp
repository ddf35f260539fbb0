/*
 * Turns a recording's file name into log records. BuildCardRecordFromFile parses the name and lays
 * it out as a fixed-size card record whose date, number, duration and path fields sit at offsets
 * chosen by the device type. AppendRecordFromFileTo resolves the recording under the card root,
 * skips paths the log already names, measures the file when it opens and appends the built bytes.
 * AppendRecordFromFileAt and AppendRecordFromFile add opening and syncing the card log, from a
 * root path or a drive letter. BuildRecordFromRecordingFile and RecordFromRecordingFile make an
 * in-memory CallRecord for any path and add it to the store's imported list.
 */
#include "core/store/RecordsFromFiles.h"

#include <algorithm>
#include <cerrno>
#include <string>

#include "core/platform/File.h"
#include "core/platform/NoFollow.h"
#include "core/platform/SafePath.h"
#include "core/platform/TextCodec.h"
#include "core/store/CardCallLog.h"
#include "core/store/DrivePaths.h"
#include "core/store/RecordingFileName.h"
#include "core/store/RecordingLength.h"

namespace orvix {

namespace {

// The largest duration three bytes can hold: 255 hours, 59 minutes, 59 seconds, which is 921599
// seconds.
constexpr uint32_t kMaxLoggedSeconds = 255 * 3600 + 59 * 60 + 59;

// Both builders refuse a name holding either slash, because the name is joined into a folder path
// as a single component.
bool HasSeparator(std::string_view name) {
    return name.find('/') != std::string_view::npos || name.find('\\') != std::string_view::npos;
}

// Hours, minutes, seconds in three bytes; longer than the bytes can say is kept at their maximum.
void PutDuration(uint8_t* bytes, uint32_t seconds) {
    // For example, 3725 seconds is stored as 1, 2, 5, meaning 1 h 2 min 5 s. Anything above the
    // cap is stored as 255, 59, 59.
    seconds = std::min(seconds, kMaxLoggedSeconds);
    bytes[0] = static_cast<uint8_t>(seconds / 3600);
    bytes[1] = static_cast<uint8_t>(seconds % 3600 / 60);
    bytes[2] = static_cast<uint8_t>(seconds % 60);
}

// The month folder a recording belongs in: the first six characters of its name.
std::string MonthFolderOf(std::string_view fileName) {
    // The cut is counted in UTF-16 units, not UTF-8 bytes. A name shorter than six units comes
    // back whole.
    return Utf16ToUtf8(std::u16string_view(Utf8ToUtf16(fileName)).substr(0, 6));
}

// "YYYYMM\name" (type 0) or "RECORD\YYYYMM\name" (type 1).
std::string CardRelativePath(std::string_view fileName, int devType) {
    std::string path = devType == 1 ? "RECORD\\" : "";
    path += MonthFolderOf(fileName);
    path += '\\';
    path += fileName;
    return path;
}

}  // namespace

std::optional<std::vector<uint8_t>> BuildCardRecordFromFile(std::string_view fileName, int devType,
                                                            uint32_t seconds) {
    // Checked before parsing, so a name with a directory part never yields a record.
    if (HasSeparator(fileName)) {
        return std::nullopt;
    }
    // kFull: only a name whose whole date parses gives a record. Its call type, date, time and
    // number fill the fields below.
    auto parsed = ParseRecordingFileName(Utf8ToUtf16(fileName), DateCheck::kFull);
    if (!parsed) {
        return std::nullopt;
    }
    // The path is measured after encoding, since the field limit is in encoded bytes. A path
    // longer than the field is refused whole rather than cut.
    std::string pathBytes = EncodeAnsi(CardRelativePath(fileName, devType));
    const bool type1 = devType == 1;
    const size_t pathField = type1 ? kType1PathSize : kType0PathSize;
    if (pathBytes.size() > pathField) {
        return std::nullopt;
    }

    // Zero-filled, so any unused number, path and trailing bytes stay zero.
    std::vector<uint8_t> r(static_cast<size_t>(CardRecordSize(devType)), 0);
    // In type 1 records the date and number fields sit five bytes further on than in type 0: 10
    // against 5, and 16 against 11.
    const size_t date = type1 ? 10 : 5;
    const size_t numberAt = type1 ? 16 : 11;
    r[0] = 1;
    r[1] = static_cast<uint8_t>(parsed->callType);
    r[2] = 1;
    // The year is stored as an offset from 2000 in one byte, so 2024 becomes 24.
    r[date] = static_cast<uint8_t>(parsed->year - 2000);
    r[date + 1] = static_cast<uint8_t>(parsed->month);
    r[date + 2] = static_cast<uint8_t>(parsed->day);
    r[date + 3] = static_cast<uint8_t>(parsed->hour);
    r[date + 4] = static_cast<uint8_t>(parsed->minute);
    // This is the number's full length in characters, even where the type 0 label below is cut to
    // 30 bytes.
    r[date + 5] = static_cast<uint8_t>(parsed->number.size());
    if (type1) {
        for (size_t i = 0; i < parsed->number.size(); ++i) {
            // Type 1 keeps each character as one byte, unencoded.
            r[numberAt + i] = static_cast<uint8_t>(parsed->number[i]);
        }
    } else if (HasLabelNumber(parsed->callType)) {
        // Notes and triggered recordings carry a label, which the card keeps as plain characters.
        for (size_t i = 0; i < std::min<size_t>(parsed->number.size(), 30); ++i) {
            r[numberAt + i] = static_cast<uint8_t>(parsed->number[i]);
        }
    } else {
        // Other type 0 call types go through EncodeDigits into a 30-byte window of the record.
        EncodeDigits(std::span<uint8_t>(r).subspan(numberAt, 30), parsed->number);
    }
    // Two three-byte durations follow one after the other, and both are set from `seconds`.
    const size_t durations = type1 ? 82 : 77;
    PutDuration(&r[durations], seconds);
    PutDuration(&r[durations + 3], seconds);
    // The path field's offset differs by type. Its length was checked against the field size
    // above.
    std::copy(pathBytes.begin(), pathBytes.end(),
              r.begin() + (type1 ? kType1PathOffset : kType0PathOffset));
    return r;
}

// Returns 1 only when a record was built and Append succeeded. Every refusal or failure returns 0
// with nothing appended.
int AppendRecordFromFileTo(CardLogAppender& log, const std::filesystem::path& cardRoot,
                           std::string_view fileName, int devType) {
    if (HasSeparator(fileName)) {
        return 0;
    }
    const std::string relative = CardRelativePath(fileName, devType);
    // ResolveBelow maps the card-relative path to a native path under cardRoot. No result, or a
    // log that already names the path, stops here, so the same path is not appended twice.
    auto native = ResolveBelow(cardRoot, relative);
    if (!native || log.Names(relative)) {
        return 0;
    }
    File recording = OpenReadNoFollow(cardRoot, *native);
    // A missing file (ENOENT) still gets a record, with zero seconds. Any other open failure
    // returns 0.
    if (!recording.IsOpen() && errno != ENOENT) {
        return 0;
    }
    // The length is read from the open file, or is 0 when the file did not exist.
    const uint32_t seconds =
        recording.IsOpen() ? GetRecordingSecondsForLog(recording, fileName) : 0;
    auto bytes = BuildCardRecordFromFile(fileName, devType, seconds);
    return bytes && log.Append(*bytes) ? 1 : 0;
}

int AppendRecordFromFileAt(const std::filesystem::path& cardRoot, std::string_view fileName,
                           int devType) {
    // Only an open log or a missing one goes on. Any other status returns 0 before anything is
    // touched.
    CardLogAppender log = CardLogAppender::Open(cardRoot, devType);
    const auto status = log.GetStatus();
    if (status != CardLogAppender::Status::kOpen && status != CardLogAppender::Status::kMissing) {
        return 0;
    }
    // Sync runs only after a successful append, so a skipped duplicate returns 0 without flushing.
    return AppendRecordFromFileTo(log, cardRoot, fileName, devType) == 1 && log.Sync() ? 1 : 0;
}

int AppendRecordFromFile(char drive, std::string_view fileName, int devType,
                         const VolumeTable& volumes) {
    // Builds a root such as "E:\" from the letter and maps it through the volume table. An
    // unmapped drive returns 0.
    auto root = NativeCardPath(std::string{drive, ':', '\\'}, volumes);
    return root ? AppendRecordFromFileAt(*root, fileName, devType) : 0;
}

std::unique_ptr<CallRecord> BuildRecordFromRecordingFile(std::string_view path,
                                                         const ContactList& contacts) {
    // The name is whatever follows the last slash of either kind. A path with no separator is
    // refused.
    size_t slash = path.find_last_of("\\/");
    if (slash == std::string_view::npos) {
        return nullptr;
    }
    // kTimeOnly is a looser date check than the card builder's kFull.
    auto parsed = ParseRecordingFileName(Utf8ToUtf16(path.substr(slash + 1)), DateCheck::kTimeOnly);
    // The path is measured in UTF-16 units, the form that is stored in the path fields below.
    std::u16string path16 = Utf8ToUtf16(path);
    // A path cut to fit would name another file.
    if (!parsed || path16.size() > kBackupFilePathLimit) {
        return nullptr;
    }
    auto record = NewCallRecord();
    CallRecord& r = *record;
    r.valid = 1;
    r.callType = parsed->callType;
    r.cardByte2 = 1;
    r.startTime.year = static_cast<uint16_t>(parsed->year);
    r.startTime.month = static_cast<uint16_t>(parsed->month);
    r.startTime.day = static_cast<uint16_t>(parsed->day);
    r.startTime.hour = static_cast<uint16_t>(parsed->hour);
    r.startTime.minute = static_cast<uint16_t>(parsed->minute);
    r.startTime.second = static_cast<uint16_t>(parsed->second);
    SetFieldText(r.number, parsed->number);
    // Clamped to INT32_MAX so the cast to the signed fields cannot turn negative. The call and
    // recording seconds both get this one length.
    uint32_t seconds = std::min<uint32_t>(GetRecordingSecondsForLog(path), INT32_MAX);
    r.callSeconds = static_cast<int32_t>(seconds);
    r.recordSeconds = static_cast<int32_t>(seconds);
    SetFieldText(r.filePath, path16);
    // The same full path goes into both the file path and the card path fields.
    SetFieldText(r.cardPath, path16);
    MatchContactName(r, contacts);
    return record;
}

int RecordFromRecordingFile(RecordStore& store, std::string_view path) {
    auto record = BuildRecordFromRecordingFile(path, store.outlookContacts);
    if (!record) {
        return 0;
    }
    // Ownership passes to importedRecords. The function returns 1 for each record added.
    store.importedRecords.Append(std::move(record));
    return 1;
}

}  // namespace orvix
