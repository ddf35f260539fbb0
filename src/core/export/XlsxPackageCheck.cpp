/*
 * Checks that an xlsx file is a complete zip package whose first sheet holds the expected number
 * of rows. ReadDirectory finds the end-of-directory record among the file's last bytes and parses
 * each central directory entry. IsWholeWorkbook then reads every entry through ReadPart, which
 * inflates or copies it in 64 KiB chunks, checks its CRC and size and feeds its text to a
 * PartText. PartText keeps only the first kilobyte, the last bytes and a running count of row
 * tags. That is enough to see that each .xml or .rels part closes its root element and to compare
 * the sheet's rows with the count expected.
 */
#include "core/export/XlsxPackageCheck.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace orvix {

namespace {

constexpr uint32_t kEndOfDirectory = 0x06054b50;
constexpr uint32_t kDirectoryEntry = 0x02014b50;
constexpr uint32_t kLocalHeader = 0x04034b50;
// Fixed part of the end record; a comment of up to kMaxCommentSize bytes may follow it, so the
// record is searched for within the last 22 + 65535 bytes.
constexpr size_t kEndOfDirectorySize = 22;
constexpr size_t kMaxCommentSize = 0xFFFF;
constexpr size_t kMaxDirectorySize = size_t{16} << 20;  // far beyond a one-sheet workbook's
constexpr size_t kChunk = size_t{64} << 10;
// Only this sheet's rows are counted, and a package without it fails the check.
constexpr std::string_view kSheetName = "xl/worksheets/sheet1.xml";
// The trailing space keeps tags such as "<rowBreaks" from matching.
constexpr std::string_view kRowTag = "<row ";

// Little-endian, as the zip fields are.
uint32_t U16(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8;
}

uint32_t U32(const unsigned char* p) {
    return U16(p) | U16(p + 2) << 16;
}

// False on a short read as well as on failure, so a truncated file counts as unreadable.
bool ReadExactly(const File& file, int64_t offset, std::vector<unsigned char>& bytes) {
    return file.ReadAt(offset, bytes.data(), bytes.size()) == static_cast<int64_t>(bytes.size());
}

struct Entry {
    std::string name;
    uint32_t method = 0;
    uint32_t crc = 0;
    uint32_t packedSize = 0;
    uint32_t size = 0;
    uint32_t localOffset = 0;
};

// The zip's directory; empty when it cannot be read.
std::vector<Entry> ReadDirectory(const File& file) {
    const int64_t size = file.Size();
    if (size < static_cast<int64_t>(kEndOfDirectorySize)) {
        return {};
    }
    // A file smaller than that window is read whole.
    const auto tailSize =
        static_cast<size_t>(std::min<int64_t>(size, kEndOfDirectorySize + kMaxCommentSize));
    std::vector<unsigned char> tail(tailSize);
    if (!ReadExactly(file, size - static_cast<int64_t>(tailSize), tail)) {
        return {};
    }
    // Scans backwards from the last place where a whole 22-byte record fits, so the record nearest
    // the end is found first; the loop stops at 0 and the test below decides.
    size_t at = tailSize - kEndOfDirectorySize + 1;
    do {
        --at;
    } while (at > 0 && U32(&tail[at]) != kEndOfDirectory);
    if (U32(&tail[at]) != kEndOfDirectory) {
        return {};
    }
    // The entry count is at offset 10 of the end record, the directory size at 12 and the
    // directory start at 16.
    const uint32_t count = U16(&tail[at + 10]);
    const uint32_t directorySize = U32(&tail[at + 12]);
    const uint32_t directoryOffset = U32(&tail[at + 16]);
    // The directory must end before the end record: in a 1000-byte file with no comment the record
    // is at 978, so offset plus size may be at most 978.
    if (directorySize > kMaxDirectorySize ||
        int64_t{directoryOffset} + directorySize > size - static_cast<int64_t>(tailSize - at)) {
        return {};
    }
    std::vector<unsigned char> directory(directorySize);
    if (!ReadExactly(file, directoryOffset, directory)) {
        return {};
    }
    std::vector<Entry> entries;
    size_t pos = 0;
    for (uint32_t i = 0; i < count; ++i) {
        // Each entry is 46 fixed bytes followed by its name, extra field and comment. Bounds are
        // checked before any read, so a damaged directory gives an empty result, never a partial
        // one.
        if (directorySize - pos < 46 || U32(&directory[pos]) != kDirectoryEntry) {
            return {};
        }
        const unsigned char* p = &directory[pos];
        const size_t nameSize = U16(p + 28);
        const size_t skip = 46 + nameSize + U16(p + 30) + U16(p + 32);
        if (directorySize - pos < skip) {
            return {};
        }
        Entry& e = entries.emplace_back();
        e.method = U16(p + 10);
        e.crc = U32(p + 16);
        e.packedSize = U32(p + 20);
        e.size = U32(p + 24);
        e.localOffset = U32(p + 42);
        e.name.assign(reinterpret_cast<const char*>(p + 46), nameSize);
        pos += skip;
    }
    return entries;
}

// What the checks need of a part's text, gathered as it streams by.
class PartText {
public:
    // Called once per chunk of output; the memory used stays bounded whatever the part's size.
    void Add(std::string_view text) {
        if (head_.size() < kHeadSize) {
            head_.append(text.substr(0, kHeadSize - head_.size()));
        }
        // A row tag cut in two by the pieces is counted through the kept end of the last piece.
        carry_.append(text);
        // Only the last four bytes, one fewer than "<row ", are then kept. They cannot hold a
        // whole tag, so nothing is counted twice, but they complete a tag split across chunks:
        // "<ro" plus "w r=" counts once.
        rows_ += Count(carry_);
        carry_.erase(0, carry_.size() - std::min(carry_.size(), kRowTag.size() - 1));
        tail_.append(text);
        // Grows to twice kTailSize before being cut back to kTailSize, so trimming is rare and at
        // least the last kTailSize bytes are always kept.
        if (tail_.size() > 2 * kTailSize) {
            tail_.erase(0, tail_.size() - kTailSize);
        }
    }

    // The document ends with the end tag of the element it starts with.
    bool EndsItsRoot() const {
        // Skips "<?" declarations and "<!" comments or doctypes to reach the first element. A head
        // of <?xml?><worksheet xmlns=...> gives the closing tag </worksheet>.
        size_t at = 0;
        while ((at = head_.find('<', at)) != std::string::npos && at + 1 < head_.size() &&
               (head_[at + 1] == '?' || head_[at + 1] == '!')) {
            ++at;
        }
        // No element within the first kilobyte, or a root name not ended there, fails the check.
        if (at == std::string::npos) {
            return false;
        }
        const size_t end = head_.find_first_of(" \t\r\n/>", at + 1);
        if (end == std::string::npos) {
            return false;
        }
        const std::string closing = "</" + head_.substr(at + 1, end - at - 1) + ">";
        // Whitespace after the end tag is allowed; anything else after it fails.
        std::string_view tail = tail_;
        while (!tail.empty() && (tail.back() == '\n' || tail.back() == '\r' || tail.back() == ' ' ||
                                 tail.back() == '\t')) {
            tail.remove_suffix(1);
        }
        return tail.ends_with(closing);
    }

    int64_t Rows() const { return rows_; }

private:
    static constexpr size_t kHeadSize = 1024;
    static constexpr size_t kTailSize = 256;

    // The search goes on from at + 1, so each occurrence is counted exactly once.
    static int64_t Count(std::string_view text) {
        int64_t n = 0;
        for (size_t at = text.find(kRowTag); at != std::string_view::npos;
             at = text.find(kRowTag, at + 1)) {
            ++n;
        }
        return n;
    }

    std::string head_;
    std::string tail_;
    std::string carry_;
    int64_t rows_ = 0;
};

// Inflates (or copies) the part, checking its size and CRC; its text goes to `text`.
bool ReadPart(const File& file, const Entry& entry, PartText& text) {
    // The local header is read again for its own name and extra lengths, at offsets 26 and 28,
    // which may differ from the directory's; they give where the data starts.
    std::vector<unsigned char> local(30);
    if (!ReadExactly(file, entry.localOffset, local) || U32(local.data()) != kLocalHeader) {
        return false;
    }
    int64_t offset = int64_t{entry.localOffset} + 30 + U16(&local[26]) + U16(&local[28]);
    // Only deflated and stored parts can be read.
    if (entry.method != Z_DEFLATED && entry.method != 0) {
        return false;
    }
    z_stream z{};
    // Negative window bits, because zip data is raw deflate without a zlib header.
    if (entry.method == Z_DEFLATED && inflateInit2(&z, -MAX_WBITS) != Z_OK) {
        return false;
    }
    std::vector<unsigned char> in(kChunk);
    std::vector<unsigned char> out(kChunk);
    uLong crc = crc32(0, nullptr, 0);
    uint64_t produced = 0;
    uint32_t left = entry.packedSize;
    // An empty stored part counts as complete without any reading.
    bool ended = entry.method == 0 && left == 0;
    bool good = true;
    while (good && left > 0) {
        // Reads at most kChunk of the packed bytes left, so packedSize bounds all reading of this
        // part.
        const auto want = static_cast<size_t>(std::min<uint32_t>(left, kChunk));
        if (file.ReadAt(offset, in.data(), want) != static_cast<int64_t>(want)) {
            good = false;
            break;
        }
        offset += static_cast<int64_t>(want);
        left -= static_cast<uint32_t>(want);
        // Every produced byte goes through the CRC, the size count and the text, in order.
        auto take = [&](const unsigned char* data, size_t size) {
            crc = crc32(crc, data, static_cast<uInt>(size));
            produced += size;
            text.Add(std::string_view(reinterpret_cast<const char*>(data), size));
        };
        if (entry.method == 0) {
            take(in.data(), want);
            ended = left == 0;
            continue;
        }
        z.next_in = in.data();
        z.avail_in = static_cast<uInt>(want);
        while (!ended) {
            z.next_out = out.data();
            z.avail_out = static_cast<uInt>(out.size());
            const int status = inflate(&z, Z_NO_FLUSH);
            // No progress was possible with this input, and the outer loop reads more.
            if (status == Z_BUF_ERROR) {
                break;  // wants more input
            }
            if (status != Z_OK && status != Z_STREAM_END) {
                good = false;
                break;
            }
            take(out.data(), out.size() - z.avail_out);
            ended = status == Z_STREAM_END;
            // Output space left over with no input left means inflate has given everything for
            // this chunk; a full output buffer may mean more is pending, so inflate runs again.
            if (z.avail_in == 0 && z.avail_out != 0) {
                break;  // all output given for this input
            }
        }
    }
    if (entry.method == Z_DEFLATED) {
        inflateEnd(&z);
    }
    // A part passes only when its data ended, its byte count equals the directory's size and its
    // CRC matches, so truncated or altered data fails.
    return good && ended && produced == entry.size && crc == entry.crc;
}

// Parts with these endings must close their root element.
bool IsXmlPart(std::string_view name) {
    return name.ends_with(".xml") || name.ends_with(".rels");
}

}  // namespace

// Each entry is read whole before the next, and the first failure ends the check. A directory that
// cannot be read gives no entries, so no sheet is seen and the result is false.
bool IsWholeWorkbook(const File& file, int64_t rows) {
    const std::vector<Entry> entries = ReadDirectory(file);
    bool sheetSeen = false;
    for (const Entry& entry : entries) {
        PartText text;
        if (!ReadPart(file, entry, text)) {
            return false;
        }
        if (IsXmlPart(entry.name) && !text.EndsItsRoot()) {
            return false;
        }
        if (entry.name == kSheetName) {
            sheetSeen = true;
            // The sheet's count of "<row " tags must equal `rows` exactly.
            if (text.Rows() != rows) {
                return false;
            }
        }
    }
    return sheetSeen;
}

}  // namespace orvix
