#include "core/settings/PrivateProfile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <unordered_map>
#include <vector>

#include "core/platform/File.h"
#include "core/platform/TextCodec.h"

namespace orvix {

// What the parsed copy keeps of the file (named, as the class's private struct holds them).
namespace profile_file {

enum class Encoding { kUtf8, kUtf8Bom, kUtf16LeBom };

struct FileStamp {
    bool exists = false;
    off_t size = 0;
    ino_t inode = 0;
    timespec mtime{};
    timespec ctime{};

    bool operator==(const FileStamp& o) const {
        return exists == o.exists && size == o.size && inode == o.inode &&
               mtime.tv_sec == o.mtime.tv_sec && mtime.tv_nsec == o.mtime.tv_nsec &&
               ctime.tv_sec == o.ctime.tv_sec && ctime.tv_nsec == o.ctime.tv_nsec;
    }
};

}  // namespace profile_file

namespace {

using profile_file::Encoding;
using profile_file::FileStamp;

constexpr size_t kMaxValueUnits = 1023;

std::string Lower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) {
        return static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
    });
    return out;
}

std::string_view Trim(std::string_view s) {
    const char* blanks = " \t\r\n\f\v";
    size_t b = s.find_first_not_of(blanks);
    if (b == std::string_view::npos) {
        return {};
    }
    size_t e = s.find_last_not_of(blanks);
    return s.substr(b, e - b + 1);
}

FileStamp StampOf(const std::filesystem::path& path) {
    FileStamp stamp;
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
        stamp.exists = true;
        stamp.size = st.st_size;
        stamp.inode = st.st_ino;
        stamp.mtime = st.st_mtim;
        stamp.ctime = st.st_ctim;
    }
    return stamp;
}

std::string DecodeFileText(const std::string& raw, Encoding& encoding) {
    if (raw.size() >= 2 && static_cast<unsigned char>(raw[0]) == 0xFF &&
        static_cast<unsigned char>(raw[1]) == 0xFE) {
        encoding = Encoding::kUtf16LeBom;
        std::u16string units;
        units.reserve((raw.size() - 2) / 2);
        for (size_t i = 2; i + 1 < raw.size(); i += 2) {
            units.push_back(static_cast<char16_t>(static_cast<unsigned char>(raw[i]) |
                                                  (static_cast<unsigned char>(raw[i + 1]) << 8)));
        }
        return Utf16ToUtf8(units);
    }
    if (raw.size() >= 3 && raw.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        encoding = Encoding::kUtf8Bom;
        return raw.substr(3);
    }
    encoding = Encoding::kUtf8;
    return raw;
}

std::string EncodeFileText(const std::string& text, Encoding encoding) {
    switch (encoding) {
        case Encoding::kUtf8:
            return text;
        case Encoding::kUtf8Bom: {
            std::string out = "\xEF\xBB\xBF";
            out += text;
            return out;
        }
        case Encoding::kUtf16LeBom: {
            std::u16string units = Utf8ToUtf16(text);
            std::string out = "\xFF\xFE";
            out.reserve(2 + units.size() * 2);
            for (char16_t u : units) {
                out.push_back(static_cast<char>(u & 0xFF));
                out.push_back(static_cast<char>(u >> 8));
            }
            return out;
        }
    }
    return text;
}

// Quotes around a whole value are dropped, as the Windows readers do.
std::string_view Unquote(std::string_view v) {
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
        return v.substr(1, v.size() - 2);
    }
    return v;
}

std::string CutToMaxUnits(std::string_view value) {
    if (value.size() <= kMaxValueUnits) {
        return std::string(value);  // UTF-8 never has fewer bytes than UTF-16 code units
    }
    std::u16string units = Utf8ToUtf16(value);
    if (units.size() <= kMaxValueUnits) {
        return std::string(value);
    }
    units.resize(kMaxValueUnits);
    return Utf16ToUtf8(units);
}

// Every writer of the file, in any process, holds this from reading the file to replacing it, so
// no write is built on a copy that another has replaced in the meantime. The INI itself is
// replaced on each write, so the lock lies on a file of its own beside it. Where no lock file can
// be made, nothing can be written there either.
class WriterLock {
public:
    explicit WriterLock(const std::filesystem::path& file) {
        std::filesystem::path lockFile = file;
        lockFile += ".lock";
        fd_ = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (fd_ < 0) {
            return;
        }
        while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
        }
    }
    ~WriterLock() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    WriterLock(const WriterLock&) = delete;
    WriterLock& operator=(const WriterLock&) = delete;

private:
    int fd_ = -1;
};

}  // namespace

struct PrivateProfile::Parsed {
    struct Section {
        size_t headerLine = 0;
        size_t lastContentLine = 0;  // last non-blank line of the section (the header if none)
        std::unordered_map<std::string, std::pair<size_t, std::string>> keys;  // key -> line, value
    };

    FileStamp stamp;
    Encoding encoding = Encoding::kUtf8;
    std::string lineEnding = "\n";  // the file's first line break, given to new lines
    std::vector<std::string> lines;
    std::vector<std::string> endings;  // each line's own break; "" for an unterminated last line
    std::unordered_map<std::string, Section> sections;

    void Index() {
        sections.clear();
        Section* current = nullptr;
        for (size_t i = 0; i < lines.size(); ++i) {
            std::string_view line = Trim(lines[i]);
            if (line.empty()) {
                continue;
            }
            if (line.front() == '[') {
                size_t close = line.find(']');
                std::string name = Lower(Trim(line.substr(
                    1, close == std::string_view::npos ? std::string_view::npos : close - 1)));
                auto [it, inserted] = sections.try_emplace(name);
                if (inserted) {
                    it->second.headerLine = i;
                    it->second.lastContentLine = i;
                    current = &it->second;
                } else {
                    current = &it->second;  // a repeated section continues the first one
                }
                continue;
            }
            if (current == nullptr) {
                continue;
            }
            current->lastContentLine = std::max(current->lastContentLine, i);
            if (line.front() == ';') {
                continue;
            }
            size_t eq = line.find('=');
            if (eq == std::string_view::npos) {
                continue;
            }
            std::string key = Lower(Trim(line.substr(0, eq)));
            std::string value(Unquote(Trim(line.substr(eq + 1))));
            current->keys.try_emplace(std::move(key), i, std::move(value));
        }
    }
};

PrivateProfile::PrivateProfile(std::filesystem::path file) : file_(std::move(file)) {}

PrivateProfile::~PrivateProfile() = default;

std::shared_ptr<const PrivateProfile::Parsed> PrivateProfile::Load(bool fresh) const {
    FileStamp stamp = StampOf(file_);
    std::lock_guard lock(mutex_);
    if (!fresh && cache_ && cache_->stamp == stamp) {
        return cache_;
    }
    auto parsed = std::make_shared<Parsed>();
    parsed->stamp = stamp;
    std::string raw;
    if (stamp.exists && ReadWholeFile(file_, raw)) {
        std::string text = DecodeFileText(raw, parsed->encoding);
        size_t firstNl = text.find('\n');
        if (firstNl != std::string::npos && firstNl > 0 && text[firstNl - 1] == '\r') {
            parsed->lineEnding = "\r\n";
        }
        size_t pos = 0;
        while (pos < text.size()) {
            size_t nl = text.find('\n', pos);
            if (nl == std::string::npos) {
                parsed->lines.emplace_back(text, pos);
                parsed->endings.emplace_back();
                break;
            }
            size_t len = nl - pos;
            std::string ending = "\n";
            if (len > 0 && text[nl - 1] == '\r') {
                --len;
                ending = "\r\n";
            }
            parsed->lines.emplace_back(text, pos, len);
            parsed->endings.push_back(std::move(ending));
            pos = nl + 1;
        }
    }
    parsed->Index();
    cache_ = parsed;
    return parsed;
}

std::string PrivateProfile::GetString(std::string_view section, std::string_view key,
                                      std::string_view fallback) const {
    auto parsed = Load();
    auto s = parsed->sections.find(Lower(Trim(section)));
    if (s == parsed->sections.end()) {
        return CutToMaxUnits(fallback);
    }
    auto k = s->second.keys.find(Lower(Trim(key)));
    if (k == s->second.keys.end()) {
        return CutToMaxUnits(fallback);
    }
    return CutToMaxUnits(k->second.second);
}

int PrivateProfile::GetInt(std::string_view section, std::string_view key, int fallback) const {
    std::string value = GetString(section, key);
    if (value.empty()) {
        return fallback;
    }
    // Leading sign and digits, like atoi; text that is no number reads as 0.
    return static_cast<int>(std::strtol(value.c_str(), nullptr, 10));
}

bool PrivateProfile::WriteString(std::string_view section, std::string_view key,
                                 std::string_view value) {
    std::lock_guard writeLock(writeMutex_);
    std::error_code ec;
    std::filesystem::create_directories(file_.parent_path(), ec);
    const WriterLock fileLock(file_);
    // Read again under the lock: a replacement within one clock tick can keep size, inode and
    // times of the copy held.
    Parsed copy = *Load(/*fresh=*/true);
    std::string line(Trim(key));
    line += '=';
    line += value;
    // A new line gets the file's line break; after an unterminated last line it takes over
    // that line's missing break, so the file still ends as it did.
    auto insertLine = [&copy](size_t at, std::string content) {
        std::string ending = copy.lineEnding;
        if (at > 0 && copy.endings[at - 1].empty()) {
            copy.endings[at - 1] = copy.lineEnding;
            ending.clear();
        }
        copy.lines.insert(copy.lines.begin() + static_cast<std::ptrdiff_t>(at), std::move(content));
        copy.endings.insert(copy.endings.begin() + static_cast<std::ptrdiff_t>(at),
                            std::move(ending));
    };
    auto s = copy.sections.find(Lower(Trim(section)));
    if (s != copy.sections.end()) {
        auto k = s->second.keys.find(Lower(Trim(key)));
        if (k != s->second.keys.end()) {
            copy.lines[k->second.first] = line;
        } else {
            insertLine(s->second.lastContentLine + 1, line);
        }
    } else {
        if (!copy.lines.empty() && !Trim(copy.lines.back()).empty()) {
            insertLine(copy.lines.size(), std::string());
        }
        std::string header = "[";
        header += Trim(section);
        header += ']';
        insertLine(copy.lines.size(), std::move(header));
        insertLine(copy.lines.size(), line);
    }
    std::string text;
    for (size_t i = 0; i < copy.lines.size(); ++i) {
        text += copy.lines[i];
        text += copy.endings[i];
    }
    if (!WriteFileAtomically(file_, EncodeFileText(text, copy.encoding))) {
        return false;
    }
    std::lock_guard lock(mutex_);
    cache_.reset();
    return true;
}

}  // namespace orvix
