/*
 * Answers a list pane's requests for a record's cell text, image and date value. Most columns are
 * passed on to a RowFormatter; the existence image, the recording length and, for records that
 * take their remark from the recording, the remark come from facts cached by
 * RecordFileInfoService. It also keeps one search text per record address for the filter. Entries
 * made before a recording's note was read are rebuilt once the note arrives, and Use drops every
 * entry when the formatter changes.
 */
#include "gui/views/RecordRowSource.h"

#include <algorithm>

#include "core/store/RecordFileFacts.h"
#include "core/store/RecordRemark.h"

namespace orvix::gui {

namespace {

// The view points into the QString's buffer, so it stays valid only while that QString lives
// unchanged.
std::u16string_view Utf16View(const QString& text) {
    return {reinterpret_cast<const char16_t*>(text.utf16()), static_cast<size_t>(text.size())};
}

}  // namespace

// The first formatter uses device type 0 and language 0, so a first call to Use(0, 0) keeps it and
// returns false.
RecordRowSource::RecordRowSource(const RecordFileInfoService& fileInfo)
    : fileInfo_(fileInfo), formatter_(std::make_unique<RowFormatter>(0, 0)) {}

RecordRowSource::~RecordRowSource() = default;

bool RecordRowSource::Use(int devType, int language) {
    if (formatter_->DevType() == devType && formatter_->Language() == language) {
        return false;
    }
    formatter_ = std::make_unique<RowFormatter>(devType, language);
    // Search texts hold the start and remark as the old formatter wrote them, so they are dropped
    // along with it.
    searchTexts_.clear();
    return true;
}

int64_t RecordRowSource::RecordSeconds(const CallRecord& record) const {
    const RecordFileInfo* info = fileInfo_.Cached(record);
    // A file length of 0 or less counts as unknown, and the card's logged length is used instead,
    // clamped at 0.
    if (info != nullptr && info->seconds > 0) {
        return info->seconds;
    }
    return std::max<int64_t>(record.recordSeconds, 0);
}

QString RecordRowSource::CellText(const CallRecord& record, int column) const {
    switch (column) {
        case kColRecordLength:
            return DurationText(RecordSeconds(record));
        case kColRemark: {
            // Records that take their note from the recording never fall back to the stored
            // remark: the cell stays empty until the note has been read and found.
            if (WantsRecordingNote(record, formatter_->DevType())) {
                const RecordFileInfo* info = fileInfo_.Cached(record);
                if (info != nullptr && info->noteRead && info->hasNote) {
                    return QString::fromStdString(
                        DecodeRemarkBytes(info->note, formatter_->Language()));
                }
                return {};
            }
            return formatter_->CellText(record, column);
        }
        default:
            return formatter_->CellText(record, column);
    }
}

int RecordRowSource::CellImage(const CallRecord& record, int column) const {
    if (column == kColExists) {
        const RecordFileInfo* info = fileInfo_.Cached(record);
        return info != nullptr && info->exists ? kImageRecordingExists : -1;
    }
    return RowFormatter::CellImage(record, column);
}

std::optional<double> RecordRowSource::CellDateValue(const CallRecord& record, int column) const {
    if (column == kColRecordLength) {
        return static_cast<double>(RecordSeconds(record)) / 86400.0;
    }
    return RowFormatter::CellDateValue(record, column);
}

RecordRowSource::SearchEntry RecordRowSource::MakeSearchEntry(const CallRecord& record) const {
    SearchEntry entry;
    if (WantsRecordingNote(record, formatter_->DevType())) {
        const RecordFileInfo* info = fileInfo_.Cached(record);
        // A missing file info also counts as awaited, so the entry is rebuilt once the note has
        // been read.
        entry.noteAwaited = info == nullptr || !info->noteRead;
    }
    // Read in place: a copy of each text per record shows on a list of 100 000.
    const QString start = CellText(record, kColStart);
    const QString remark = CellText(record, kColRemark);
    entry.text = MakeRecordSearchText(record, Utf16View(start), Utf16View(remark));
    return entry;
}

void RecordRowSource::ReserveSearchTexts(size_t count) const {
    searchTexts_.reserve(count);
}

void RecordRowSource::ForgetSearchTexts(std::span<CallRecord* const> records) {
    if (searchTexts_.empty()) {
        return;
    }
    for (const CallRecord* record : records) {
        searchTexts_.erase(record);
    }
}

bool RecordRowSource::NoteCameSince(const SearchEntry& entry, const CallRecord& record) const {
    if (!entry.noteAwaited) {
        return false;
    }
    const RecordFileInfo* info = fileInfo_.Cached(record);
    return info != nullptr && info->noteRead;
}

const RecordSearchText& RecordRowSource::SearchTextOf(const CallRecord& record) const {
    // try_emplace inserts a default entry for a new record, which is then filled in; an existing
    // entry is rebuilt only when its note arrived after it was made.
    auto [it, made] = searchTexts_.try_emplace(&record);
    if (made || NoteCameSince(it->second, record)) {
        it->second = MakeSearchEntry(record);
    }
    return it->second.text;
}

void RecordRowSource::WillRead(const CallRecord& record) const {
    __builtin_prefetch(&record.callType);
    __builtin_prefetch(&record.number[0]);
    __builtin_prefetch(&record.number[32]);
    __builtin_prefetch(&record.name[0]);
}

bool RecordRowSource::Matches(const CallRecord& record, const RecordMatcher& matcher) const {
    // A cached entry is used only while it is current; a stale one falls through to the path below
    // and is not rebuilt here.
    if (const auto it = searchTexts_.find(&record);
        it != searchTexts_.end() && !NoteCameSince(it->second, record)) {
        return matcher.Matches(it->second.text);
    }
    // No search text yet (the list has just filled): the record's own texts are read in place,
    // as making search texts for 100 000 records would hold up the first word typed. The number
    // and the name usually decide; the remark and the start are made only when they do not.
    // The search texts are made while the list is idle.
    RecordTexts texts;
    texts.number = FieldText(record.number);
    texts.name = FieldText(record.name);
    texts.labelNumber = HasLabelNumber(record.callType);
    // remark and day are declared outside the lambda because the views placed in rest point into
    // them and must stay valid while the matcher reads them; the time goes into timeScratch_ for
    // the same reason.
    QString remark;
    QString day;
    return matcher.Matches(texts, [&](RecordTexts& rest) {
        remark = CellText(record, kColRemark);
        day = formatter_->StartDayText(record.startTime, timeScratch_);
        rest.remark = Utf16View(remark);
        rest.startParts[0] = Utf16View(day);
        rest.startParts[1] = timeScratch_;
    });
}

}  // namespace orvix::gui
