#pragma once
// The address book the user named in `ContactsFile`: one vCard (.vcf) or Outlook CSV file, or
// every .vcf, .vcard and .csv file directly inside a folder, in name order. Only regular files
// are read, each up to kMaxContactFileSize. Any thread.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/store/OutlookContact.h"

namespace orvix {

inline constexpr int64_t kMaxContactFileSize = int64_t{64} << 20;

struct ContactFileProblem {
    std::string path;
    std::string why;  // "cannot be read", "is too large", "is not an address book"
};

struct ContactFilesRead {
    // The named file was read, or the named folder listed (its files may still have problems).
    bool sourceRead = false;
    std::vector<OutlookContact> contacts;  // in file order
    std::vector<ContactFileProblem> problems;
};

// Throws std::bad_alloc when memory runs out.
ContactFilesRead ReadContactFiles(const std::filesystem::path& source);

}  // namespace orvix
