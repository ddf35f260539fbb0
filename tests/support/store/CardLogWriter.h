#pragma once
// Builds card call-log records of both device types byte by byte, for fixtures: a CallLog.dat is
// the records one after another. Independent of the parser under test.
#include <cstdint>
#include <string>
#include <vector>

namespace orvix::test {

struct CardEntry {
    uint8_t valid = 1;
    uint8_t callType = 2;
    uint8_t byte2 = 1;
    uint8_t mark = 0;
    uint8_t byte4 = 0;
    int year = 2011;  // stored as year - 2000
    int month = 8;
    int day = 10;
    int hour = 9;
    int minute = 30;
    // Type 0: digits, '*', '#', 'A'..'D' become digit codes (labels of call types 5..7 are stored
    // as characters). Type 1: stored as characters.
    std::string number = "0123456789";
    // When set, taken as the stored number bytes instead, with `numberLength` as length byte.
    std::vector<uint8_t> numberBytes;
    int numberLength = -1;  // -1: the number's length
    std::string name;       // type 0 only
    int nameLength = -1;    // -1: the name's length
    int callSeconds = 65;
    int recordSeconds = 64;
    std::string path;    // card-relative, e.g. "201108\20110810093015-I-0123456789.wav"
    std::string remark;  // type 1 only, up to 32 bytes
};

std::vector<uint8_t> Type0Record(const CardEntry& entry);
std::vector<uint8_t> Type1Record(const CardEntry& entry);
std::vector<uint8_t> CardRecord(int devType, const CardEntry& entry);

// The recorder's own path for an entry: "YYYYMM\YYYYMMDDhhmmss-I-number.wav" (type 0) or with
// "RECORD\" in front (type 1), second `second`.
std::string RecorderPath(int devType, const CardEntry& entry, int second, const char* token = "I",
                         const char* extension = ".wav");

std::string Concat(const std::vector<std::vector<uint8_t>>& records);

}  // namespace orvix::test
