#pragma once
// The recorder's call log, CallLog.dat in the card root: a headerless array of fixed-size
// records, 128 bytes for device type 0 and 256 bytes for device type 1; a record is valid when its
// byte 0 is exactly 1. These functions turn one card record into a CallRecord. Card bytes are
// untrusted: every field is read within the record. Pure functions; any thread.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "core/store/CallRecord.h"
#include "core/store/ContactNameMatch.h"

namespace orvix {

inline constexpr int kType0RecordSize = 128;
inline constexpr int kType1RecordSize = 256;
inline constexpr int kMaxCardRecordSize = kType1RecordSize;

// Offsets in the card records that are written back or built here.
inline constexpr int kCardValidOffset = 0;
inline constexpr int kCardMarkOffset = 3;
inline constexpr int kType0PathOffset = 83;
inline constexpr int kType0PathSize = 45;
inline constexpr int kType1PathOffset = 88;
inline constexpr int kType1PathSize = 64;
inline constexpr int kType1RemarkOffset = 152;
inline constexpr int kType1RemarkSize = 32;

int CardRecordSize(int devType);

// Digit code of a device type 0 number -> character.
char16_t DecodeDigit(uint8_t code);
// Characters -> digit codes, min(bytes.size(), text.size()) of them; returns the count written.
int EncodeDigits(std::span<uint8_t> bytes, std::u16string_view text);

// `raw` is one card record (at least the record size, else rejected), `record` a zero-filled
// record whose `index` the caller has set. Returns 1 when `record` was filled, 0 when the card
// record is not valid or an argument is missing. `contacts` fill an empty name.
int ParseType0Record(std::span<const uint8_t> raw, CallRecord* record, char drive,
                     const ContactList* contacts = nullptr);
int ParseType1Record(std::span<const uint8_t> raw, CallRecord* record, char drive,
                     const ContactList* contacts = nullptr);

// The recording path a card record names, below the card root as the card stores it
// ("201108\x.wav", "RECORD\201108\x.wav"): the path field up to its terminator, decoded from the
// ANSI code page, with
// "/" made "\" for device type 0. `record` holds at least CardRecordSize(devType) bytes.
std::string CardRecordPathText(const uint8_t* record, int devType);

// The device type's parser.
int ParseCardRecord(int devType, std::span<const uint8_t> raw, CallRecord* record, char drive,
                    const ContactList* contacts = nullptr);

}  // namespace orvix
