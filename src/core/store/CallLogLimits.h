#pragma once
// How large a call log may be to be read at all. A recorder writes a few thousand records a year
// and a month's backup log holds one month of them, so a file of more than 2^20 records (128 or
// 256 MiB on a card, about 1 GiB for a backup month) is damaged or not a call log: it is refused
// with a message instead of being loaded into memory (each loaded record takes about 1 KiB).
#include <cstdint>

namespace orvix {

inline constexpr int64_t kMaxCallLogRecords = int64_t{1} << 20;

// True when a log of `fileSize` bytes holds more records of `recordSize` bytes than are read.
inline bool CallLogTooLarge(int64_t fileSize, int64_t recordSize) {
    return fileSize / recordSize > kMaxCallLogRecords;
}

}  // namespace orvix
