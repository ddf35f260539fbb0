#pragma once
// Finding the recorder's card among the volumes: the lowest drive letter C..Z that is removable,
// holds at least 1024 bytes and has CallLog.dat in its root. A card with PhoneBook.dat is device
// type 1. Callable from any thread (the volume table is thread-safe).
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "core/platform/VolumeTable.h"

namespace orvix {

inline constexpr uint64_t kMinCardCapacity = 1024;

using SpaceQuery = std::function<std::optional<DiskSpace>(const std::filesystem::path&)>;

struct FoundCard {
    char drive = 0;
    std::string root;         // native folder
    std::string callLogPath;  // native path of its CallLog.dat
};

// The table as it stands (the caller rescans it).
std::optional<FoundCard> FindCard(const VolumeTable& volumes,
                                  const SpaceQuery& space = VolumeTable::SpaceOf);

// The drive still exists and holds at least 1024 bytes.
bool CardStillPresent(char drive, const VolumeTable& volumes,
                      const SpaceQuery& space = VolumeTable::SpaceOf);

bool PhoneBookPresent(char drive, const VolumeTable& volumes);
bool PhoneBookPresentAt(const std::filesystem::path& cardRoot);

// 1 when the card root holds PhoneBook.dat, else 0.
int DeviceTypeOfCard(const std::filesystem::path& cardRoot);

}  // namespace orvix
