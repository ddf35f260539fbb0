/*
 * Works out what a record's row shows about its recording. A path that may name a recording is
 * resolved by LocateRecording (which may find a backup copy below `backupPath`), only a regular
 * file there counts, and its length and, when asked, its note are then read. Each step that fails
 * returns the facts gathered so far, all zero or false beyond that point.
 */
#include "core/store/RecordFileFacts.h"

#include <cstring>
#include <filesystem>
#include <system_error>

#include "core/audio/RecordingNotes.h"
#include "core/platform/TextCodec.h"
#include "core/store/RecordingLength.h"
#include "core/store/RecordingLocation.h"

namespace orvix {

namespace {
// Size of the note buffer; strnlen below bounds the copy to it, so a note filling all 64 bytes
// with no terminating zero is still cut at 64.
constexpr size_t kNoteBytes = 64;
}  // namespace

bool MayHaveRecording(std::u16string_view filePath) {
    return !filePath.empty() && filePath.find(u".tmp") == std::u16string_view::npos;
}

bool HasStoredRemark(const CallRecord& record) {
    const uint8_t* raw = record.rawRecord;
    return raw[5] == 'R' && raw[6] == 'M' && raw[7] == ':';
}

bool WantsRecordingNote(const CallRecord& record, int devType) {
    return devType == 1 && !HasStoredRemark(record);
}

RecordFileFacts ReadRecordFileFacts(std::u16string_view filePath, bool wantNote,
                                    std::string_view backupPath) {
    RecordFileFacts facts;
    // Set before any early return: it records that the note was asked for, even when no recording
    // is found.
    facts.noteRead = wantNote;
    if (!MayHaveRecording(filePath)) {
        return facts;
    }
    const auto native = LocateRecording(Utf16ToUtf8(filePath), backupPath);
    if (!native) {
        return facts;
    }
    std::error_code ec;
    // The error_code overload returns false instead of throwing, so an unreadable path counts as
    // missing, and so does a folder (a record without a recording names the card's root).
    facts.exists = std::filesystem::is_regular_file(*native, ec);
    if (!facts.exists) {
        return facts;
    }
    facts.seconds = GetRecordingSeconds(*native);
    if (wantNote) {
        char buffer[kNoteBytes] = {};
        if (ReadRecordingNote(*native, buffer, sizeof buffer)) {
            facts.hasNote = true;
            facts.note.assign(buffer, strnlen(buffer, sizeof buffer));
        }
    }
    return facts;
}

}  // namespace orvix
