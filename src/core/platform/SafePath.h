#pragma once
// The one guard between a path read from a card, a call log or a backup log and the file system:
// a stored path is resolved below the root it belongs to and never climbs out of it, and a native
// path is tested against a root with symbolic links resolved. Every copy, move, delete, play and
// write of a user's file asks here first. Pure functions; any thread.
//
// Stored paths come in three forms:
//  - "G:\RECORD\201108\x.xtr": a drive letter; the drive's root is the root (see NativePath()).
//  - "/home/u/Backups/VeskDeviceBackup/201108/20110801/x.xtr": absolute native, written by this
//    program on this machine; it names a file only where the caller's root contains it.
//  - "201108\x.xtr" or "RECORD/x.xtr": relative; it names a file below the caller's root only.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace orvix {

// True for "X:" followed by anything (either letter case).
bool HasDriveLetter(std::string_view stored);

// True for a native absolute path ("/..."). A drive-letter path is not native.
bool IsNativeAbsolute(std::string_view stored);

// `relative` (backslashes or slashes, "." and ".." allowed) below `root`, lexically: nothing when
// ".." would climb above `root` or when the path holds a NUL. A leading separator is ignored, so
// "\x" is "x" below `root`. The result has no trailing separator; `root` itself for an empty path.
std::optional<std::string> ResolveBelow(const std::filesystem::path& root,
                                        std::string_view relative);

// True when `path` lies strictly inside `root` once both are resolved ("..", symbolic links of
// every existing part). `root` itself is not inside; an empty root contains nothing.
bool LiesInside(const std::filesystem::path& path, const std::filesystem::path& root);

// A stored path without a drive letter resolved for the place it belongs to (`root`): an absolute
// native path is kept when it lies inside `root` (lexically, after ".."), a relative one is
// resolved below `root`; anything else (a drive letter, a path leaving `root`) gives nothing.
std::optional<std::string> ResolveUnlettered(const std::filesystem::path& root,
                                             std::string_view stored);

}  // namespace orvix
