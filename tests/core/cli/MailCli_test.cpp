// orvix-cli mail, run as a program on a small type-1 card with a stand-in xdg-email first on PATH:
// what it hands over, what it prints, and that no mail handed over is never reported as sent.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "support/CliRun.h"
#include "support/MailStub.h"
#include "support/TempDir.h"
#include "support/store/CardLogWriter.h"
#include "support/store/RecordingStub.h"

namespace orvix {
namespace {

namespace fs = std::filesystem;

// Card records: 0 incoming with an .xtr recording (mu-law), 1 outgoing whose recording is gone.
class MailCliTest : public ::testing::Test {
protected:
    // The settings pick English and give the Device2, Company and Web lines that the expected mail
    // body ends with.
    void SetUp() override {
        dir_.Write("home/Config/VeskSet.ini",
                   "[Setting]\nLanguage=English\nDevice=Orvix\nDevice2=Tandro\n"
                   "Company=Orvix Telecom\nWeb=http://w\n");
        test::CardEntry incoming;
        // Call type 2 shows in the body as Incoming, and 4 below as Outgoing.
        incoming.callType = 2;
        incoming.path = test::RecorderPath(1, incoming, 15, "I", ".xtr");
        test::CardEntry outgoing;
        outgoing.callType = 4;
        outgoing.number = "5551234";
        outgoing.path = test::RecorderPath(1, outgoing, 16, "O", ".xtr");
        dir_.Write("card/CallLog.dat",
                   test::Concat({test::Type1Record(incoming), test::Type1Record(outgoing)}));
        // A PhoneBook.dat makes the card type 1, to match the Type1Record entries.
        dir_.Write("card/PhoneBook.dat", std::string(64, '\0'));
        // The record's path uses backslashes, turned into slashes to write the recording under
        // card/; the outgoing record's recording is never written.
        std::string relative = incoming.path;
        std::replace(relative.begin(), relative.end(), '\\', '/');
        xtr_ = dir_.Write("card/" + relative, test::XtrStubBytes(1440 + 8000, 1440, 7));
    }

    // PATH decides which xdg-email, if any, the run finds, and XDG_CACHE_HOME puts the WAV copies
    // under the temporary folder's cache/orvix, where the tests look for them.
    test::CliResult Mail(const std::vector<std::string>& extra, const std::string& path) {
        std::vector<std::string> args = {"mail", (dir_.Path() / "card").string()};
        args.insert(args.end(), extra.begin(), extra.end());
        test::CliOptions options;
        options.environment = {{"PATH", path},
                               {"XDG_CACHE_HOME", (dir_.Path() / "cache").string()}};
        return test::RunCli(args, dir_.Path() / "home", options);
    }

    // True when the cache is missing, empty or holds only directories named orvix; any file or
    // other folder, such as a leftover mail folder, makes it false. The error_code form ends
    // quietly on a missing folder instead of throwing.
    bool CacheEmpty() const {
        std::error_code ec;
        for (const auto& entry : fs::recursive_directory_iterator(dir_.Path() / "cache", ec)) {
            if (!entry.is_directory() || entry.path().filename() != "orvix") {
                return false;
            }
        }
        return true;
    }

    test::TempDir dir_;
    test::MailStub stub_{dir_.Path() / "stub"};
    fs::path xtr_;
};

TEST_F(MailCliTest, HandsTheRecordsToTheMailClient) {
    struct Case {
        std::vector<std::string> extra;
        std::string attachment;  // file name handed over
        bool inCache;            // a WAV copy, gone afterwards
    };
    // By default the .xtr is converted and a WAV copy named after its stem is handed over from the
    // cache; --as-recorded hands over the card's own .xtr.
    const Case cases[] = {
        {{"--index", "0", "1"}, xtr_.stem().string() + ".wav", true},
        {{"--index", "0", "1", "--as-recorded"}, xtr_.filename().string(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attachment);
        const test::CliResult result = Mail(c.extra, stub_.PathValue());
        EXPECT_EQ(result.status, 0) << result.err;
        const std::vector<std::string> args = stub_.Args();
        // Both records go in one mail with a single attachment, since record 1's recording is
        // missing.
        ASSERT_EQ(args.size(), 6U);
        EXPECT_EQ(args[0], "--subject");
        EXPECT_EQ(args[1], "Vesk Device Records");
        EXPECT_EQ(args[2], "--body");
        // xdg-email takes line feeds and makes the mail's CR LF line ends itself.
        const std::string& body = args[3];
        // Records are separated by a blank line, each number is followed by a space, and after two
        // more blank lines come the Device2, Company and Web settings.
        EXPECT_TRUE(body.starts_with("Start time:2011/08/10 09:30:")) << body;
        EXPECT_NE(body.find("Number:0123456789 \nCall duration:00:01:05\nCall type:Incoming\n"
                            "\nStart time:"),
                  std::string::npos)
            << body;
        EXPECT_TRUE(
            body.ends_with("Number:5551234 \nCall duration:00:01:05\n"
                           "Call type:Outgoing\n\n\nTandro\nOrvix Telecom\nhttp://w"))
            << body;
        const auto attachments = stub_.Attachments();
        ASSERT_EQ(attachments.size(), 1U);
        EXPECT_EQ(fs::path(attachments[0].path).filename(), c.attachment);
        EXPECT_TRUE(attachments[0].present);
        // A converted copy lies under cache/orvix, while the as-recorded file is the card's own.
        EXPECT_EQ(attachments[0].path.starts_with((dir_.Path() / "cache/orvix/").string()),
                  c.inCache);
        // The WAV copy stays for the mail client, which may read it after xdg-email returned.
        EXPECT_EQ(fs::exists(attachments[0].path), true);
        // Record 1 still goes out as text only, and the totals count records and attachments
        // separately.
        EXPECT_NE(result.out.find("record 1 (2011-08-10"), std::string::npos) << result.out;
        EXPECT_NE(result.out.find("no recording found, sent without attachment"),
                  std::string::npos);
        EXPECT_NE(result.out.find("handed to the mail client: 2 records, 1 attachments"),
                  std::string::npos);
    }
}

// A recording that cannot be converted is named with the reason; the mail goes without it.
TEST_F(MailCliTest, ARecordingNotConvertedSaysWhy) {
    // Rewritten with 85 instead of 7 as the stub's last argument, which the run reports as
    // other-format; the mail still goes out with exit 0 and no attachment.
    test::WriteFileBytes(xtr_, test::XtrStubBytes(1440 + 8000, 1440, 85));
    const test::CliResult result = Mail({"--index", "0"}, stub_.PathValue());
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.out.find("record 0 (2011-08-10"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("recording could not be converted to WAV (other-format), sent "
                              "without attachment"),
              std::string::npos)
        << result.out;
    EXPECT_TRUE(stub_.Attachments().empty());
}

// Every run removes the copies of mails a day old, whether or not its own mail goes out.
TEST_F(MailCliTest, CopiesADayOldAreRemoved) {
    // Two earlier mail folders in the cache; only the old one is set to a time more than a day
    // back.
    const fs::path old = dir_.Write("cache/orvix/mail-aaaaaa/a.wav", "old").parent_path();
    const fs::path young = dir_.Write("cache/orvix/mail-bbbbbb/b.wav", "young").parent_path();
    fs::permissions(dir_.Path() / "cache/orvix", fs::perms::owner_all);
    fs::last_write_time(old, fs::file_time_type::clock::now() - std::chrono::hours(25));
    // With no xdg-email on PATH the mail fails with exit 3, yet the old copies are already gone
    // and the young one stays.
    const test::CliResult result = Mail({"--index", "0"}, (dir_.Path() / "nowhere").string());
    EXPECT_EQ(result.status, 3);
    EXPECT_FALSE(fs::exists(old));
    EXPECT_TRUE(fs::exists(young / "b.wav"));
}

TEST_F(MailCliTest, NothingHandedOverIsNotReportedAsSent) {
    // A second stub built with 3, for which the run reports that xdg-email could not hand the mail
    // over.
    test::MailStub noClient(dir_.Path() / "noClient", 3);
    struct Case {
        std::vector<std::string> extra;
        std::string path;
        int status;
        std::string err;
    };
    // A missing or failing xdg-email gives 3, while an index with no record or no index at all
    // gives 2; the empty message of the last case matches any stderr.
    const Case cases[] = {
        {{"--index", "0"}, (dir_.Path() / "nowhere").string(), 3, "xdg-email was not found"},
        {{"--index", "0"}, noClient.PathValue(), 3, "xdg-email could not hand the mail"},
        {{"--index", "0", "7"}, stub_.PathValue(), 2, "no record with index 7"},
        {{}, stub_.PathValue(), 2, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.err);
        const test::CliResult result = Mail(c.extra, c.path);
        EXPECT_EQ(result.status, c.status);
        EXPECT_NE(result.err.find(c.err), std::string::npos) << result.err;
        // Nothing on stdout, so no record is ever reported as handed over, and no WAV copy is left
        // in the cache.
        EXPECT_EQ(result.out, "");
        EXPECT_TRUE(CacheEmpty());
    }
    // stub_ is first on PATH in the last two cases yet never runs, so those command lines stop
    // before anything is handed over.
    EXPECT_FALSE(stub_.WasRun());
}

}  // namespace
}  // namespace orvix
