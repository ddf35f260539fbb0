#include "core/platform/File.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "support/TempDir.h"

namespace orvix {
namespace {

// Reading never waits on what a card or a folder may hold in place of a file.
TEST(FileTest, OpensRegularFilesForReadingOnly) {
    test::TempDir dir;
    const auto regular = dir.Write("CallLog.dat", "abc");
    const auto fifo = dir.Path() / "fifo.xtr";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::filesystem::create_directory(dir.Path() / "201108");
    std::filesystem::create_symlink(regular, dir.Path() / "link.dat");

    struct Case {
        std::filesystem::path path;
        bool opens;
    } cases[] = {
        {regular, true},
        {dir.Path() / "link.dat", true},  // links are the path guard's business
        {fifo, false},
        {"/dev/zero", false},
        {dir.Path() / "201108", false},
        {dir.Path() / "missing.dat", false},
    };
    for (const auto& c : cases) {
        File file = File::OpenRead(c.path);
        EXPECT_EQ(file.IsOpen(), c.opens) << c.path;
    }
    char byte = 0;
    File file = File::OpenRead(regular);
    EXPECT_EQ(file.ReadAt(2, &byte, 1), 1);
    EXPECT_EQ(byte, 'c');
}

}  // namespace
}  // namespace orvix
