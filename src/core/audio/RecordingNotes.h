#pragma once
// Notes and the marked segment kept in the 1024-byte text area of an .xtr recording (bytes
// 144..1167). The area is read, never written; lines end in CR LF; the parsed elements are ASCII.
// Free functions, callable from any thread.
#include <cstddef>
#include <string>
#include <string_view>

namespace orvix {

inline constexpr int kTextAreaOffset = 144;
inline constexpr int kTextAreaSize = 1024;

// The marked segment of a text area: a "<bookmark>" frame plus "<bstart>hh:mm:ss</bstart>" and
// "<bend>hh:mm:ss</bend>". The text ends at its first 0 byte or at its end. Start and end are in
// seconds and are valid only when the call returns true (start may be set even on false).
bool ReadMarkedSegment(std::string_view text, int& start, int& end);

// True when a line (up to its first 0 byte) is the recording's note rather than a bookmark line
// or the 20-blank placeholder.
bool IsNoteLine(std::string_view line);

// Finds the note line of the .xtr recording at `path` (native path) and copies at most `size`
// bytes of it into `buffer`, without a terminator. False when the path is no .xtr recording, the
// file cannot be read or it has no note.
bool ReadRecordingNote(const std::string& path, char* buffer, size_t size);

// The text area of an .xtr file as a zero-terminated copy (1025 bytes, the last always 0);
// false when the file cannot be opened. Missing bytes of a short file stay 0.
bool ReadTextArea(const std::string& path, char (&area)[kTextAreaSize + 1]);

}  // namespace orvix
