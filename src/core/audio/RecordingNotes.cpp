/*
 * Parses the .xtr text area as zero-terminated ASCII. The marked segment comes from a pair of
 * <bookmark> tags and the <bstart>/<bend> times. The note is the first early line that is neither
 * a long bookmark line nor the blank placeholder. Times are read as two-character fields at
 * offsets 0, 3 and 6 with atoi-like rules, so the separators are never checked.
 */
#include "core/audio/RecordingNotes.h"

#include <algorithm>
#include <cstring>

#include "core/audio/RecordingFormat.h"
#include "core/platform/File.h"

namespace orvix {

namespace {

constexpr std::string_view kBookmark = "<bookmark>";
constexpr std::string_view kBookmarkLine = "Bookmark at:  ";
constexpr size_t kLineMax = 64;

std::string_view UpToZero(std::string_view text) {
    size_t zero = text.find('\0');
    return zero == std::string_view::npos ? text : text.substr(0, zero);
}

// atoi of a two-byte string: leading blanks, an optional sign, digits up to a non-digit.
int TwoByteNumber(std::string_view time, size_t from) {
    if (from >= time.size()) {
        return 0;
    }
    std::string_view part = time.substr(from, 2);
    size_t i = 0;
    while (i < part.size() && (part[i] == ' ' || (part[i] >= '\t' && part[i] <= '\r'))) {
        ++i;
    }
    bool negative = false;
    if (i < part.size() && (part[i] == '+' || part[i] == '-')) {
        negative = part[i] == '-';
        ++i;
    }
    int value = 0;
    for (; i < part.size() && part[i] >= '0' && part[i] <= '9'; ++i) {
        value = value * 10 + (part[i] - '0');
    }
    return negative ? -value : value;
}

bool ReadTaggedTime(std::string_view text, std::string_view open, std::string_view close,
                    int& seconds) {
    size_t begin = text.find(open);
    if (begin == std::string_view::npos) {
        return false;
    }
    begin += open.size();
    size_t finish = text.find(close, begin);
    if (finish == std::string_view::npos) {
        return false;
    }
    size_t length = finish - begin;
    // Only 1 to 8 characters between the tags are taken, and fields past the end read as 0. For
    // example, "1:05" reads "1:", then "5", then nothing: 3600 + 5 × 60 = 3900 seconds.
    if (length < 1 || length > 8) {
        return false;
    }
    std::string_view time = text.substr(begin, length);
    seconds = TwoByteNumber(time, 0) * 3600 + TwoByteNumber(time, 3) * 60 + TwoByteNumber(time, 6);
    return true;
}

}  // namespace

bool ReadMarkedSegment(std::string_view text, int& start, int& end) {
    text = UpToZero(text);
    size_t first = text.find(kBookmark);
    if (first == std::string_view::npos) {
        return false;
    }
    size_t afterFirst = first + kBookmark.size();
    size_t second = text.find(kBookmark, afterFirst);
    if (second == std::string_view::npos) {
        return false;
    }
    // The two <bookmark> tags must enclose 1 to 1024 characters. The times are then searched for
    // anywhere in the text, not only between those tags.
    size_t gap = second - afterFirst;
    if (gap < 1 || gap > 1024) {
        return false;
    }
    return ReadTaggedTime(text, "<bstart>", "</bstart>", start) &&
           ReadTaggedTime(text, "<bend>", "</bend>", end);
}

bool IsNoteLine(std::string_view line) {
    line = UpToZero(line);
    if (line.empty()) {
        return false;
    }
    if (line.starts_with(kBookmarkLine)) {
        // A line starting with the 14-byte bookmark prefix counts as a note only while it is
        // shorter than 22 bytes.
        return line.size() < 22;
    }
    return line != std::string_view("                    ");
}

bool ReadTextArea(const std::string& path, char (&area)[kTextAreaSize + 1]) {
    std::memset(area, 0, sizeof area);
    File file = File::OpenRead(path);
    if (!file.IsOpen()) {
        return false;
    }
    return file.ReadAt(kTextAreaOffset, area, kTextAreaSize) >= 0;
}

bool ReadRecordingNote(const std::string& path, char* buffer, size_t size) {
    if (!IsXtrRecording(path)) {
        return false;
    }
    char text[kTextAreaSize + 1];
    if (!ReadTextArea(path, text)) {
        return false;
    }
    char line[kLineMax] = {};
    size_t j = 0;
    int lineEnds = 0;
    // copyOut copies min(size, j) bytes of the current line and reports success, so a zero size
    // still counts as a found note.
    auto copyOut = [&] {
        size_t count = std::min(size, j);
        if (count > 0) {
            std::memcpy(buffer, line, count);
        }
        return true;
    };
    for (size_t i = 0; i < kTextAreaSize; ++i) {
        char c = text[i];
        if (c == '\0') {
            if (j > 0 && IsNoteLine(std::string_view(line, j))) {
                return copyOut();
            }
            return false;
        }
        // text[i + 1] stays inside the array, because text holds kTextAreaSize + 1 bytes and its
        // last byte is always 0.
        if (c == '\r' && text[i + 1] == '\n') {
            // The third CR LF ends the search. Only a note in the first two lines, or a third line
            // closed by a 0 byte, can be found.
            if (lineEnds >= 2) {
                return false;
            }
            ++lineEnds;
            // A line that filled all 64 bytes of `line` is passed over at its CR LF.
            if (j < kLineMax && IsNoteLine(std::string_view(line, j))) {
                return copyOut();
            }
            std::memset(line, 0, sizeof line);
            j = 0;
            ++i;
            continue;
        }
        if (j < kLineMax) {
            line[j++] = c;
        }
    }
    return false;
}

}  // namespace orvix
