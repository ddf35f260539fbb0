/*
 * Derives the store's naming from a record and builds the layout from the BackupPath setting.
 * BackupNameOf parses the 14-digit start stamp before the card path's first dash into month, day
 * and file name, refusing anything that would escape its day folder or disagree with the start
 * time. NumberedName gives clashing copies their "~N" names, and For resolves the native backup
 * folder and the device-type root.
 */
#include "core/backup/BackupStoreLayout.h"

#include <cstdio>

#include "core/platform/TextCodec.h"
#include "core/platform/VolumeTable.h"
#include "core/store/BackupLocation.h"

namespace orvix {

namespace {

constexpr size_t kStampLength = 14;

bool IsDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

// Trailing slashes go, but a lone "/" stays: "/mnt/b//" becomes "/mnt/b".
std::filesystem::path WithoutTrailingSeparators(std::string path) {
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    return path;
}

}  // namespace

std::u16string_view WholeCardPath(const CallRecord& record) {
    std::u16string_view cut = FieldText(record.cardPath);
    std::u16string_view whole = FieldText(record.filePath);
    // If cardPath is "20110810093015-I" and filePath is "20110810093015-I-123.wav", filePath
    // begins with it and is returned; an empty cut path always returns the cut path.
    return !cut.empty() && whole.substr(0, cut.size()) == cut ? whole : cut;
}

BackupName BackupNameOf(const CallRecord& record) {
    BackupName out;
    std::u16string_view cardPath = WholeCardPath(record);
    size_t dash = cardPath.find(u'-');
    if (dash == std::u16string_view::npos) {
        return out;
    }
    // From here a dash exists, so every early return reports kUnsafe rather than kNoDash.
    out.status = BackupNameStatus::kUnsafe;
    // With fewer than 14 characters before the dash there is no room for the stamp.
    if (dash < kStampLength) {
        return out;
    }
    std::u16string_view name = cardPath.substr(dash - kStampLength);
    std::u16string_view stamp = name.substr(0, kStampLength);
    for (char16_t c : stamp) {
        if (!IsDigit(c)) {
            return out;
        }
    }
    // A leading zero would mean a year below 1000.
    if (stamp[0] == u'0') {
        return out;
    }
    // Only the part from the stamp on is checked, so folders before it in the card path are
    // allowed.
    if (name.find_first_of(u"\\/") != std::u16string_view::npos) {
        return out;
    }
    char month[16];
    // For a start time of 2011-08 this gives "201108", which must equal the stamp's first six
    // digits.
    std::snprintf(month, sizeof month, "%04d%02d", record.startTime.year, record.startTime.month);
    std::string stamp8 = Utf16ToUtf8(stamp);
    if (stamp8.compare(0, 6, month) != 0) {
        return out;
    }
    out.status = BackupNameStatus::kOk;
    out.month = stamp8.substr(0, 6);
    out.day = stamp8.substr(0, 8);
    out.name = Utf16ToUtf8(name);
    return out;
}

std::string BackupStoreLayout::NumberedName(const std::string& name, int copyNumber) {
    if (copyNumber <= 1) {
        return name;
    }
    const size_t dot = name.rfind('.');
    const size_t stemEnd = dot == std::string::npos ? name.size() : dot;
    // The number goes before the last dot: "a.wav" with 2 becomes "a~2.wav", and "a" with 3
    // becomes "a~3".
    return name.substr(0, stemEnd) + "~" + std::to_string(copyNumber) + name.substr(stemEnd);
}

std::optional<BackupStoreLayout> BackupStoreLayout::For(std::string_view backupPath, int devType) {
    if (backupPath.empty()) {
        return std::nullopt;
    }
    // Either path may fail to resolve, for instance on an unknown drive, and then no layout is
    // made.
    auto folder = NativePath(BackupPathAsFolder(backupPath));
    auto root = NativePath(BackupStoreFolder(backupPath, devType));
    if (!folder || !root) {
        return std::nullopt;
    }
    BackupStoreLayout layout;
    layout.backupFolder_ = WithoutTrailingSeparators(*folder);
    layout.root_ = WithoutTrailingSeparators(*root);
    return layout;
}

}  // namespace orvix
