/*
 * Writes card call-log records as raw bytes. Type0Record fills 128 bytes and Type1Record 256, each
 * at its own offsets; CardRecord picks one by device type, and Concat joins records into the
 * contents of a CallLog.dat. RecorderPath builds the path the recorder would give a call's file.
 * Texts longer than a field are cut to it, and unused bytes stay zero.
 */
#include "support/store/CardLogWriter.h"

#include <algorithm>
#include <cstdio>

namespace orvix::test {

namespace {

// Digits become 0–9, '#' becomes 11 and 'A'–'D' become 12–15; any other character, '*' included,
// becomes 10.
uint8_t Code(char c) {
    if (c >= '0' && c <= '9') {
        return static_cast<uint8_t>(c - '0');
    }
    switch (c) {
        case '#':
            return 11;
        case 'A':
            return 12;
        case 'B':
            return 13;
        case 'C':
            return 14;
        case 'D':
            return 15;
        default:
            return 10;
    }
}

void PutDuration(std::vector<uint8_t>& r, size_t at, int seconds) {
    // Stores hours, minutes and seconds in three bytes: 65 s is 0, 1, 5 and 3725 s is 1, 2, 5.
    r[at] = static_cast<uint8_t>(seconds / 3600);
    r[at + 1] = static_cast<uint8_t>(seconds % 3600 / 60);
    r[at + 2] = static_cast<uint8_t>(seconds % 60);
}

void PutBytes(std::vector<uint8_t>& r, size_t at, const std::string& bytes, size_t limit) {
    // Copies at most limit bytes, so a longer text is cut and a shorter one leaves the rest of the
    // field zero.
    std::copy_n(bytes.begin(), std::min(bytes.size(), limit), r.begin() + static_cast<long>(at));
}

void PutDate(std::vector<uint8_t>& r, size_t at, const CardEntry& e) {
    // The year is stored minus 2000 (2011 as 11); seconds are not stored.
    r[at] = static_cast<uint8_t>(e.year - 2000);
    r[at + 1] = static_cast<uint8_t>(e.month);
    r[at + 2] = static_cast<uint8_t>(e.day);
    r[at + 3] = static_cast<uint8_t>(e.hour);
    r[at + 4] = static_cast<uint8_t>(e.minute);
}

void PutHead(std::vector<uint8_t>& r, const CardEntry& e) {
    r[0] = e.valid;
    r[1] = e.callType;
    r[2] = e.byte2;
    r[3] = e.mark;
    r[4] = e.byte4;
}

}  // namespace

std::vector<uint8_t> Type0Record(const CardEntry& e) {
    std::vector<uint8_t> r(128, 0);
    PutHead(r, e);
    PutDate(r, 5, e);
    // Raw numberBytes skip the encoding. A numberLength of 0 or more overrides the length byte, so
    // tests can write a length that disagrees with the bytes.
    if (!e.numberBytes.empty()) {
        std::copy_n(e.numberBytes.begin(), std::min<size_t>(e.numberBytes.size(), 30),
                    r.begin() + 11);
        r[10] = static_cast<uint8_t>(e.numberLength >= 0 ? e.numberLength : e.numberBytes.size());
    } else {
        // Call types 5 to 7 store their number text as characters and the others as digit codes,
        // so "12#" becomes 1, 2, 11.
        bool label = e.callType >= 5 && e.callType <= 7;
        for (size_t i = 0; i < e.number.size() && i < 30; ++i) {
            r[11 + i] = label ? static_cast<uint8_t>(e.number[i]) : Code(e.number[i]);
        }
        r[10] = static_cast<uint8_t>(e.numberLength >= 0 ? e.numberLength : e.number.size());
    }
    // Type 0 layout: head at 0–4, date at 5–9, number length at 10, number at 11–40, name length
    // at 41, name at 42–76, durations at 77 and 80, and path at 83–127.
    PutBytes(r, 42, e.name, 35);
    r[41] = static_cast<uint8_t>(e.nameLength >= 0 ? e.nameLength : e.name.size());
    PutDuration(r, 77, e.callSeconds);
    PutDuration(r, 80, e.recordSeconds);
    PutBytes(r, 83, e.path, 45);
    return r;
}

std::vector<uint8_t> Type1Record(const CardEntry& e) {
    std::vector<uint8_t> r(256, 0);
    PutHead(r, e);
    PutDate(r, 10, e);
    if (!e.numberBytes.empty()) {
        std::copy_n(e.numberBytes.begin(), std::min<size_t>(e.numberBytes.size(), 32),
                    r.begin() + 16);
        r[15] = static_cast<uint8_t>(e.numberLength >= 0 ? e.numberLength : e.numberBytes.size());
    } else {
        // Type 1 stores the number as characters, 32 bytes at 16; durations go at 82 and 85, the
        // path at 88–151 and the remark at 152–183, with the rest zero.
        PutBytes(r, 16, e.number, 32);
        r[15] = static_cast<uint8_t>(e.numberLength >= 0 ? e.numberLength : e.number.size());
    }
    PutDuration(r, 82, e.callSeconds);
    PutDuration(r, 85, e.recordSeconds);
    PutBytes(r, 88, e.path, 64);
    PutBytes(r, 152, e.remark, 32);
    return r;
}

std::vector<uint8_t> CardRecord(int devType, const CardEntry& entry) {
    // Any devType other than 1 gives a type 0 record.
    return devType == 1 ? Type1Record(entry) : Type0Record(entry);
}

std::string RecorderPath(int devType, const CardEntry& e, int second, const char* token,
                         const char* extension) {
    char text[128];
    // Type 0 with 2011-08-10 09:30, second 15 and number "123" gives
    // "201108\20110810093015-I-123.wav"; snprintf cuts anything past 127 characters.
    std::snprintf(text, sizeof text, "%s%04d%02d\\%04d%02d%02d%02d%02d%02d-%s-%s%s",
                  devType == 1 ? "RECORD\\" : "", e.year, e.month, e.year, e.month, e.day, e.hour,
                  e.minute, second, token, e.number.c_str(), extension);
    return text;
}

std::string Concat(const std::vector<std::vector<uint8_t>>& records) {
    std::string bytes;
    for (const auto& r : records) {
        bytes.append(r.begin(), r.end());
    }
    return bytes;
}

}  // namespace orvix::test
