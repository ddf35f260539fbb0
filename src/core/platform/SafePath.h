#pragma once
// The one guard between a path read from a card, a call log or a backup log and the file system:
// a stored path is resolved below the root it belongs to and never climbs out of it, and a native
// path is tested against a root with symbolic links resolved. Every copy, move, delete, play and
// write of a user's file asks here first. Pure functions; any thread.
//
// Stored paths come in three forms:
//  - "G:\RECORD\201108\x.xtr": a drive letter; the drive's root is the root (NativePath() in
//    VolumeTable.h; a card record's path through NativeCardPath() in DrivePaths.h).
//  - "/home/u/Backups/VeskDeviceBackup/201108/20110801/x.xtr": absolute native, as this program
//    writes backup records and the `BackupPath` setting on this machine. A backup log may have
//    been written on another machine or by someone else: such a path names a file only where it
//    lies inside the caller's root (ResolveUnlettered(), LiesInside()).
//  - "201108\x.xtr" or "RECORD/x.xtr": relative; it names a file below the caller's root only, and
//    nothing where there is no root.
// A path holding a NUL byte names nothing.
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
// ".." would climb above `root`, when the path holds a NUL or when `root` is empty. A leading
// separator is ignored, so "\x" is "x" below `root`. `root` is taken as it is (only trailing
// separators go); the result has no trailing separator and is `root` itself for an empty path.
std::optional<std::string> ResolveBelow(const std::filesystem::path& root,
                                        std::string_view relative);

// True when `path` lies strictly inside `root` once both are resolved ("..", symbolic links of
// every existing part). `root` itself is not inside; an empty root contains nothing.
bool LiesInside(const std::filesystem::path& path, const std::filesystem::path& root);

// ResolveBelow(), refused as well when the result leaves `root` through a symbolic link
// (LiesInside()). `root` itself (an empty path) is kept. For a path about to be opened, copied,
// written or deleted.
std::optional<std::string> ResolveInside(const std::filesystem::path& root,
                                         std::string_view relative);

// A stored path without a drive letter resolved for the place it belongs to (`root`, a native
// absolute folder): an absolute native path is kept, lexically normalised, when it lies strictly
// inside `root` (after ".."); a relative one is resolved below `root` (ResolveBelow()) and must not
// be `root` itself. Anything else (a drive letter, a path leaving `root`, a relative `root` for an
// absolute path, a NUL) gives nothing. Lexical only: add LiesInside() before touching the file.
std::optional<std::string> ResolveUnlettered(const std::filesystem::path& root,
                                             std::string_view stored);

}  // namespace orvix
