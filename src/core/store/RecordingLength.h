#pragma once
// Length in seconds of a recording file, from its size: a recorder .wav has 4096 bytes a second
// after its 60-byte header; an .xtr file names its header length and coding in its first 12
// bytes. Recordings are opened read-only. `path` is a native path that the caller has resolved
// (a stored path through LocateRecording() or NativeCardPath() first). 0 when the length cannot be
// computed. Any thread.
#include <cstdint>
#include <string_view>

namespace orvix {

class File;

// As the list shows it: the ceiling of (size - header) / rate.
uint32_t GetRecordingSeconds(std::string_view path);
// As a rebuilt or imported record stores it: whole seconds of a .wav of at least 4156 bytes, the
// ceiling for an .xtr file of at least 3090 bytes.
uint32_t GetRecordingSecondsForLog(std::string_view path);
// The same for a recording already open; `name` tells its kind (.xtr or not).
uint32_t GetRecordingSecondsForLog(const File& recording, std::string_view name);

}  // namespace orvix
