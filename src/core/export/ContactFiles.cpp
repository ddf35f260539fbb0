/*
 * Reads contacts from one address book file, or from every .vcf, .vcard or .csv file directly in a
 * folder, in sorted name order. Each file is read whole, up to a size limit, and parsed twice:
 * first only to count its contacts against the room left under kMaxContacts, then to pass each one
 * to the sink. A file that cannot be used is recorded as a problem and skipped. Going over the
 * contact limit stops the whole read.
 */
#include "core/export/ContactFiles.h"

#include <algorithm>
#include <string_view>
#include <system_error>

#include "core/export/OutlookCsvReader.h"
#include "core/export/VCardReader.h"
#include "core/platform/File.h"

namespace orvix {

namespace {

enum class FileRead { kRead, kUnreadable, kTooLarge };

// A file larger than the limit is refused by size before any of it is read.
FileRead ReadWhole(const std::filesystem::path& path, std::string& bytes) {
    File file = File::OpenRead(path);
    if (!file.IsOpen()) {
        return FileRead::kUnreadable;
    }
    const int64_t size = file.Size();
    if (size < 0) {
        return FileRead::kUnreadable;
    }
    if (size > kMaxContactFileSize) {
        return FileRead::kTooLarge;
    }
    bytes.resize(static_cast<size_t>(size));
    // The file may change under us: what is read is what counts, up to the limit.
    const int64_t got = file.ReadAt(0, bytes.data(), bytes.size());
    if (got < 0) {
        return FileRead::kUnreadable;
    }
    // If the file shrank after Size, the buffer is cut to what was actually read.
    bytes.resize(static_cast<size_t>(got));
    return FileRead::kRead;
}

bool IsBlank(std::string_view bytes) {
    // Any mix of spaces, tabs, line ends and the UTF-8 byte-order mark counts as blank. Such a
    // file is taken as read, with no contacts and no problem.
    return bytes.find_first_not_of(" \t\r\n\xEF\xBB\xBF") == std::string_view::npos;
}

// One file's contacts to `sink`; false with a problem when it gives none because it cannot be
// used, or when the address book proves too large.
bool ReadOneFile(const std::filesystem::path& path, const ContactSink& sink,
                 ContactFilesRead& result) {
    std::string bytes;
    switch (ReadWhole(path, bytes)) {
        case FileRead::kUnreadable:
            result.problems.push_back({path.string(), "cannot be read"});
            return false;
        case FileRead::kTooLarge:
            result.problems.push_back({path.string(), "is too large"});
            return false;
        case FileRead::kRead:
            break;
    }
    if (IsBlank(bytes)) {
        return true;
    }
    const bool isVCard = LooksLikeVCard(bytes);
    // A vCard parse always counts as an address book; only the CSV reader can refuse a file.
    const auto read = [&](const ContactSink& to) {
        if (!isVCard) {
            return ReadOutlookCsv(bytes, to);
        }
        ReadVCards(bytes, to);
        return true;
    };
    // Counted first, so that an address book too large is refused before any of its contacts
    // takes memory; counting stops one beyond the room left.
    const size_t room = kMaxContacts - result.count;
    size_t found = 0;
    if (!read([&](const OutlookContact&) { return ++found <= room; })) {
        result.problems.push_back({path.string(), "is not an address book"});
        return false;
    }
    if (found > room) {
        result.tooManyContacts = true;
        result.problems.push_back(
            {path.string(), "holds more than " + std::to_string(kMaxContacts) + " contacts"});
        return false;
    }
    // The sink's answer goes back to the reader, and the count rises for every contact handed
    // over.
    read([&](const OutlookContact& contact) {
        ++result.count;
        return sink(contact);
    });
    return true;
}

bool IsContactFileName(const std::filesystem::path& path) {
    std::string extension = path.extension().string();
    // ASCII-only lowering, so ".VCF" matches ".vcf".
    std::transform(extension.begin(), extension.end(), extension.begin(), [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    });
    return extension == ".vcf" || extension == ".vcard" || extension == ".csv";
}

}  // namespace

ContactFilesRead ReadContactFiles(const std::filesystem::path& source, const ContactSink& sink) {
    ContactFilesRead result;
    std::error_code error;
    // symlink_status does not follow a link, so a link to a folder takes the single-file path
    // below.
    const auto status = std::filesystem::symlink_status(source, error);
    if (!error && std::filesystem::is_directory(status)) {
        std::vector<std::filesystem::path> files;
        std::filesystem::directory_iterator it(source, error);
        for (; !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
            if (IsContactFileName(it->path())) {
                files.push_back(it->path());
            }
        }
        if (error) {
            // An error while listing fails the whole folder, even for files already found, and
            // sourceRead stays false.
            result.problems.push_back({source.string(), "cannot be read"});
            return result;
        }
        // Sorted so that files are read, and contacts delivered, in a stable order.
        std::sort(files.begin(), files.end());
        result.sourceRead = true;
        for (const auto& file : files) {
            // An unreadable or unparseable file only adds a problem and the loop goes on; only too
            // many contacts ends it and marks the source unread.
            if (!ReadOneFile(file, sink, result) && result.tooManyContacts) {
                result.sourceRead = false;
                break;
            }
        }
        return result;
    }
    result.sourceRead = ReadOneFile(source, sink, result);
    return result;
}

ContactFilesRead ReadContactFiles(const std::filesystem::path& source) {
    std::vector<OutlookContact> contacts;
    ContactFilesRead result = ReadContactFiles(source, [&contacts](const OutlookContact& contact) {
        contacts.push_back(contact);
        return true;
    });
    // Contacts already collected from earlier files are dropped as well, so a caller gets either
    // every contact or none.
    if (!result.tooManyContacts) {
        result.contacts = std::move(contacts);
    }
    return result;
}

}  // namespace orvix
