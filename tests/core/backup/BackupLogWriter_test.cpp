/*
 * Checks that one BackupLogWriter, used across appends, starts the log afresh at index 0 when the
 * file it was appending to is deleted between two appends.
 */
#include "core/backup/BackupLogWriter.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/TempDir.h"

namespace orvix {
namespace {

namespace fs = std::filesystem;

TEST(BackupLogWriterTest, ALogDeletedBetweenTwoAppendsIsMadeAgain) {
    test::TempDir dir;
    const fs::path log = dir.Path() / "201108CallLogBK.dat";
    CallRecord record{};
    BackupLogWriter writer;
    // Append returns the record's index in the log: 0 for the first record, 1 for the second.
    EXPECT_EQ(writer.Append(log, record), 0);
    EXPECT_EQ(writer.Append(log, record), 1);
    fs::remove(log);
    // After the removal the same writer starts again at index 0, and the new file holds exactly
    // one record.
    EXPECT_EQ(writer.Append(log, record), 0);
    EXPECT_EQ(fs::file_size(log), sizeof(CallRecord));
}

}  // namespace
}  // namespace orvix
