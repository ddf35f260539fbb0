#include "core/backup/MonthLogIndex.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

namespace orvix {

namespace {

template <typename T>
void AppendBytes(std::string& out, const T& field) {
    out.append(reinterpret_cast<const char*>(&field), sizeof field);
}

uint64_t Hash(std::string_view bytes) {
    return std::hash<std::string_view>{}(bytes);
}

}  // namespace

std::string RecordKey(const CallRecord& record) {
    std::string key;
    key.reserve(offsetof(CallRecord, filePath));
    AppendBytes(key, record.rawRecord);
    AppendBytes(key, record.callType);
    AppendBytes(key, record.cardByte2);
    AppendBytes(key, record.startTime);
    AppendBytes(key, record.number);
    AppendBytes(key, record.callSeconds);
    AppendBytes(key, record.recordSeconds);
    AppendBytes(key, record.cardPath);
    return key;
}

bool MonthLogIndex::Load(const std::filesystem::path& log) {
    log_ = log;
    byKey_.clear();
    byPath_.clear();
    reader_ = File::OpenRead(log);
    const File& file = reader_;
    if (!file.IsOpen()) {
        return errno == ENOENT;
    }
    const int64_t size = file.Size();
    constexpr size_t kBatch = 1024;
    std::vector<CallRecord> records(kBatch);
    for (int64_t at = 0; at + static_cast<int64_t>(kCallRecordSize) <= size;) {
        const int64_t left = (size - at) / static_cast<int64_t>(kCallRecordSize);
        const size_t count = std::min(kBatch, static_cast<size_t>(left));
        const size_t bytes = count * kCallRecordSize;
        if (file.ReadAt(at, records.data(), bytes) != static_cast<int64_t>(bytes)) {
            return false;
        }
        const auto first = static_cast<int32_t>(at / static_cast<int64_t>(kCallRecordSize));
        for (size_t i = 0; i < count; ++i) {
            if (records[i].valid == 1) {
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
    return record;
}

std::optional<std::string> MonthLogIndex::FileOf(const CallRecord& record) const {
    const std::string key = RecordKey(record);
    auto [from, to] = byKey_.equal_range(Hash(key));
    std::optional<std::pair<int32_t, std::string>> first;
    for (auto it = from; it != to; ++it) {
        auto stored = RecordAt(it->second);
        if (stored && RecordKey(*stored) == key && (!first || it->second < first->first)) {
            first = std::pair{it->second, FieldUtf8(stored->filePath)};
        }
    }
    if (!first) {
        return std::nullopt;
    }
    return first->second;
}

bool MonthLogIndex::Claims(const std::string& path) const {
    auto [from, to] = byPath_.equal_range(Hash(path));
    return std::any_of(from, to, [&](const auto& entry) {
        auto stored = RecordAt(entry.second);
        return stored && FieldUtf8(stored->filePath) == path;
    });
}

void MonthLogIndex::Add(const CallRecord& stored) {
    byKey_.emplace(Hash(RecordKey(stored)), stored.index);
    byPath_.emplace(Hash(FieldUtf8(stored.filePath)), stored.index);
}

}  // namespace orvix
