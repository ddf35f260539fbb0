#include "core/settings/ProgramFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "core/device/DeviceLibrary.h"
#include "core/settings/ConfigFolder.h"
#include "core/settings/Settings.h"
#include "support/TempDir.h"

namespace orvix {
namespace {

namespace fs = std::filesystem;

// An installed tree: prefix/bin holds the program (no Config beside it), the shipped data lies in
// prefix/share/orvix and the private libraries in prefix/lib/orvix.
class InstalledTreeTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(Bin());
        unsetenv("ORVIX_HOME");
        SetModuleDirectoryForTesting(Bin());
    }
    void TearDown() override { SetModuleDirectoryForTesting({}); }

    fs::path Bin() const { return dir_.Path() / "prefix/bin"; }
    fs::path Share() const { return dir_.Path() / "prefix/share/orvix"; }
    fs::path Lib() const { return dir_.Path() / "prefix/lib/orvix"; }

    test::TempDir dir_;
};

TEST_F(InstalledTreeTest, ShippedDataIsFoundBesideTheProgramFirstThenInShare) {
    dir_.Write("prefix/share/orvix/Config/VeskLang.ini", "[English]\n");
    dir_.Write("prefix/share/orvix/Skin/Office2007.qss", "QWidget {}\n");
    EXPECT_EQ(LanguageFilePath(), Share() / "Config/VeskLang.ini");
    EXPECT_EQ(FindProgramDataFile("Skin/Office2007.qss"), Share() / "Skin/Office2007.qss");
    EXPECT_TRUE(FindProgramDataFile("Skin/None.qss").empty());

    // A build tree keeps its files beside the program; they win over an installed copy.
    dir_.Write("prefix/bin/Config/VeskLang.ini", "[English]\n");
    EXPECT_EQ(LanguageFilePath(), Bin() / "Config/VeskLang.ini");
}

TEST_F(InstalledTreeTest, PrivateLibrariesAreFoundBesideTheProgramOrInLib) {
    EXPECT_TRUE(FindProgramLibrary("liborvix_webpage.so").empty());
    dir_.Write("prefix/lib/orvix/liborvix_webpage.so", "x");
    EXPECT_EQ(FindProgramLibrary("liborvix_webpage.so"), Lib() / "liborvix_webpage.so");
    dir_.Write("prefix/bin/liborvix_webpage.so", "x");
    EXPECT_EQ(FindProgramLibrary("liborvix_webpage.so"), Bin() / "liborvix_webpage.so");
    // A folder of that name is no library.
    fs::create_directories(Lib() / "libOther.so");
    EXPECT_TRUE(FindProgramLibrary("libOther.so").empty());
}

TEST_F(InstalledTreeTest, TheDeviceLibraryLoadsFromTheInstalledLibFolder) {
    unsetenv("ORVIX_DEVICE_LIBRARY");
    fs::create_directories(Lib());
    fs::copy_file(fs::path(ORVIX_BIN_DIR) / "libVeskDevice.so", Lib() / "libVeskDevice.so");
    const auto library = DeviceLibrary::Load();
    EXPECT_EQ(library->Path(), (Lib() / "libVeskDevice.so").string());
}

// A first start with an empty ORVIX_HOME gets the shipped settings, as a user's first config folder
// does: read from the shipped file until the first write, which starts from a copy of it. A
// settings file already there is never replaced.
TEST_F(InstalledTreeTest, AnEmptyOrvixHomeIsSeededFromTheShippedSettings) {
    const std::string shipped = "[Setting]\nSoftware=Orvix Call Manager\nAutoBackup=0\n";
    dir_.Write("prefix/share/orvix/Config/VeskSet.ini", shipped);
    const fs::path home = dir_.Path() / "home";
    setenv("ORVIX_HOME", home.c_str(), 1);
    EXPECT_EQ(GetSettingString("Software"), "Orvix Call Manager");
    EXPECT_EQ(GetSettingInt("AutoBackup"), 0);
    EXPECT_FALSE(fs::exists(home / "Config/VeskSet.ini"));  // reading writes nothing
    WriteSettingString("BackupPath", "/b/");
    EXPECT_EQ(GetSettingString("Software"), "Orvix Call Manager");
    EXPECT_EQ(dir_.Read("home/Config/VeskSet.ini"), shipped + "BackupPath=/b/\n");

    dir_.Write("other/Config/VeskSet.ini", "[Setting]\nSoftware=Mine\n");
    setenv("ORVIX_HOME", (dir_.Path() / "other").c_str(), 1);
    EXPECT_EQ(GetSettingString("Software"), "Mine");
    unsetenv("ORVIX_HOME");
}

}  // namespace
}  // namespace orvix
