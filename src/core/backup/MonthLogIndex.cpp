#include "core/backup/MonthLogIndex.h"

#include <cerrno>
#include <cstddef>
#include <vector>

#include "core/platform/File.h"

namespace orvix {

namespace {

template <typename T>
void AppendBytes(std::string& out, const T& field) {
    out.append(reinterpret_cast<const char*>(&field), sizeof field);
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
    fileOfKey_.clear();
    claimed_.clear();
    File file = File::OpenRead(log);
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
        for (size_t i = 0; i < count; ++i) {
            if (records[i].valid == 1) {
                Add(records[i]);
            }
        }
        at += static_cast<int64_t>(bytes);
    }
    return true;
}

std::optional<std::string> MonthLogIndex::FileOf(const CallRecord& record) const {
    auto found = fileOfKey_.find(RecordKey(record));
    if (found == fileOfKey_.end()) {
        return std::nullopt;
    }
    return found->second;
}

void MonthLogIndex::Add(const CallRecord& stored) {
    std::string path = FieldUtf8(stored.filePath);
    fileOfKey_.emplace(RecordKey(stored), path);
    claimed_.insert(std::move(path));
}

}  // namespace orvix
