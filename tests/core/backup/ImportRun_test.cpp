/*
 * Exercises ImportRecordings, which scans a folder tree and adds a CallRecord to
 * store.importedRecords for each file whose path reads as a recording. It returns an ImportSummary
 * with the number of files seen, the number of records added and whether the scan finished.
 * Records arrive in scan order, deepest folders first, and keep adding up across calls until
 * ClearImportedRecords.
 */
#include "core/backup/ImportRun.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "core/platform/File.h"
#include "support/TempDir.h"
#include "support/store/RecordingStub.h"
#include "support/store/StoreFixture.h"

namespace orvix {
namespace {

// Collects each record's number text in list order, so tests can compare the import order.
std::vector<std::u16string> Numbers(const RecordList& list) {
    std::vector<std::u16string> out;
    for (const auto& r : list) {
        out.emplace_back(FieldText(r->number));
    }
    return out;
}

TEST(ImportRunTest, ImportsRecordingsInScanOrderAndAccumulates) {
    test::StoreSandbox sandbox;  // private settings
    test::TempDir dir;
    dir.Write("20110810093015-I-1.wav", test::WavStubBytes(8252));
    dir.Write("sub/20110811093015-O-2.xtr", test::XtrStubBytes(4000));
    dir.Write("sub/deeper/20110812093015-NOTE-3.wav", test::WavStubBytes(4156));
    dir.Write("sub/notes.wav.txt", "");           // handed on, then refused by name
    dir.Write("sub/20110814093015-I-5.WAV", "");  // not a recording by its path
    dir.Write("sub/readme.txt", "");
    dir.Write("sub/20110815093015-X-6.wav", "");  // bad type token

    RecordStore store;
    ImportSummary first = ImportRecordings(store, dir.Path().string());
    EXPECT_TRUE(first.scanComplete);
    // All seven files are counted, recordings or not; only the three well-formed names are added.
    EXPECT_EQ(first.files, 7u);
    EXPECT_EQ(first.added, 3u);
    // Scan order puts sub/deeper first, then sub, then the root, hence numbers 3, 2, 1.
    EXPECT_EQ(Numbers(store.importedRecords), (std::vector<std::u16string>{u"3", u"2", u"1"}));
    const CallRecord& deepest = **store.importedRecords.begin();
    EXPECT_EQ(FieldUtf8(deepest.filePath),
              (dir.Path() / "sub/deeper/20110812093015-NOTE-3.wav").string());
    // The NOTE token maps to call type 5.
    EXPECT_EQ(deepest.callType, 5);

    // The same folder again, with a trailing "/": nothing is deduplicated, so the three records
    // are added a second time, six in all.
    ImportRecordings(store, dir.Path().string() + "/");
    EXPECT_EQ(store.importedRecords.Count(), 6u);
    store.ClearImportedRecords();
    EXPECT_TRUE(store.importedRecords.Empty());
}

// A name that is not valid UTF-8 (written on another system) must still name its file.
TEST(ImportRunTest, ARecordNamesItsRecordingEvenWhenTheNameIsNotUtf8) {
    test::StoreSandbox sandbox;
    test::TempDir dir;
    const std::vector<std::string> names = {
        "20110801120000-I-123\xFF.wav",            // a byte never used in UTF-8
        "sub/20110802120000-O-\xC0\xAF.wav",       // an overlong '/'
        "sub/20110803120000-I-9\xED\xA0\x80.xtr",  // a surrogate encoded in UTF-8
    };
    for (const std::string& name : names) {
        // Each file holds its own name as content, so reading back through filePath proves every
        // record opens the file it came from.
        dir.Write(name, name);
    }
    RecordStore store;
    EXPECT_EQ(ImportRecordings(store, dir.Path().string()).added, names.size());
    std::vector<std::string> contents;
    for (const auto& record : store.importedRecords) {
        std::string bytes;
        EXPECT_TRUE(ReadWholeFile(FieldUtf8(record->filePath), bytes));
        contents.push_back(bytes);
    }
    // Records come in scan order; sorting makes the comparison independent of it.
    std::sort(contents.begin(), contents.end());
    EXPECT_EQ(contents, names);
}

TEST(ImportRunTest, AFifoNamedLikeARecordingIsNoRecordingAndNeverWaitedOn) {
    test::StoreSandbox sandbox;
    const std::filesystem::path folder = sandbox.Root() / "loose";
    std::filesystem::create_directories(folder);
    // Opening a FIFO for reading blocks until a writer appears, so an import that opened this file
    // would hang the test.
    ASSERT_EQ(::mkfifo((folder / "20110801120000-I-123.wav").c_str(), 0644), 0);
    RecordStore store;
    ImportSummary s = ImportRecordings(store, folder.string());
    // The FIFO still counts as a file seen, but gets no record.
    EXPECT_EQ(s.files, 1u);
    EXPECT_EQ(s.added, 0u);
    EXPECT_TRUE(store.importedRecords.Empty());
}

TEST(ImportRunTest, AMissingFolderImportsNothing) {
    test::StoreSandbox sandbox;
    RecordStore store;
    ImportSummary s = ImportRecordings(store, (sandbox.Root() / "missing").string());
    // A root that cannot be listed leaves scanComplete false and adds nothing.
    EXPECT_FALSE(s.scanComplete);
    EXPECT_EQ(s.added, 0u);
    EXPECT_TRUE(store.importedRecords.Empty());
}

}  // namespace
}  // namespace orvix
