#pragma once
// What one month's CallLogBK.dat already holds, read once per run and kept up to date as the run
// appends: which calls are in it (CallIdentity.h) and which store files its records name. A run
// decides from this and from the files whether a record is already backed up, so a rerun after a
// crash at any point adds nothing twice and forgets nothing.
// Only hashes and positions stay in memory (a 100 000-record month takes a few MB); a match is
// confirmed by reading the record back from the log, so a record flagged deleted meanwhile no
// longer counts. Used by the run's thread only, while the run holds the store's lock.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/platform/File.h"
#include "core/store/CallRecord.h"

namespace orvix {

class MonthLogIndex {
public:
    // Reads `log`'s whole records (a missing log is empty). False when it exists but cannot be
    // read as a regular file.
    bool Load(const std::filesystem::path& log);

    // The valid records naming the recording `key` (RecordingKeyOf), in log order.
    std::vector<CallRecord> RecordsOfRecording(const std::string& key) const;
    // The valid placeholder records of calls without recording `key` (NoRecordingKeyOf), in log
    // order.
    std::vector<CallRecord> PlaceholdersOf(const std::string& key) const;
    // True when a valid record names `path`.
    bool Claims(const std::string& path) const;
    // `stored` was written to the log at `stored.index`.
    void Add(const CallRecord& stored);

private:
    using Positions = std::unordered_multimap<uint64_t, int32_t>;
    // The valid record at `index` of the log, read back.
    std::optional<CallRecord> RecordAt(int32_t index) const;
    template <typename Matches>
    std::vector<CallRecord> Find(const Positions& positions, uint64_t hash,
                                 const Matches& matches) const;

    std::filesystem::path log_;
    mutable File reader_;  // the log, open for reading records back
    Positions byRecording_;
    Positions byNoRecording_;
    Positions byPath_;
};

}  // namespace orvix
