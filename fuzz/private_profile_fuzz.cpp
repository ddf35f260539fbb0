// INI files read and written through PrivateProfile. Input: one byte choosing the write (bits
// 0-1: rewrite a key found in the file, add a key to a section found in the file, add a new
// section; the rest picks which), one byte for the value's length, the value's bytes, then the
// file. Every key found reads the same before and after the write, the written key reads back as
// written, and the file keeps every other line, its encoding, its line ending and its last line
// break.
#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "core/platform/TextCodec.h"
#include "core/settings/PrivateProfile.h"

namespace {

using namespace orvix;

constexpr std::string_view kBlanks = " \t\r\n\f\v";
// Each look-up checks the file's time stamp; a few dozen keys find what thousands would.
constexpr size_t kMaxKeysChecked = 64;

std::string_view Trim(std::string_view s) {
    size_t b = s.find_first_not_of(kBlanks);
    if (b == std::string_view::npos) {
        return {};
    }
    return s.substr(b, s.find_last_not_of(kBlanks) - b + 1);
}

std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return out;
}

bool SameName(std::string_view a, std::string_view b) {
    return Lower(Trim(a)) == Lower(Trim(b));
}

// The file as lines of UTF-8 text, split as the profile splits it.
struct FileLines {
    std::string bom;
    std::string text;
    std::vector<std::string> lines;
    bool Crlf() const { return text.find("\r\n") != std::string::npos; }
    bool BareLf() const {
        for (size_t i = text.find('\n'); i != std::string::npos; i = text.find('\n', i + 1)) {
            if (i == 0 || text[i - 1] != '\r') {
                return true;
            }
        }
        return false;
    }
};

FileLines Split(const std::string& raw) {
    FileLines f;
    if (raw.size() >= 2 && raw.compare(0, 2, "\xFF\xFE") == 0) {
        f.bom = raw.substr(0, 2);
        std::u16string units;
        for (size_t i = 2; i + 1 < raw.size(); i += 2) {
            units.push_back(static_cast<char16_t>(static_cast<uint8_t>(raw[i]) |
                                                  static_cast<uint8_t>(raw[i + 1]) << 8));
        }
        f.text = Utf16ToUtf8(units);
    } else if (raw.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        f.bom = raw.substr(0, 3);
        f.text = raw.substr(3);
    } else {
        f.text = raw;
    }
    for (size_t pos = 0; pos < f.text.size();) {
        size_t nl = f.text.find('\n', pos);
        size_t end = nl == std::string::npos ? f.text.size() : nl;
        size_t len = end - pos;
        if (len > 0 && f.text[pos + len - 1] == '\r') {
            --len;
        }
        f.lines.emplace_back(f.text, pos, len);
        pos = nl == std::string::npos ? f.text.size() : nl + 1;
    }
    return f;
}

struct KeyRef {
    std::string section;
    std::string key;
};

// Every key line below a section header, with the names as the file spells them.
std::vector<KeyRef> KeysOf(const FileLines& f) {
    std::vector<KeyRef> keys;
    std::optional<std::string> section;
    for (const std::string& raw : f.lines) {
        std::string_view line = Trim(raw);
        if (line.empty()) {
            continue;
        }
        if (line.front() == '[') {
            section = std::string(line.substr(1, line.find(']') - 1));
            continue;
        }
        size_t eq = line.find('=');
        if (section && line.front() != ';' && eq != std::string_view::npos) {
            keys.push_back({*section, std::string(line.substr(0, eq))});
        }
    }
    return keys;
}

// A value the program could write: UTF-8, no line break, nothing to trim, not in quotes.
std::string MakeValue(std::span<const uint8_t> bytes) {
    std::string value;
    for (uint8_t b : bytes) {
        if (b >= 0x80) {
            value += b & 1 ? "\xC3\xA9" : "\xE4\xB8\xAD";
        } else if (b < 0x20 || b == 0x7F) {
            value += 'x';
        } else {
            value += static_cast<char>(b);
        }
    }
    value = std::string(Trim(value));
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
        value.back() = 'q';
    }
    return value;
}

// The text cut after each line feed; each piece keeps its line break.
std::vector<std::string> Pieces(const std::string& text) {
    std::vector<std::string> pieces;
    for (size_t pos = 0; pos < text.size();) {
        size_t nl = text.find('\n', pos);
        size_t end = nl == std::string::npos ? text.size() : nl + 1;
        pieces.push_back(text.substr(pos, end - pos));
        pos = end;
    }
    return pieces;
}

// A piece without its line break ("\n" or "\r\n"), and the break.
std::string_view Content(std::string_view piece) {
    if (piece.ends_with('\n')) {
        piece.remove_suffix(piece.ends_with("\r\n") ? 2 : 1);
    }
    return piece;
}

std::string_view Ending(std::string_view piece) {
    return piece.substr(Content(piece).size());
}

// `after` is `before` with `line` put in for one line, or added after one, or added at the end
// under a new section header (after a blank line unless the file ends in one). Every other line
// keeps its bytes and its own line break; only a last line without a break gains one when a line
// is added after it.
bool OneLineChanged(const std::vector<std::string>& before, const std::vector<std::string>& after,
                    std::string_view line, std::string_view header) {
    size_t p = 0;
    while (p < before.size() && p < after.size() && before[p] == after[p]) {
        ++p;
    }
    size_t s = 0;
    while (s < before.size() - p && s < after.size() - p &&
           before[before.size() - 1 - s] == after[after.size() - 1 - s]) {
        ++s;
    }
    std::span<const std::string> b(before.data() + p, before.size() - p - s);
    std::span<const std::string> a(after.data() + p, after.size() - p - s);
    if (b.empty() && a.empty()) {
        return true;  // the key already had this value
    }
    if (b.size() == 1 && a.size() == 1 && Content(a[0]) == line) {
        return Ending(a[0]) == Ending(b[0]);
    }
    if (b.empty() && a.size() == 1 && s > 0) {
        return Content(a[0]) == line && !Ending(a[0]).empty();
    }
    // Added at the end of the file.
    if (s > 0 || b.size() > 1) {
        return false;
    }
    if (b.size() == 1) {
        if (!Ending(b[0]).empty() || a.empty() || Content(a[0]) != b[0] || Ending(a[0]).empty()) {
            return false;
        }
        a = a.subspan(1);
    }
    if (a.empty() || Content(a.back()) != line) {
        return false;
    }
    a = a.first(a.size() - 1);
    if (a.empty()) {
        return true;  // a key added to the last section
    }
    if (Content(a.back()) != header || Ending(a.back()).empty()) {
        return false;
    }
    a = a.first(a.size() - 1);
    return a.empty() || (a.size() == 1 && a[0] == Ending(a[0]));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::filesystem::path folder = fuzz::Scratch() / "ini";
    static const std::filesystem::path file = folder / "VeskSet.ini";
    std::filesystem::create_directories(folder);
    fuzz::ByteReader in(data, size);
    const uint8_t choice = in.Byte();
    const std::string value = MakeValue(in.Take(in.Byte() % 201));
    const std::string raw(fuzz::AsText(in.Rest()));
    fuzz::WriteBytes(file, raw);

    const FileLines before = Split(raw);
    std::vector<KeyRef> keys = KeysOf(before);
    keys.resize(std::min<size_t>(keys.size(), kMaxKeysChecked));
    PrivateProfile profile(file);
    std::vector<std::string> values;
    for (const KeyRef& k : keys) {
        values.push_back(profile.GetString(k.section, k.key));
        FUZZ_CHECK(Utf8ToUtf16(values.back()).size() <= 1023);
        std::string again = profile.GetString(k.section, k.key, "fallback");
        FUZZ_CHECK(again == values.back());
        if (!values.back().empty()) {
            FUZZ_CHECK(profile.GetInt(k.section, k.key, -7) ==
                       static_cast<int>(std::strtol(values.back().c_str(), nullptr, 10)));
        }
    }
    FUZZ_CHECK(profile.GetString("no such section \x01", "key", "fb") == "fb");
    FUZZ_CHECK(profile.GetInt("no such section \x01", "key", -7) == -7);

    KeyRef target{"FuzzSection", "FuzzKey" + std::to_string(choice >> 2)};
    if ((choice & 3) < 2 && !keys.empty()) {
        const KeyRef& found = keys[(choice >> 2) % keys.size()];
        target.section = found.section;
        if ((choice & 3) == 0) {
            target.key = found.key;
        }
    }
    // Names the program writes: a key that reads back as a key, a section that closes.
    if (Trim(target.key).empty() || Trim(target.key).front() == '[' ||
        Trim(target.key).front() == ';' || target.section.find(']') != std::string::npos) {
        return 0;
    }
    FUZZ_CHECK(profile.WriteString(target.section, target.key, value));

    const std::string written = fuzz::ReadBytes(file);
    const FileLines after = Split(written);
    FUZZ_CHECK(after.bom == before.bom);
    const std::string line = std::string(Trim(target.key)) + "=" + value;
    const std::string header = "[" + std::string(Trim(target.section)) + "]";
    FUZZ_CHECK(OneLineChanged(Pieces(before.text), Pieces(after.text), line, header));
    if (before.Crlf() != before.BareLf()) {
        FUZZ_CHECK(after.Crlf() == before.Crlf() && after.BareLf() == before.BareLf());
    }
    if (!before.text.empty()) {
        FUZZ_CHECK((before.text.back() == '\n') == (after.text.back() == '\n'));
    }
    // The file was replaced whole: no temporary file is left beside it (the writers' lock file
    // stays).
    size_t beside = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        beside += entry.path().extension() == ".lock" ? 0 : 1;
    }
    FUZZ_CHECK(beside == 1);

    FUZZ_CHECK(profile.GetString(target.section, target.key) == value);
    for (size_t i = 0; i < keys.size(); ++i) {
        if (SameName(keys[i].section, target.section) && SameName(keys[i].key, target.key)) {
            continue;
        }
        FUZZ_CHECK(profile.GetString(keys[i].section, keys[i].key) == values[i]);
    }
    return 0;
}
