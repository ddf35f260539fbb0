#include "core/store/RecordingLocation.h"

#include <gtest/gtest.h>

#include "support/TempDir.h"

namespace orvix {
namespace {

TEST(RecordingLocation, MovedStoreIsSearchedByDeviceFolderMonthDayAndName) {
    test::TempDir dir;
    const std::string store = (dir.Path() / "new/").string();
    const auto moved =
        dir.Write("new/VeskDeviceBackupT/201108/20110810/20110810093015-I-5551234.xtr", "x");
    const auto original = dir.Write("old/VeskDeviceBackup/201108/20110811/a.wav", "y");

    struct Case {
        std::string stored;
        std::optional<std::string> expected;
    } cases[] = {
        // Still where it was written: taken as it is.
        {original.string(), original.string()},
        // Written by the Windows program on a drive this machine does not have.
        {"Q:\\Backup\\VeskDeviceBackupT\\201108\\20110810\\20110810093015-I-5551234.xtr",
         moved.string()},
        // Written here, into a store that has moved since.
        {(dir.Path() / "gone/VeskDeviceBackupT/201108/20110810/20110810093015-I-5551234.xtr")
             .string(),
         moved.string()},
        // Not a store layout: the day does not belong to the month, or the folder is another one.
        {(dir.Path() / "gone/VeskDeviceBackupT/201109/20110810/20110810093015-I-5551234.xtr")
             .string(),
         (dir.Path() / "gone/VeskDeviceBackupT/201109/20110810/20110810093015-I-5551234.xtr")
             .string()},
        {(dir.Path() / "gone/Other/201108/20110810/20110810093015-I-5551234.xtr").string(),
         (dir.Path() / "gone/Other/201108/20110810/20110810093015-I-5551234.xtr").string()},
        // Missing everywhere and on an unknown drive: nothing.
        {"Q:\\Backup\\VeskDeviceBackupT\\201108\\20110810\\missing.xtr", std::nullopt},
        {"Q:\\Backup\\VeskDeviceBackupT\\201108\\20110810\\..", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LocateRecording(c.stored, store), c.expected) << c.stored;
    }
}

}  // namespace
}  // namespace orvix
