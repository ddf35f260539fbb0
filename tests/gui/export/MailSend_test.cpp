// The e-mail commands in the program: where they are offered, what the selected rows send through
// a stand-in xdg-email first on PATH, how long the WAV copies stay, and the messages for a second
// press, a missing xdg-email, a hand-over that failed and a recording that was not converted.
#include "gui/export/MailSend.h"

#include <QAction>
#include <QMenu>
#include <QToolBar>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gui/base/CommandIds.h"
#include "gui/base/TextIds.h"
#include "gui/support/GuiFixture.h"
#include "gui/views/CSortListCtrl.h"
#include "support/MailStub.h"

namespace orvix::gui::test {
namespace {

namespace fs = std::filesystem;

std::vector<int> CommandsOf(const QMenu& menu) {
    std::vector<int> ids;
    for (QAction* action : menu.actions()) {
        if (action->menu() != nullptr) {
            for (int id : CommandsOf(*action->menu())) {
                ids.push_back(id);
            }
        } else if (action->data().isValid()) {
            ids.push_back(action->data().toInt());
        }
    }
    return ids;
}

bool Offers(const QMenu& menu, int id) {
    const std::vector<int> ids = CommandsOf(menu);
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// A type-1 card: record 0 with an .xtr recording (mu-law), record 1 whose recording is gone.
class MailSendTest : public GuiFixture {
protected:
    void SetUp() override {
        GuiFixture::SetUp();
        savedPath_ = std::getenv("PATH");
        setenv("XDG_CACHE_HOME", (dir_.Path() / "cache").c_str(), 1);
        UsePath(stub_.PathValue());
    }
    void TearDown() override {
        GuiFixture::TearDown();
        if (savedPath_) {
            setenv("PATH", savedPath_->c_str(), 1);
        }
        unsetenv("XDG_CACHE_HOME");
    }
    static void UsePath(const std::string& path) { setenv("PATH", path.c_str(), 1); }

    void LoadCard(int32_t formatTag = 7) {
        auto first = Entry(2, "0123456789", 10, 9, 1);
        first.path = orvix::test::RecorderPath(1, first, 15, "I", ".xtr");
        const auto second = Entry(4, "5551234", 11, 9, 1);
        const fs::path card = MakeCard(1, {first, second});
        std::string relative = first.path;
        std::replace(relative.begin(), relative.end(), '\\', '/');
        orvix::test::WriteFileBytes(card / relative,
                                    orvix::test::XtrStubBytes(1440 + 8000, 1440, formatTag));
        WriteSettings({"DevType=1", "Company=Orvix Telecom", "Web=http://w"});
        ListCards({card});
        SystemVolumes().Rescan();
        StartFrame();
        LoadEverything();
        View()->ShowPane(1);
        CSortListCtrl* list = View()->CurrentList();
        ASSERT_EQ(list->GetItemCount(), 2);
        for (int row = 0; row < 2; ++row) {
            list->SetItemSelected(row, true);
        }
    }
    MailSender* Sender() const { return View()->findChild<MailSender*>("mailSender"); }
    bool WaitSent() {
        return WaitFor([this] { return !Sender()->IsSending(); });
    }

    orvix::test::MailStub stub_{dir_.Path() / "stub"};
    std::optional<std::string> savedPath_;
};

TEST_F(MailSendTest, ToolbarAndContextMenusOfferBothCommands) {
    LoadCard();
    ASSERT_NE(Sender(), nullptr);
    EXPECT_TRUE(View()->HasCommand(ID_EMAIL));
    EXPECT_TRUE(View()->HasCommand(ID_EMAIL_AS_RECORDED));
    const std::unique_ptr<QMenu> dropDown(View()->BuildDropDownMenu(ID_EMAIL, nullptr));
    ASSERT_NE(dropDown, nullptr);
    EXPECT_EQ(CommandsOf(*dropDown), (std::vector<int>{ID_EMAIL, ID_EMAIL_AS_RECORDED}));
    const std::unique_ptr<QMenu> context(View()->Pane(1)->BuildContextMenu(nullptr));
    EXPECT_TRUE(Offers(*context, ID_EMAIL));
    EXPECT_TRUE(Offers(*context, ID_EMAIL_AS_RECORDED));
    const std::unique_ptr<QMenu> imported(View()->Pane(10)->BuildContextMenu(nullptr));
    EXPECT_TRUE(Offers(*imported, ID_EMAIL));
    bool buttonShown = false;
    for (QAction* action : View()->RecordToolBar()->actions()) {
        buttonShown = buttonShown || (action->data().toInt() == ID_EMAIL && action->isVisible());
    }
    EXPECT_TRUE(buttonShown);
}

// The selected rows in order; the .xtr recording as a WAV copy that is gone afterwards, or as
// stored; the record without recording in the text alone.
TEST_F(MailSendTest, SelectedRowsGoOutInOneMail) {
    LoadCard();
    struct Case {
        int command;
        std::string extension;
        bool copy;
    };
    for (const Case& c :
         {Case{ID_EMAIL, ".wav", true}, Case{ID_EMAIL_AS_RECORDED, ".xtr", false}}) {
        SCOPED_TRACE(c.command);
        View()->OnCommand(c.command);
        ASSERT_TRUE(WaitSent());
        EXPECT_TRUE(messages_.empty());
        const std::vector<std::string> args = stub_.Args();
        ASSERT_EQ(args.size(), 6U);
        EXPECT_EQ(args[1], "Vesk Device Records");
        const std::string& body = args[3];
        EXPECT_NE(body.find("Number:0123456789 \nCall duration:00:01:05\nCall type:Incoming\n\n"
                            "Start time:2011/08/11 09:30:"),
                  std::string::npos)
            << body;
        EXPECT_TRUE(body.ends_with("Call type:Outgoing\n\n\nTandro\nOrvix Telecom\nhttp://w"))
            << body;
        const auto attachments = stub_.Attachments();
        ASSERT_EQ(attachments.size(), 1U);
        EXPECT_EQ(fs::path(attachments[0].path).extension(), c.extension);
        EXPECT_TRUE(attachments[0].present);
        // A WAV copy stays for the mail client, which may read it after xdg-email returned.
        EXPECT_TRUE(fs::exists(attachments[0].path));
        EXPECT_EQ(attachments[0].path.starts_with((dir_.Path() / "cache/orvix/").string()), c.copy);
    }
}

TEST_F(MailSendTest, SecondPressWhileAMailIsPreparedIsRefused) {
    LoadCard();
    stub_.Hold();
    View()->OnCommand(ID_EMAIL);
    View()->OnCommand(ID_EMAIL_AS_RECORDED);
    ASSERT_EQ(messages_.size(), 1U);
    EXPECT_EQ(messages_[0].icon, QMessageBox::Information);
    EXPECT_EQ(messages_[0].caption, Lang(text::kPleaseWait));
    EXPECT_EQ(messages_[0].text, Lang(text::kAnEMailIsAlready));
    stub_.Release();
    ASSERT_TRUE(WaitSent());
    EXPECT_EQ(messages_.size(), 1U);
    EXPECT_EQ(fs::path(stub_.Attachments().at(0).path).extension(), ".wav");
    // Once handed over, the next mail goes.
    View()->OnCommand(ID_EMAIL_AS_RECORDED);
    ASSERT_TRUE(WaitSent());
    EXPECT_EQ(messages_.size(), 1U);
    EXPECT_EQ(fs::path(stub_.Attachments().at(0).path).extension(), ".xtr");
}

// Closing the program while the mail client has not answered does not hang; the copies stay for
// the client, which may still open.
TEST_F(MailSendTest, ClosingWhileAMailIsHandedOverEndsTheWait) {
    LoadCard();
    stub_.Hold();
    View()->OnCommand(ID_EMAIL);
    ASSERT_TRUE(WaitFor([this] {
        return fs::exists(dir_.Path() / "cache/orvix") &&
               !fs::is_empty(dir_.Path() / "cache/orvix");
    }));
    QElapsedTimer timer;
    timer.start();
    frame_.reset();
    EXPECT_LT(timer.elapsed(), 5000);
    stub_.Release();
    EXPECT_TRUE(messages_.empty());
    EXPECT_FALSE(fs::is_empty(dir_.Path() / "cache/orvix"));
}

// The program's start removes the copies of mails a day old, and only those: a younger one may
// be read by a mail client right now.
TEST_F(MailSendTest, TheStartRemovesCopiesADayOld) {
    const fs::path old = dir_.Write("cache/orvix/mail-aaaaaa/a.wav", "old").parent_path();
    const fs::path young = dir_.Write("cache/orvix/mail-bbbbbb/b.wav", "young").parent_path();
    fs::permissions(dir_.Path() / "cache/orvix", fs::perms::owner_all);
    fs::last_write_time(old, fs::file_time_type::clock::now() - std::chrono::hours(25));
    fs::last_write_time(young, fs::file_time_type::clock::now() - std::chrono::hours(23));
    StartFrame();
    EXPECT_FALSE(fs::exists(old));
    EXPECT_TRUE(fs::exists(young / "b.wav"));
}

// A recording that cannot be converted is not dropped silently: the mail goes without it and a
// message names it with the reason.
TEST_F(MailSendTest, ARecordingNotConvertedIsNamed) {
    LoadCard(85);
    View()->OnCommand(ID_EMAIL);
    ASSERT_TRUE(WaitSent());
    EXPECT_TRUE(stub_.Attachments().empty());
    ASSERT_EQ(messages_.size(), 1U);
    EXPECT_EQ(messages_[0].caption, Lang(text::kEMail));
    const QStringList lines = messages_[0].text.split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], Lang(text::kTheMailWasHandedTo));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("2011-08-10 09:30:"))) << lines[1].toStdString();
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral(" 0123456789: ") + Lang(text::kFailed) +
                                  QStringLiteral(" (") + Lang(text::kItsAudioCodingCannotBe) +
                                  QStringLiteral(")")))
        << lines[1].toStdString();
}

TEST_F(MailSendTest, NoMailProgramOrAFailedHandOverIsShown) {
    LoadCard();
    const orvix::test::MailStub noClient(dir_.Path() / "noClient", 3);
    struct Case {
        std::string path;
        int text;
    };
    for (const Case& c :
         {Case{(dir_.Path() / "nowhere").string(), 113}, Case{noClient.PathValue(), 116}}) {
        SCOPED_TRACE(c.text);
        messages_.clear();
        UsePath(c.path);
        View()->OnCommand(ID_EMAIL);
        ASSERT_TRUE(WaitSent());
        ASSERT_EQ(messages_.size(), 1U);
        EXPECT_EQ(messages_[0].icon, QMessageBox::Critical);
        EXPECT_EQ(messages_[0].caption, Lang(text::kEMail));
        EXPECT_EQ(messages_[0].text, Lang(c.text));
    }
    EXPECT_TRUE(noClient.WasRun());
    EXPECT_FALSE(stub_.WasRun());
}

}  // namespace
}  // namespace orvix::gui::test
