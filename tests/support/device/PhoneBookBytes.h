#pragma once
// Phone book fixtures built byte by byte at the record's offsets (not through the program's own
// record type), so that tests compare files with an independent picture of the format.
#include <cstdint>
#include <string>
#include <vector>

namespace orvix::test {

struct ContactBytes {
    uint8_t inUse = 1;
    std::string name;
    std::string number1, number2, number3;
    uint8_t type = 0;
};

// One 155-byte record: flag at 0, numbers at 1, 31 and 61 (30 bytes each), name at 91 (35 bytes),
// type at 126, 28 reserved zero bytes.
std::string PhoneBookRecordBytes(const ContactBytes& contact);
std::string PhoneBookBytes(const std::vector<ContactBytes>& contacts);

}  // namespace orvix::test
