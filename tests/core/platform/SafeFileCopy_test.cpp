/*
 * Tests CopyFileSafely under a full disk or a failing flush injected on the store folder. A copy
 * either lands whole or leaves the store as it was, holding only the older file or nothing at all.
 * A second test walks the statuses for a missing or unreadable source, a missing folder and an
 * existing destination.
 */
#include "core/platform/SafeFileCopy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "core/platform/File.h"
#include "support/TempDir.h"

namespace orvix {
namespace {

namespace fs = std::filesystem;

// Sorted so the whole folder content can be compared with one vector, which also catches leftover
// temporaries.
std::vector<std::string> Names(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) {
        names.push_back(e.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

TEST(SafeFileCopyTest, ACopyIsWholeOrAbsent) {
    // The store's disk holds 100000 bytes a file; or its flush fails.
    const FileFault fullDisk{.failAfterBytes = 100000};
    const FileFault failingFlush{.failSync = true};
    const struct {
        bool replace;
        size_t size;
        FileFault fault;
        CopyStatus status;
    } cases[] = {
        {false, 5000, fullDisk, CopyStatus::kCopied},
        {false, 400000, fullDisk, CopyStatus::kWriteFailed},
        {true, 5000, fullDisk, CopyStatus::kCopied},
        {true, 400000, fullDisk, CopyStatus::kWriteFailed},
        {false, 5000, failingFlush, CopyStatus::kWriteFailed},
        {true, 5000, failingFlush, CopyStatus::kWriteFailed},
    };
    for (const auto& c : cases) {
        test::TempDir dir;
        // 5000 bytes fit the 100000-byte budget and 400000 do not, so each fault is tried with and
        // without a replace.
        const std::string bytes(c.size, 'r');
        fs::path source = dir.Write("card/rec.wav", bytes);
        fs::create_directories(dir.Path() / "store");
        if (c.replace) {
            dir.Write("store/rec.wav", "older");
        }
        const CopyStatus status = [&] {
            // The fault lives only inside the lambda, so the reads that check the result below are
            // not affected by it.
            ScopedFileFault disk(dir.Path() / "store", c.fault);
            return CopyFileSafely(source, dir.Path() / "store/rec.wav",
                                  {.replace = c.replace, .syncData = true});
        }();
        EXPECT_EQ(status, c.status) << c.replace << " " << c.size << " " << c.fault.failSync;
        std::string expected = status == CopyStatus::kCopied ? bytes : "older";
        if (status == CopyStatus::kCopied || c.replace) {
            EXPECT_EQ(Names(dir.Path() / "store"), std::vector<std::string>{"rec.wav"});
            EXPECT_EQ(dir.Read("store/rec.wav"), expected);
        } else {
            // A failed copy without replace leaves not even an empty or partial file.
            EXPECT_TRUE(fs::is_empty(dir.Path() / "store"));
        }
    }
}

TEST(SafeFileCopyTest, StatusesOfTheSourceAndTheFolder) {
    test::TempDir dir;
    fs::path source = dir.Write("rec.wav", "abc");
    fs::create_directories(dir.Path() / "store");
    EXPECT_EQ(CopyFileSafely(dir.Path() / "none.wav", dir.Path() / "store/a"),
              CopyStatus::kSourceMissing);
    EXPECT_EQ(CopyFileSafely(dir.Path() / "store", dir.Path() / "store/a"),
              CopyStatus::kSourceUnreadable);
    EXPECT_EQ(CopyFileSafely(source, dir.Path() / "no/folder/a"), CopyStatus::kFolderMissing);
    EXPECT_EQ(CopyFileSafely(source, dir.Path() / "store/a"), CopyStatus::kCopied);
    // A copy with default options never overwrites, so the same copy a second time finds its
    // destination taken.
    EXPECT_EQ(CopyFileSafely(source, dir.Path() / "store/a"), CopyStatus::kDestinationExists);
    EXPECT_TRUE(FilesHaveSameContent(source, dir.Path() / "store/a"));
}

}  // namespace
}  // namespace orvix
