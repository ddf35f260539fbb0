// The text of the e-mail: each record's block as the mail client shows it, and the footer that
// names the sender's device by device type.
#include "core/export/MailMessage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/settings/Settings.h"
#include "support/TempDir.h"

namespace orvix {
namespace {

CallRecord MessageRecord(int32_t callType, std::u16string_view number, std::u16string_view name,
                         int32_t callSeconds) {
    CallRecord r{};
    r.callType = callType;
    r.startTime = {2011, 8, 0, 10, 9, 30, 15, 0};
    SetFieldText(r.number, number);
    SetFieldText(r.name, name);
    r.callSeconds = callSeconds;
    return r;
}

// English texts from the shipped language file; the footer's settings from a private folder.
class MailMessageTest : public ::testing::Test {
protected:
    void SetUp() override {
        home_.Write("Config/VeskSet.ini",
                    "[Setting]\nDevice=Orvix Call Recorder\nDevice2=Tandro Call Recorder\n"
                    "Company=Orvix Telecom Ltd.\nWeb=http://www.orvix-telecom.com/\n");
        setenv("ORVIX_HOME", home_.Path().c_str(), 1);
        savedLanguage_ = CurrentLanguage();
        SetCurrentLanguage(kEnglish);
    }
    void TearDown() override {
        unsetenv("ORVIX_HOME");
        SetCurrentLanguage(savedLanguage_);
    }

    test::TempDir home_;
    int savedLanguage_ = kEnglish;
};

TEST_F(MailMessageTest, RecordBlockNamesTheTypeOnlyForCallTypesTwoToEight) {
    struct Case {
        int32_t callType;
        int32_t seconds;
        std::string tail;  // after the number line
    };
    const Case cases[] = {
        {2, 3725, "\r\nCall duration:01:02:05\r\nCall type:Incoming\r\n\r\n"},
        {3, 0, "\r\nCall duration:00:00:00\r\nCall type:Missed\r\n\r\n"},
        {8, 59, "\r\nCall duration:00:00:59\r\nCall type:Answering machine\r\n\r\n"},
        {9, 61, "\r\nCall duration:00:01:01\r\n\r\n"},
        {1, 61, "\r\nCall duration:00:01:01\r\n\r\n"},
        // Hours are not wrapped at a day.
        {4, 360000, "\r\nCall duration:100:00:00\r\nCall type:Outgoing\r\n\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.callType);
        EXPECT_EQ(MailRecordText(MessageRecord(c.callType, u"0123456789", u"Anna", c.seconds)),
                  "Start time:2011/08/10 09:30:15\r\nNumber:0123456789 Anna" + c.tail);
    }
}

TEST_F(MailMessageTest, FooterNamesTheDeviceOfTheDeviceType) {
    const std::vector<CallRecord> records = {MessageRecord(9, u"1", u"", 1)};
    const std::string block = MailRecordText(records[0]);
    EXPECT_EQ(
        MailBody(records, 1),
        block + "\r\nTandro Call Recorder\r\nOrvix Telecom Ltd.\r\nhttp://www.orvix-telecom.com/");
    EXPECT_EQ(
        MailBody(records, 0),
        block + "\r\nOrvix Call Recorder\r\nOrvix Telecom Ltd.\r\nhttp://www.orvix-telecom.com/");
    EXPECT_EQ(MailBody({}, 0),
              "\r\nOrvix Call Recorder\r\nOrvix Telecom Ltd.\r\nhttp://www.orvix-telecom.com/");
}

// Far more than 512 bytes a record: long names of three-byte characters and a long footer come
// out whole, and text that looks like a format is taken as it is.
TEST_F(MailMessageTest, LongTextsAreNeitherCutNorFormatted) {
    const std::u16string longName(63, u'\u5F20');
    const std::string longWeb = "http://example.com/" + std::string(900, 'w');
    home_.Write("Config/VeskSet.ini", "[Setting]\nDevice=D\nCompany=%s%n\nWeb=" + longWeb + "\n");
    const std::vector<CallRecord> records = {MessageRecord(2, u"%s%s%n", longName, 5),
                                             MessageRecord(9, u"5551234", longName, 7)};
    const std::string body = MailBody(records, 0);
    std::string nameUtf8;
    for (int i = 0; i < 63; ++i) {
        nameUtf8 += "\xE5\xBC\xA0";
    }
    EXPECT_NE(body.find("Number:%s%s%n " + nameUtf8 + "\r\n"), std::string::npos);
    EXPECT_NE(body.find("Number:5551234 " + nameUtf8 + "\r\n"), std::string::npos);
    EXPECT_TRUE(body.ends_with("\r\nD\r\n%s%n\r\n" + longWeb)) << body.substr(body.size() - 40);
    EXPECT_GT(body.size(), 2 * 512U);
}

}  // namespace
}  // namespace orvix
