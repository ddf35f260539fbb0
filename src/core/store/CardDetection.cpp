/*
 * Scans drive letters C to Z in order and returns the first removable volume whose reported
 * capacity reaches kMinCardCapacity and whose root holds a regular CallLog.dat. The other
 * functions recheck a drive letter already found: whether it still exists with enough capacity,
 * and whether PhoneBook.dat is in its root, which makes the card device type 1 rather than 0.
 */
#include "core/store/CardDetection.h"

#include "core/platform/File.h"

namespace orvix {

namespace {

bool LargeEnough(const std::filesystem::path& root, const SpaceQuery& space) {
    // An empty result from the space query counts as too small.
    auto s = space(root);
    return s && s->capacity >= kMinCardCapacity;
}

}  // namespace

std::optional<FoundCard> FindCard(const VolumeTable& volumes, const SpaceQuery& space) {
    // A and B are never tried, and the first match returns, so with two cards the lower letter
    // wins.
    for (char letter = 'C'; letter <= 'Z'; ++letter) {
        auto volume = volumes.ByLetter(letter);
        if (!volume || !volume->removable) {
            continue;
        }
        std::filesystem::path root = volume->mountPoint;
        std::filesystem::path log = root / "CallLog.dat";
        if (LargeEnough(root, space) && IsRegularFile(log)) {
            return FoundCard{letter, root.string(), log.string()};
        }
    }
    return std::nullopt;
}

bool CardStillPresent(char drive, const VolumeTable& volumes, const SpaceQuery& space) {
    auto volume = volumes.ByLetter(drive);
    // Removability and CallLog.dat are not rechecked here, only that the letter still maps to a
    // volume with enough capacity.
    return volume && LargeEnough(volume->mountPoint, space);
}

bool PhoneBookPresentAt(const std::filesystem::path& cardRoot) {
    return IsRegularFile(cardRoot / "PhoneBook.dat");
}

bool PhoneBookPresent(char drive, const VolumeTable& volumes) {
    auto volume = volumes.ByLetter(drive);
    return volume && PhoneBookPresentAt(volume->mountPoint);
}

int DeviceTypeOfCard(const std::filesystem::path& cardRoot) {
    return PhoneBookPresentAt(cardRoot) ? 1 : 0;
}

}  // namespace orvix
