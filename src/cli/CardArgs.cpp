/*
 * Turns parsed command-line values into the card settings the card commands need, and loads a
 * card's call log on the calling thread. The drive letter and device type each come from an option
 * when given and otherwise from the card itself. Errors are reported through Fail, and each helper
 * returns nullopt or false so its caller can stop.
 */
#include "cli/CardArgs.h"

#include <cctype>

#include "core/platform/File.h"
#include "core/platform/VolumeTable.h"
#include "core/store/CardDetection.h"

namespace orvix::cli {

namespace fs = std::filesystem;

// The count of positional arguments must match exactly. Too many is as wrong as too few, and
// either prints the usage line.
std::optional<ParsedArgs> ParseCommand(const Args& args, const std::set<std::string>& values,
                                       const std::set<std::string>& flags, size_t positional,
                                       const char* usage) {
    std::string error;
    auto parsed = ParseArgs(args, values, flags, error);
    if (!parsed) {
        Fail(error);
        return std::nullopt;
    }
    if (parsed->positional.size() != positional) {
        Fail(std::string("usage: orvix-cli ") + usage);
        return std::nullopt;
    }
    return parsed;
}

// Rescans the volumes on every call and compares the root, made weakly canonical, with each
// removable mount point. With no match, or if canonicalizing fails, it falls back to 'D'.
char DefaultDrive(const fs::path& root) {
    std::error_code ec;
    fs::path canonical = fs::weakly_canonical(root, ec);
    VolumeTable& volumes = SystemVolumes();
    volumes.Rescan();
    for (const Volume& v : volumes.Volumes()) {
        if (v.removable && fs::path(v.mountPoint) == canonical) {
            return v.letter;
        }
    }
    return 'D';
}

std::optional<char> DriveOption(const ParsedArgs& parsed, const fs::path& root) {
    auto value = parsed.Option("--drive");
    if (!value) {
        return DefaultDrive(root);
    }
    // Only a single letter passes; "g" becomes 'G', and "GG" or "1" are refused.
    if (value->size() != 1 || !std::isalpha(static_cast<unsigned char>((*value)[0]))) {
        Fail("--drive takes one drive letter, not \"" + *value + "\"");
        return std::nullopt;
    }
    return static_cast<char>(std::toupper(static_cast<unsigned char>((*value)[0])));
}

std::optional<int> DeviceTypeValue(const std::string& value) {
    // Exact strings only, so "01" or " 1" are refused.
    if (value != "0" && value != "1") {
        Fail("--type takes 0 or 1, not \"" + value + "\"");
        return std::nullopt;
    }
    return value == "1" ? 1 : 0;
}

std::optional<int> TypeOption(const ParsedArgs& parsed, const fs::path& root) {
    auto value = parsed.Option("--type");
    return value ? DeviceTypeValue(*value) : std::optional<int>(DeviceTypeOfCard(root));
}

RecordLoader::Options InlineLoaderOptions() {
    RecordLoader::Options options;
    options.inlineLoader = true;
    options.rebuildShortLogs = false;
    return options;
}

// Checks that CallLog.dat is a regular file that opens before touching the store. It then fills
// the store's card fields, which the loader reads, and starts the loader with the inline options.
// It returns true once the loader has been started.
bool LoadCardInline(RecordStore& store, const fs::path& callLog, char drive, int devType) {
    if (!IsRegularFile(callLog) || !File::OpenRead(callLog).IsOpen()) {
        return false;
    }
    store.cardLogPath = callLog.string();
    store.cardDrive = drive;
    store.devType = devType;
    store.readingCard = true;
    RecordLoader loader(store, nullptr, SystemVolumes(), InlineLoaderOptions());
    loader.StartLoader();
    return true;
}

bool IsFolder(const fs::path& path) {
    std::error_code ec;
    return fs::is_directory(path, ec);
}

std::string AsBackupPath(const std::string& folder) {
    std::error_code ec;
    std::string path = fs::absolute(folder, ec).lexically_normal().string();
    // A trailing separator is added only when missing, so "/data/./bk" becomes "/data/bk/" and
    // "/data/bk/" stays as it is.
    if (path.empty() || path.back() != '/') {
        path += '/';
    }
    return path;
}

}  // namespace orvix::cli
