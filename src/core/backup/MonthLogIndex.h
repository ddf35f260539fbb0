#pragma once
// What one month's CallLogBK.dat already holds, read once per run and kept up to date as the run
// appends: which calls are in it (compared as records, RecordKey()) and which store files its
// records name. A run decides from this and from the files whether a record is already backed
// up, so a rerun after a crash at any point adds nothing twice and forgets nothing.
// Only hashes and positions stay in memory (a 100 000-record month takes a few MB); a match is
// confirmed by reading the record back from the log. Used by the run's thread only, while the run
// holds the store's lock.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <unordered_map>

#include "core/platform/File.h"
#include "core/store/CallRecord.h"

namespace orvix {

// The bytes that tell one call from another: everything the card recorded, but not what the
// program or the user changes later (position, deleted flag, mark, contact name, file path).
std::string RecordKey(const CallRecord& record);

class MonthLogIndex {
public:
    // Reads `log`'s whole records (a missing log is empty). False when it exists but cannot be
    // read as a regular file.
    bool Load(const std::filesystem::path& log);

    // The native path the first valid record of this call names, if the log holds one.
    std::optional<std::string> FileOf(const CallRecord& record) const;
    // True when a valid record names `path`.
    bool Claims(const std::string& path) const;
    // `stored` was written to the log at `stored.index`.
    void Add(const CallRecord& stored);

private:
    // The valid record at `index` of the log, read back.
    std::optional<CallRecord> RecordAt(int32_t index) const;

    std::filesystem::path log_;
    mutable File reader_;  // the log, open for reading records back
    std::unordered_multimap<uint64_t, int32_t> byKey_;
    std::unordered_multimap<uint64_t, int32_t> byPath_;
};

}  // namespace orvix
