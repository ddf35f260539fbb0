#pragma once
// The address book the user named in `ContactsFile`: one vCard (.vcf) or Outlook CSV file, or
// every .vcf, .vcard and .csv file directly inside a folder, in name order. Only regular files
// are read, each up to kMaxContactFileSize. An address book of more than kMaxContacts contacts
// is refused whole: the contact list holds each contact in a fixed 2176-byte record, so the
// limit bounds the memory names take (about 300 MB at most). Any thread.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/export/ContactSink.h"
#include "core/store/OutlookContact.h"

namespace orvix {

inline constexpr int64_t kMaxContactFileSize = int64_t{64} << 20;
inline constexpr size_t kMaxContacts = 100000;

struct ContactFileProblem {
    std::string path;
    // "cannot be read", "is too large", "is not an address book", "holds more than 100000
    // contacts"
    std::string why;
};

struct ContactFilesRead {
    // The named file was read, or the named folder listed (its files may still have problems);
    // false too when the address book holds too many contacts.
    bool sourceRead = false;
    bool tooManyContacts = false;
    size_t count = 0;                      // contacts found
    std::vector<OutlookContact> contacts;  // in file order; empty when streamed to a sink
    std::vector<ContactFileProblem> problems;
};

// Each contact goes to `sink` as it is read, in file order; none is kept. Once the address book
// proves to hold more than kMaxContacts contacts, reading stops: the contacts handed over so far
// are to be dropped by the caller. Throws std::bad_alloc when memory runs out.
ContactFilesRead ReadContactFiles(const std::filesystem::path& source, const ContactSink& sink);
// The same, the contacts collected in `contacts` (none when there are too many).
ContactFilesRead ReadContactFiles(const std::filesystem::path& source);

}  // namespace orvix
