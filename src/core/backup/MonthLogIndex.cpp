/*
 * Indexes one month's backup log by hashes. Load reads the file in batches of whole records, and
 * for each valid one Add files its position under the hash of its recording key, of its
 * no-recording key when it names a placeholder, and of its file path. Lookups gather the positions
 * for a hash, drop repeats, read each record back through RecordAt and keep only those whose real
 * key or path matches. This filters out hash collisions and records invalidated since loading. The
 * reader opened in Load is reused and reopened when a read comes up short.
 */
#include "core/backup/MonthLogIndex.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <functional>
#include <string_view>

#include "core/backup/CallIdentity.h"

namespace orvix {

namespace {

uint64_t Hash(std::string_view bytes) {
    return std::hash<std::string_view>{}(bytes);
}

}  // namespace

bool MonthLogIndex::Load(const std::filesystem::path& log) {
    log_ = log;
    byRecording_.clear();
    byNoRecording_.clear();
    byPath_.clear();
    reader_ = File::OpenRead(log);
    const File& file = reader_;
    if (!file.IsOpen()) {
        // A missing log counts as loaded and empty; any other open failure fails the load.
        return errno == ENOENT;
    }
    const int64_t size = file.Size();
    constexpr size_t kBatch = 1024;
    std::vector<CallRecord> records(kBatch);
    // A trailing partial record is ignored, because the loop stops once fewer than kCallRecordSize
    // bytes remain.
    for (int64_t at = 0; at + static_cast<int64_t>(kCallRecordSize) <= size;) {
        // Example: a log of 2500 records is read in batches of 1024, 1024 and 452.
        const int64_t left = (size - at) / static_cast<int64_t>(kCallRecordSize);
        const size_t count = std::min(kBatch, static_cast<size_t>(left));
        const size_t bytes = count * kCallRecordSize;
        if (file.ReadAt(at, records.data(), bytes) != static_cast<int64_t>(bytes)) {
            return false;
        }
        const auto first = static_cast<int32_t>(at / static_cast<int64_t>(kCallRecordSize));
        for (size_t i = 0; i < count; ++i) {
            if (records[i].valid == 1) {
                // The index field is set from the record's position in the file, and Add and the
                // lookups rely on it.
                records[i].index = first + static_cast<int32_t>(i);
                Add(records[i]);
            }
        }
        at += static_cast<int64_t>(bytes);
    }
    return true;
}

std::optional<CallRecord> MonthLogIndex::RecordAt(int32_t index) const {
    CallRecord record{};
    const int64_t at = static_cast<int64_t>(index) * static_cast<int64_t>(kCallRecordSize);
    const auto whole = static_cast<int64_t>(kCallRecordSize);
    if (!reader_.IsOpen() || reader_.ReadAt(at, &record, kCallRecordSize) != whole) {
        reader_ = File::OpenRead(log_);  // made by this run's first append, or replaced
        if (reader_.ReadAt(at, &record, kCallRecordSize) != whole) {
            return std::nullopt;
        }
    }
    if (record.valid != 1) {
        return std::nullopt;
    }
    record.index = index;
    return record;
}

template <typename Matches>
std::vector<CallRecord> MonthLogIndex::Find(const Positions& positions, uint64_t hash,
                                            const Matches& matches) const {
    auto [from, to] = positions.equal_range(hash);
    std::vector<int32_t> indexes;
    for (auto it = from; it != to; ++it) {
        indexes.push_back(it->second);
    }
    // Sorting gives log order, and unique drops a position filed twice under one hash, so each
    // record is read back only once.
    std::sort(indexes.begin(), indexes.end());
    indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());
    std::vector<CallRecord> found;
    for (int32_t index : indexes) {
        auto stored = RecordAt(index);
        if (stored && matches(*stored)) {
            found.push_back(*stored);
        }
    }
    return found;
}

std::vector<CallRecord> MonthLogIndex::RecordsOfRecording(const std::string& key) const {
    return Find(byRecording_, Hash(key),
                [&](const CallRecord& stored) { return RecordingKeyOf(stored) == key; });
}

std::vector<CallRecord> MonthLogIndex::PlaceholdersOf(const std::string& key) const {
    return Find(byNoRecording_, Hash(key), [&](const CallRecord& stored) {
        return NamesPlaceholder(stored) && NoRecordingKeyOf(stored) == key;
    });
}

bool MonthLogIndex::Claims(const std::string& path) const {
    auto [from, to] = byPath_.equal_range(Hash(path));
    return std::any_of(from, to, [&](const auto& entry) {
        auto stored = RecordAt(entry.second);
        return stored && FieldUtf8(stored->filePath) == path;
    });
}

void MonthLogIndex::Add(const CallRecord& stored) {
    // A record without a recording key is not filed under byRecording_, but every added record is
    // filed by its path.
    if (auto key = RecordingKeyOf(stored)) {
        byRecording_.emplace(Hash(*key), stored.index);
    }
    if (NamesPlaceholder(stored)) {
        byNoRecording_.emplace(Hash(NoRecordingKeyOf(stored)), stored.index);
    }
    byPath_.emplace(Hash(FieldUtf8(stored.filePath)), stored.index);
}

}  // namespace orvix
