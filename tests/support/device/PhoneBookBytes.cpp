/*
 * Builds phone book files as 155-byte records joined end to end, each filled field by field at
 * fixed offsets.
 */
#include "support/device/PhoneBookBytes.h"

namespace orvix::test {

namespace {

void Put(std::string& record, size_t offset, const std::string& text) {
    // Replaces exactly as many bytes as the text has, so a text that fits its field keeps the
    // record at 155 bytes and leaves the rest of the field zero.
    record.replace(offset, text.size(), text);
}

}  // namespace

std::string PhoneBookRecordBytes(const ContactBytes& contact) {
    std::string record(155, '\0');
    record[0] = static_cast<char>(contact.inUse);
    Put(record, 1, contact.number1);
    Put(record, 31, contact.number2);
    Put(record, 61, contact.number3);
    Put(record, 91, contact.name);
    record[126] = static_cast<char>(contact.type);
    return record;
}

std::string PhoneBookBytes(const std::vector<ContactBytes>& contacts) {
    std::string bytes;
    for (const auto& contact : contacts) {
        bytes += PhoneBookRecordBytes(contact);
    }
    return bytes;
}

}  // namespace orvix::test
