/*
 * Turns stored paths into native paths that stay under a root. ResolveBelow joins a lexically
 * normalised relative path onto the root's text. LiesInside resolves both sides with
 * weakly_canonical, so symbolic links count, then compares them component by component.
 * ResolveInside chains the two, and ResolveUnlettered picks a route by the stored path's form.
 * Nothing is shared between calls; the only file-system access is the reads made by
 * weakly_canonical.
 */
#include "core/platform/SafePath.h"

#include <cctype>
#include <system_error>
#include <vector>

namespace orvix {

namespace {

// The components of `path` after "." and ".." are applied; nothing when ".." climbs above the
// start.
std::optional<std::vector<std::string_view>> NormalComponents(std::string_view path) {
    // The components are views into `path`, so the result is valid only while the caller's string
    // lives.
    std::vector<std::string_view> parts;
    size_t pos = 0;
    // The `<=` lets the part after the last separator be read too. Example: "a/../b" pushes "a",
    // pops it on "..", then pushes "b"; "../x" gives nothing because ".." meets an empty list.
    while (pos <= path.size()) {
        size_t end = path.find_first_of("\\/", pos);
        if (end == std::string_view::npos) {
            end = path.size();
        }
        std::string_view part = path.substr(pos, end - pos);
        if (part == "..") {
            if (parts.empty()) {
                return std::nullopt;
            }
            parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        pos = end + 1;
    }
    return parts;
}

// Lexical containment of two normalised absolute paths (component-wise, not by string prefix).
bool StartsWithComponents(const std::filesystem::path& path, const std::filesystem::path& root) {
    auto pi = path.begin();
    for (auto ri = root.begin(); ri != root.end(); ++ri, ++pi) {
        // Iterating a path with a trailing separator ends in an empty element; for example,
        // "/data/" yields "/", "data" and "".
        if (ri->empty() && std::next(ri) == root.end()) {
            break;  // a trailing separator of the root
        }
        if (pi == path.end() || *pi != *ri) {
            return false;
        }
    }
    // Containment is strict: at least one non-empty component must follow the root, so "/data" and
    // "/data/" are not inside "/data". Comparing components also keeps "/database" out of "/data".
    for (; pi != path.end(); ++pi) {
        if (!pi->empty()) {
            return true;
        }
    }
    return false;
}

bool HasNul(const std::filesystem::path& path) {
    return path.native().find('\0') != std::string::npos;
}

}  // namespace

bool HasDriveLetter(std::string_view stored) {
    return stored.size() >= 2 && stored[1] == ':' &&
           std::isalpha(static_cast<unsigned char>(stored[0]));
}

bool IsNativeAbsolute(std::string_view stored) {
    return !stored.empty() && stored[0] == '/';
}

std::optional<std::string> ResolveBelow(const std::filesystem::path& root,
                                        std::string_view relative) {
    // An empty root would turn "x" into "/x".
    if (root.empty() || relative.find('\0') != std::string_view::npos) {
        return std::nullopt;
    }
    auto parts = NormalComponents(relative);
    if (!parts) {
        return std::nullopt;
    }
    std::string native = root.string();
    // A lone "/" is kept, so root "/" plus "x" gives "/x" and not "//x".
    while (native.size() > 1 && native.back() == '/') {
        native.pop_back();
    }
    for (auto part : *parts) {
        // Example: root "/mnt/card/" with "RECORD\..\201108\x.xtr" gives "/mnt/card/201108/x.xtr".
        if (native.empty() || native.back() != '/') {
            native += '/';
        }
        native += part;
    }
    return native;
}

bool LiesInside(const std::filesystem::path& path, const std::filesystem::path& root) {
    // The system calls below would read a path only up to a NUL.
    if (root.empty() || path.empty() || HasNul(path) || HasNul(root)) {
        return false;
    }
    std::error_code ec;
    // weakly_canonical follows links in the part that exists and normalises the rest lexically. A
    // file not yet created below a link is therefore judged by where the link points.
    const auto p = std::filesystem::weakly_canonical(path, ec);
    if (ec) {
        return false;
    }
    const auto r = std::filesystem::weakly_canonical(root, ec);
    if (ec || r.empty()) {
        return false;
    }
    return StartsWithComponents(p, r);
}

std::optional<std::string> ResolveInside(const std::filesystem::path& root,
                                         std::string_view relative) {
    auto native = ResolveBelow(root, relative);
    // A null result passes through unchanged, and the root itself is accepted even though
    // LiesInside rejects it. Any other path must still lie inside once links are resolved.
    if (!native || *native == ResolveBelow(root, "") || LiesInside(*native, root)) {
        return native;
    }
    return std::nullopt;
}

std::optional<std::string> ResolveUnlettered(const std::filesystem::path& root,
                                             std::string_view stored) {
    if (root.empty() || HasDriveLetter(stored)) {
        return std::nullopt;
    }
    if (!IsNativeAbsolute(stored)) {
        auto native = ResolveBelow(root, stored);
        // A relative path that comes back to the root, such as "" or "x\..", names no file.
        if (!native || *native == ResolveBelow(root, "")) {
            return std::nullopt;
        }
        return native;
    }
    if (!IsNativeAbsolute(root.native())) {
        return std::nullopt;
    }
    // Normalising both sides against "/" applies ".." before the comparison, so "/data/../etc" is
    // judged as "/etc". The strings convert to paths implicitly for StartsWithComponents.
    auto native = ResolveBelow("/", stored);
    auto base = ResolveBelow("/", root.native());
    if (!native || !base || !StartsWithComponents(*native, *base)) {
        return std::nullopt;
    }
    return native;
}

}  // namespace orvix
