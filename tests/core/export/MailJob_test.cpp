// One e-mail from records to the mail client, through a stand-in xdg-email first on PATH: which
// files are attached for each kind of recording, what the stand-in found at hand-over, that the
// WAV copies are gone afterwards, and the failures that must not pass for a sent mail.
#include "core/export/MailJob.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/export/MailTempFolder.h"
#include "core/settings/Settings.h"
#include "support/MailStub.h"
#include "support/TempDir.h"
#include "support/store/RecordingStub.h"

namespace orvix {
namespace {

namespace fs = std::filesystem;

constexpr size_t kXtrHeader = 1440;

CallRecord MailedRecord(int index, std::u16string_view number, std::u16string_view name = u"") {
    CallRecord r{};
    r.index = index;
    r.callType = 2;
    r.startTime = {2011, 8, 0, 10, 9, 30, static_cast<uint16_t>(index), 0};
    SetFieldText(r.number, number);
    SetFieldText(r.name, name);
    r.callSeconds = 65;
    return r;
}

// The body as xdg-email takes it: line feeds, which it turns into CR LF itself.
std::string WithLineFeeds(const std::string& body) {
    std::string out;
    for (size_t i = 0; i < body.size(); ++i) {
        if (body.compare(i, 2, "\r\n") != 0) {
            out += body[i];
        }
    }
    return out;
}

std::string PercentDecoded(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// A private settings folder, cache folder and PATH for each test; restored after it.
class MailJobTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_.Write("home/Config/VeskSet.ini",
                   "[Setting]\nDevice=Orvix\nDevice2=Tandro\nCompany=Orvix Telecom\nWeb=w\n");
        Save("ORVIX_HOME", (dir_.Path() / "home").string());
        Save("XDG_CACHE_HOME", (dir_.Path() / "cache").string());
        Save("PATH", stub_.PathValue());
        savedLanguage_ = CurrentLanguage();
        SetCurrentLanguage(kEnglish);
    }
    void TearDown() override {
        for (const auto& [name, value] : saved_) {
            if (value) {
                setenv(name.c_str(), value->c_str(), 1);
            } else {
                unsetenv(name.c_str());
            }
        }
        SetCurrentLanguage(savedLanguage_);
    }
    void Save(const std::string& name, const std::string& value) {
        const char* old = std::getenv(name.c_str());
        saved_.emplace_back(name, old != nullptr ? std::optional<std::string>(old) : std::nullopt);
        setenv(name.c_str(), value.c_str(), 1);
    }

    fs::path Recording(const std::string& relative, const std::string& bytes) {
        return dir_.Write("card/" + relative, bytes);
    }
    MailJob Job(std::vector<MailRecord> records, bool asRecorded = false, int devType = 1) {
        return {std::move(records), asRecorded, devType, MailCacheFolder()};
    }
    // What is left in the cache folder.
    std::vector<fs::path> CacheLeft() const {
        std::vector<fs::path> left;
        std::error_code ec;
        for (const auto& entry : fs::recursive_directory_iterator(dir_.Path() / "cache", ec)) {
            if (!entry.is_directory() || entry.path().filename() != "orvix") {
                left.push_back(entry.path());
            }
        }
        return left;
    }

    test::TempDir dir_;
    test::MailStub stub_{dir_.Path() / "stub"};
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
    int savedLanguage_ = kEnglish;
};

// Each kind of recording a record may have: what is attached, and what the client was handed. The
// WAV copies stay for the mail client, which may read them after xdg-email has returned.
TEST_F(MailJobTest, AttachmentsFollowTheRecordingsAndTheCopiesStayForTheClient) {
    const std::string wav = test::WavStubBytes(600);
    const std::string muLaw = test::XtrStubBytes(kXtrHeader + 8000, 1440, 7);
    const std::string aLaw = test::XtrStubBytes(kXtrHeader + 8000, 1440, 6);
    const fs::path aLawFile = Recording("RECORD/f.xtr", aLaw);
    const fs::path underASecond =
        Recording("RECORD/g.xtr", test::XtrStubBytes(kXtrHeader + 330, 1440, 49));
    const fs::path wavFile = Recording("201108/a.wav", wav);
    const fs::path xtrFile = Recording("RECORD/b.xtr", muLaw);
    const fs::path tooSmall = Recording("RECORD/c.xtr", test::XtrStubBytes(kXtrHeader + 20));
    const fs::path otherFormat =
        Recording("RECORD/d.xtr", test::XtrStubBytes(kXtrHeader + 8000, 1440, 85));
    const fs::path sameName = Recording("OTHER/b.xtr", muLaw);
    const fs::path link = dir_.Path() / "card/RECORD/e.wav";
    fs::create_symlink(wavFile, link);
    const fs::path missing = dir_.Path() / "card/RECORD/gone.wav";

    struct Case {
        std::string name;
        std::vector<fs::path> recordings;
        bool asRecorded;
        std::vector<MailAttachment> attached;
        std::vector<std::string> attachmentNames;  // file names handed over
        std::vector<std::string> bytes;            // their content when handed over ("" skip)
        std::vector<ExportStatus> conversions;
    };
    constexpr ExportStatus kDone = ExportStatus::kConverted;
    const Case cases[] = {
        {"wav and a missing file",
         {wavFile, missing},
         false,
         {MailAttachment::kAsRecorded, MailAttachment::kNoRecording},
         {"a.wav"},
         {wav},
         {kDone, kDone}},
        {"xtr converted", {xtrFile}, false, {MailAttachment::kConverted}, {"b.wav"}, {""}, {kDone}},
        {"xtr as recorded",
         {xtrFile},
         true,
         {MailAttachment::kAsRecorded},
         {"b.xtr"},
         {muLaw},
         {kDone}},
        {"A-law converted",
         {aLawFile},
         false,
         {MailAttachment::kConverted},
         {"f.wav"},
         {""},
         {kDone}},
        {"too small, other format and under a second write nothing, each saying why",
         {tooSmall, otherFormat, underASecond, wavFile},
         false,
         {MailAttachment::kNotConverted, MailAttachment::kNotConverted,
          MailAttachment::kNotConverted, MailAttachment::kAsRecorded},
         {"a.wav"},
         {wav},
         {ExportStatus::kTooSmall, ExportStatus::kOtherFormat, ExportStatus::kUnderASecond, kDone}},
        {"two recordings of one name",
         {xtrFile, sameName},
         false,
         {MailAttachment::kConverted, MailAttachment::kConverted},
         {"b.wav", "2-b.wav"},
         {"", ""},
         {kDone, kDone}},
        {"a link is not a recording",
         {link},
         true,
         {MailAttachment::kNoRecording},
         {},
         {},
         {kDone}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<MailRecord> records;
        for (size_t i = 0; i < c.recordings.size(); ++i) {
            records.push_back(
                {MailedRecord(static_cast<int>(i), u"0123"), c.recordings[i].string()});
        }
        const MailJobResult result = RunMailJob(Job(records, c.asRecorded));
        EXPECT_EQ(result.handOver, HandOverResult::kHandedOver);
        EXPECT_EQ(result.attached, c.attached);
        EXPECT_EQ(result.conversions, c.conversions);

        const auto handed = stub_.Attachments();
        ASSERT_EQ(handed.size(), c.attachmentNames.size());
        for (size_t i = 0; i < handed.size(); ++i) {
            EXPECT_EQ(fs::path(handed[i].path).filename(), c.attachmentNames[i]);
            EXPECT_TRUE(handed[i].present) << handed[i].path;
            if (!c.bytes[i].empty()) {
                EXPECT_EQ(handed[i].bytes, c.bytes[i]);
            } else {
                // A WAV copy: a RIFF WAVE file of the recording's bytes, in the cache, still there.
                EXPECT_EQ(handed[i].bytes.substr(0, 4), "RIFF");
                EXPECT_EQ(handed[i].bytes.substr(8, 4), "WAVE");
                EXPECT_TRUE(handed[i].bytes.ends_with(muLaw.substr(kXtrHeader)) ||
                            handed[i].bytes.ends_with(aLaw.substr(kXtrHeader)));
                EXPECT_EQ(fs::path(handed[i].path).parent_path().parent_path(),
                          dir_.Path() / "cache/orvix");
                EXPECT_EQ(test::MailStub::ReadFile(handed[i].path), handed[i].bytes);
            }
        }
    }
}

// Each mail first removes the mail folders a day old; a younger one may belong to a mail still
// being composed (by this or another instance) and stays, as does anything that is not a mail
// folder of ours.
TEST_F(MailJobTest, CopiesAreRemovedOnceADayOld) {
    const fs::path cache = dir_.Path() / "cache/orvix";
    const auto age = [](const fs::path& p, std::chrono::hours hours) {
        fs::last_write_time(p, fs::file_time_type::clock::now() - hours);
    };
    const fs::path old = dir_.Write("cache/orvix/mail-aaaaaa/a.wav", "old").parent_path();
    const fs::path young = dir_.Write("cache/orvix/mail-bbbbbb/b.wav", "young").parent_path();
    const fs::path notOurs = dir_.Write("cache/orvix/other/c.wav", "other").parent_path();
    const fs::path elsewhere = dir_.Write("elsewhere/d.wav", "kept").parent_path();
    fs::permissions(cache, fs::perms::owner_all);
    fs::create_directory_symlink(elsewhere, cache / "mail-cccccc");
    age(old, std::chrono::hours(25));
    age(young, std::chrono::hours(23));
    age(notOurs, std::chrono::hours(100));
    age(elsewhere, std::chrono::hours(100));

    const fs::path xtrFile =
        Recording("RECORD/b.xtr", test::XtrStubBytes(kXtrHeader + 8000, 1440, 7));
    const MailJobResult result = RunMailJob(Job({{MailedRecord(0, u"1"), xtrFile.string()}}));
    ASSERT_EQ(result.handOver, HandOverResult::kHandedOver);
    EXPECT_FALSE(fs::exists(old));
    EXPECT_TRUE(fs::exists(young / "b.wav"));
    EXPECT_TRUE(fs::exists(notOurs / "c.wav"));
    EXPECT_TRUE(fs::exists(elsewhere / "d.wav"));
    EXPECT_TRUE(fs::is_symlink(cache / "mail-cccccc"));
    ASSERT_EQ(stub_.Attachments().size(), 1U);
    EXPECT_TRUE(fs::exists(stub_.Attachments()[0].path));

    // A day later the next mail (or the program's start) takes this one's copies too.
    age(fs::path(stub_.Attachments()[0].path).parent_path(), std::chrono::hours(25));
    EXPECT_EQ(RemoveOldMailFolders(cache), 0U);
    EXPECT_FALSE(fs::exists(stub_.Attachments()[0].path));
    EXPECT_TRUE(fs::exists(young / "b.wav"));
}

// Subject, body and attachments reach the mail program as separate arguments, whatever the
// record texts hold: nothing of them is read by a shell.
TEST_F(MailJobTest, RecordTextsReachTheMailProgramAsTheyAre) {
    const fs::path wavFile = Recording("a b/$(touch pwned).wav", test::WavStubBytes(300));
    const std::vector<MailRecord> records = {
        {MailedRecord(0, u"'; touch pwned; '", u"$(touch pwned) `id`"), wavFile.string()},
        {MailedRecord(1, u"--attach", u"/etc/passwd"), std::nullopt}};
    const MailJob job = Job(records, false, 0);
    ASSERT_EQ(RunMailJob(job).handOver, HandOverResult::kHandedOver);
    std::vector<CallRecord> plain = {records[0].record, records[1].record};
    EXPECT_EQ(stub_.Args(), (std::vector<std::string>{"--subject", "Vesk Device Records", "--body",
                                                      WithLineFeeds(MailBody(plain, 0)), "--attach",
                                                      wavFile.string()}));
    EXPECT_NE(stub_.Args()[3].find("Number:'; touch pwned; ' $(touch pwned) `id`\n"),
              std::string::npos);
    EXPECT_FALSE(fs::exists("pwned"));
    EXPECT_FALSE(fs::exists(dir_.Path() / "stub/pwned"));
}

// The installed xdg-email, with a mail client (MAILER) that records the mailto URL it is given:
// the mail carries the body exactly, with CR LF line ends, and the attachment.
TEST_F(MailJobTest, InstalledXdgEmailCarriesTheMailExactly) {
    if (!fs::exists("/usr/bin/xdg-email")) {
        GTEST_SKIP() << "xdg-utils is not installed";
    }
    const fs::path url = dir_.Path() / "url";
    const fs::path mailer =
        dir_.Write("mailer.sh", "#!/bin/sh\nprintf '%s' \"$1\" > '" + url.string() + "'\n");
    fs::permissions(mailer, fs::perms::owner_all);
    Save("MAILER", mailer.string());
    setenv("PATH", "/usr/bin:/bin", 1);
    const fs::path wavFile = Recording("a b/x&y.wav", test::WavStubBytes(300));
    const std::vector<MailRecord> records = {
        {MailedRecord(0, u"0123", u"A & B ? 100% \u5F20"), wavFile.string()},
        {MailedRecord(1, u"5551234"), std::nullopt}};
    ASSERT_EQ(RunMailJob(Job(records)).handOver, HandOverResult::kHandedOver);

    const std::string mailto = test::MailStub::ReadFile(url);
    ASSERT_TRUE(mailto.starts_with("mailto:?")) << mailto;
    std::map<std::string, std::vector<std::string>> fields;
    std::string query = mailto.substr(8);
    for (size_t start = 0; start <= query.size();) {
        size_t end = query.find('&', start);
        end = end == std::string::npos ? query.size() : end;
        const std::string field = query.substr(start, end - start);
        const size_t eq = field.find('=');
        fields[field.substr(0, eq)].push_back(PercentDecoded(field.substr(eq + 1)));
        start = end + 1;
    }
    const std::vector<CallRecord> plain = {records[0].record, records[1].record};
    EXPECT_EQ(fields["subject"], std::vector<std::string>{"Vesk Device Records"});
    EXPECT_EQ(fields["body"], std::vector<std::string>{MailBody(plain, 1)});
    EXPECT_EQ(fields["attach"], std::vector<std::string>{wavFile.string()});
}

TEST_F(MailJobTest, FailuresAreReportedAndLeaveNoCopies) {
    const fs::path xtrFile =
        Recording("RECORD/b.xtr", test::XtrStubBytes(kXtrHeader + 800, 1440, 7));
    const std::vector<MailRecord> records = {{MailedRecord(0, u"1"), xtrFile.string()}};

    // No mail program on PATH: nothing is converted for a mail no one takes.
    setenv("PATH", (dir_.Path() / "nowhere").c_str(), 1);
    EXPECT_EQ(RunMailJob(Job(records)).handOver, HandOverResult::kNoMailProgram);
    EXPECT_FALSE(fs::exists(dir_.Path() / "cache/orvix"));
    EXPECT_FALSE(stub_.WasRun());

    // No mail client set up (xdg-email exits 3), or a file it refuses (2).
    for (int status : {2, 3}) {
        test::MailStub failing(dir_.Path() / ("failing" + std::to_string(status)), status);
        setenv("PATH", failing.PathValue().c_str(), 1);
        const MailJobResult result = RunMailJob(Job(records));
        EXPECT_EQ(result.handOver, HandOverResult::kFailed) << status;
        // Nothing holds the copies of a mail not handed over.
        ASSERT_EQ(failing.Attachments().size(), 1U);
        EXPECT_TRUE(failing.Attachments()[0].present);
        EXPECT_TRUE(result.tempFilesRemoved);
        EXPECT_EQ(CacheLeft(), std::vector<fs::path>{});
    }
}

// The WAV copies are written only into a folder of this user's that no link leads to.
TEST_F(MailJobTest, CacheFolderThatIsALinkIsNotWrittenThrough) {
    const fs::path elsewhere = dir_.Path() / "elsewhere";
    fs::create_directories(elsewhere);
    fs::create_directories(dir_.Path() / "cache");
    fs::create_directory_symlink(elsewhere, dir_.Path() / "cache/orvix");
    const fs::path xtrFile =
        Recording("RECORD/b.xtr", test::XtrStubBytes(kXtrHeader + 800, 1440, 7));
    const MailJobResult result = RunMailJob(Job({{MailedRecord(0, u"1"), xtrFile.string()}}));
    EXPECT_EQ(result.handOver, HandOverResult::kHandedOver);
    EXPECT_EQ(result.attached, std::vector<MailAttachment>{MailAttachment::kNotConverted});
    EXPECT_TRUE(fs::is_empty(elsewhere));
}

TEST_F(MailJobTest, CacheFolderIsPrivate) {
    MailTempFolder folder;
    ASSERT_TRUE(folder.Create(dir_.Path() / "cache/orvix"));
    const auto mode = [](const fs::path& p) {
        return fs::status(p).permissions() & fs::perms::all;
    };
    EXPECT_EQ(mode(dir_.Path() / "cache/orvix"), fs::perms::owner_all);
    EXPECT_EQ(mode(folder.Path()), fs::perms::owner_all);
    const fs::path made = folder.Path();
    EXPECT_TRUE(folder.Remove());
    EXPECT_FALSE(fs::exists(made));
}

// Closing the program while the mail client has not answered stops the wait.
TEST_F(MailJobTest, StopEndsTheWaitForTheMailProgram) {
    stub_.Hold();
    std::atomic<bool> stop{false};
    std::thread stopper([&stop] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        stop = true;
    });
    const auto start = std::chrono::steady_clock::now();
    const MailJobResult result = RunMailJob(Job({{MailedRecord(0, u"1"), std::nullopt}}), &stop);
    stopper.join();
    stub_.Release();
    EXPECT_EQ(result.handOver, HandOverResult::kStopped);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));

    // Stopped while the mail was prepared: no mail client is opened.
    test::MailStub late(dir_.Path() / "late");
    setenv("PATH", late.PathValue().c_str(), 1);
    EXPECT_EQ(RunMailJob(Job({{MailedRecord(0, u"1"), std::nullopt}}), &stop).handOver,
              HandOverResult::kStopped);
    EXPECT_FALSE(late.WasRun());
}

}  // namespace
}  // namespace orvix
