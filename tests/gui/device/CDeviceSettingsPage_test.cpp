// The settings page with the real device library, talking to the recorder emulator on a
// pseudo-terminal through the main frame.
#include "gui/device/CDeviceSettingsPage.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTimeEdit>
#include <array>
#include <cstring>
#include <vector>

#include "gui/base/CommandIds.h"
#include "gui/base/TextIds.h"
#include "gui/support/GuiFixture.h"
#include "support/device/RecorderEmulatorProcess.h"

namespace orvix::gui::test {
namespace {

using Values = std::array<int32_t, 31>;

// Every field with a value of its own, all within the controls' lists.
constexpr Values kRecorder = {1,  3,  7,  25, 2,  1,   6, 5, 1, 80, 20, 1,  2, 1, 2031, 7,
                              19, 21, 45, 6,  12, 235, 0, 1, 1, 2,  6,  20, 9, 0, 4};

// Copies the parameter record byte for byte into 31 int32 values so that whole records compare
// with one EXPECT_EQ; it relies on tagDeviceParameters being exactly those 31 consecutive int32
// fields, in the order the tests index them.
Values FieldsOf(const tagDeviceParameters& parameters) {
    Values values{};
    std::memcpy(values.data(), &parameters, sizeof parameters);
    return values;
}

// A parameter notification's value as the library packs it.
int Packed(int number, int value) {
    // The value goes in the upper 16 bits and the number in the lower 16: Packed(129, 185) is 185
    // × 65536 + 129 = 12124289. Going through uint32_t keeps the shift defined for a negative
    // value.
    return static_cast<int>(static_cast<uint32_t>(value) << 16 | static_cast<uint32_t>(number));
}

// Each test runs a real frame. StartWithRecorder adds an emulator on a pseudo-terminal. Tests that
// point ORVIX_DEVICE_LIBRARY at a missing file get a page with no device, and they drive it by
// calling its notification handlers themselves.
class DeviceSettingsPageTest : public GuiFixture {
protected:
    // The base teardown runs before the emulator is reset, and both variables are cleared so that
    // the next test's StartFrame does not pick them up.
    void TearDown() override {
        GuiFixture::TearDown();
        emulator_.reset();
        unsetenv("ORVIX_DEVICE_TTY");
        unsetenv("ORVIX_DEVICE_LIBRARY");
    }

    // The emulator must hold its parameters, and its terminal must be in ORVIX_DEVICE_TTY, before
    // StartFrame, because the connection read starts with the frame. The ASSERTs only leave this
    // helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop the test.
    void StartWithRecorder(const Values& values, std::vector<std::string> options = {}) {
        emulator_ = std::make_unique<orvix::test::RecorderEmulatorProcess>(
            dir_.Path() / "recorder.txt", std::move(options));
        ASSERT_FALSE(emulator_->TerminalPath().empty());
        emulator_->WriteParameters(values);
        setenv("ORVIX_DEVICE_TTY", emulator_->TerminalPath().c_str(), 1);
        StartFrame();
        ASSERT_NE(Page(), nullptr);
    }

    // Connected, and the read that every connection starts has filled the page.
    void WaitForRead(int lastDigit) {
        // Combo 1072 holds field 30, the last of the record. Its index matching the value given (4
        // for kRecorder) shows that the read reached the end, not only that the connection came
        // up.
        ASSERT_TRUE(WaitFor([&] {
            return frame_->StatusText(1) == Lang(text::kDeviceConnected) && Idle() &&
                   Combo(1072)->currentIndex() == lastDigit;
        }));
    }

    CDeviceSettingsPage* Page() const { return View()->findChild<CDeviceSettingsPage*>(); }
    // Controls are looked up by id through the page and cast to the widget type each helper
    // expects.
    QComboBox* Combo(int id) const { return static_cast<QComboBox*>(Page()->Control(id)); }
    QLineEdit* Edit(int id) const { return static_cast<QLineEdit*>(Page()->Control(id)); }
    QDateEdit* Date() const { return static_cast<QDateEdit*>(Page()->Control(1007)); }
    QTimeEdit* Time() const { return static_cast<QTimeEdit*>(Page()->Control(1009)); }
    // Control 1061 serves as the marker for the page's enabled state; Idle also needs timer 100,
    // whose interval is kTimeoutMs, to be stopped.
    bool Enabled() const { return Page()->Control(1061)->isEnabled(); }
    bool Idle() { return Enabled() && !Page()->Timer100().isActive(); }

    std::unique_ptr<orvix::test::RecorderEmulatorProcess> emulator_;
};

TEST_F(DeviceSettingsPageTest, ConnectingReadsEveryParameterIntoItsControl) {
    ASSERT_NO_FATAL_FAILURE(StartWithRecorder(kRecorder));
    ASSERT_NO_FATAL_FAILURE(WaitForRead(4));

    // Drop-downs are checked by index and edits by text; the pickers take fields 14 to 16 as one
    // date and fields 17 and 18 as one time.
    EXPECT_EQ(Combo(1015)->currentIndex(), 1);
    EXPECT_EQ(Combo(1045)->currentIndex(), 3);
    EXPECT_EQ(Edit(1030)->text(), "7");
    EXPECT_EQ(Edit(1032)->text(), "25");
    EXPECT_EQ(Combo(1028)->currentIndex(), 2);
    EXPECT_EQ(Combo(1034)->currentIndex(), 6);
    EXPECT_EQ(Combo(1036)->currentIndex(), 5);
    EXPECT_EQ(Edit(1042)->text(), "80");
    EXPECT_EQ(Edit(1043)->text(), "20");
    EXPECT_EQ(Date()->date(), QDate(2031, 7, 19));
    EXPECT_EQ(Time()->time(), QTime(21, 45));
    // Where a drop-down's index is not its value, the text is compared instead: in 1021 value 3 is
    // index 2, and in 1058 value 6 is index 6 and shows "7".
    EXPECT_EQ(Combo(1021)->currentText(), "6");
    EXPECT_EQ(Edit(1019)->text(), "12");
    // Field 21 holds 235, and the edit shows it in whole units with the tenth dropped: 235 becomes
    // "23".
    EXPECT_EQ(Edit(1065)->text(), "23");
    EXPECT_EQ(Combo(1058)->currentText(), "7");
    EXPECT_EQ(Combo(1060)->currentText(), "20");
    EXPECT_EQ(Combo(1068)->currentText(), "9");
    // And the rest: every control read back as a write would send it (tenths of volts lost).
    Values expected = kRecorder;
    // Reading "23" back multiplies by ten, so 235 returns as 230; every other field survives the
    // round trip unchanged.
    expected[21] = 230;
    EXPECT_EQ(FieldsOf(Page()->ParametersFromControls()), expected);
}

TEST_F(DeviceSettingsPageTest, WriteStoresTheControlsAsTheRecordersThirtyOneIntegers) {
    ASSERT_NO_FATAL_FAILURE(StartWithRecorder(kRecorder));
    ASSERT_NO_FATAL_FAILURE(WaitForRead(4));

    // Every control gets a value that differs from the read, so each stored field except the
    // reserved 22nd is seen to come from its own control.
    Combo(1015)->setCurrentIndex(0);
    Combo(1045)->setCurrentIndex(2);
    Edit(1030)->setText("3");
    Edit(1032)->setText("55");
    Combo(1028)->setCurrentIndex(0);
    Combo(1026)->setCurrentIndex(0);
    Combo(1034)->setCurrentIndex(1);
    Combo(1036)->setCurrentIndex(0);
    Combo(1041)->setCurrentIndex(0);
    Edit(1042)->setText("99");
    Edit(1043)->setText("5");
    Combo(1044)->setCurrentIndex(0);
    Combo(1010)->setCurrentIndex(1);
    Combo(1013)->setCurrentIndex(0);
    Date()->setDate(QDate(2027, 12, 31));
    Time()->setTime(QTime(8, 5));
    Combo(1021)->setCurrentIndex(0);
    Edit(1019)->setText("0");
    Edit(1065)->setText("18");
    Combo(1050)->setCurrentIndex(0);
    Combo(1074)->setCurrentIndex(0);
    Combo(1052)->setCurrentIndex(1);
    Combo(1058)->setCurrentIndex(0);
    Combo(1060)->setCurrentIndex(0);
    Combo(1068)->setCurrentIndex(0);
    Combo(1070)->setCurrentIndex(5);
    Combo(1072)->setCurrentIndex(9);
    static_cast<QPushButton*>(Page()->Control(1062))->click();
    // The write disables the page before the click returns; Idle is then awaited because the write
    // completes later.
    EXPECT_FALSE(Enabled());
    ASSERT_TRUE(WaitFor([&] { return Idle(); }));

    // These are the derived fields: "18" is stored as 180, index 0 of 1021 as 1 and index 0 of
    // 1060 as 5, while field 22 stays 0.
    const Values written = {0,  2, 3, 55, 0, 0,   1, 0, 0, 99, 5, 0, 1, 0, 2027, 12,
                            31, 8, 5, 1,  0, 180, 0, 0, 0, 1,  0, 5, 0, 5, 9};
    const auto stored = emulator_->Parameters();
    ASSERT_TRUE(stored);
    EXPECT_EQ(*stored, written);
}

TEST_F(DeviceSettingsPageTest, UnpluggingDisablesThePageAndSaysNotConnected) {
    ASSERT_NO_FATAL_FAILURE(StartWithRecorder(kRecorder));
    ASSERT_NO_FATAL_FAILURE(WaitForRead(4));
    // The test sends no notification here; the disconnection has to be found through the device
    // library talking to the stopped emulator.
    emulator_->Stop();
    ASSERT_TRUE(WaitFor([&] { return frame_->StatusText(1) == Lang(text::kDeviceNotConnected); }));
    EXPECT_FALSE(Enabled());
    // One field control is checked as well, since Enabled looks only at control 1061.
    EXPECT_FALSE(Page()->Control(1015)->isEnabled());
}

TEST_F(DeviceSettingsPageTest, MissingLibraryLeavesThePageDisabledAndNotConnected) {
    // The library path names a file that is not there, so the frame starts without a device.
    setenv("ORVIX_DEVICE_LIBRARY", (dir_.Path() / "libVeskDevice.so").c_str(), 1);
    StartFrame();
    ASSERT_FALSE(context_->device->IsLoaded());
    // Lets any work the frame posted at start run before the status is read.
    QApplication::processEvents();
    EXPECT_EQ(frame_->StatusText(1), Lang(text::kDeviceNotConnected));
    EXPECT_FALSE(Enabled());
    // Without a library, both buttons' commands must return without starting a request, so the
    // time-out timer stays off.
    Page()->OnCommand(CDeviceSettingsPage::kReadButton);
    Page()->OnCommand(CDeviceSettingsPage::kWriteButton);
    EXPECT_FALSE(Page()->Timer100().isActive());
}

// A recorder that talks nonsense: the read never completes and ends by the time-out, with
// nothing filled in and the controls usable again.
TEST_F(DeviceSettingsPageTest, GarbledReadEndsByTheTimeoutWithTheControlsEnabled) {
    ASSERT_NO_FATAL_FAILURE(StartWithRecorder(kRecorder, {"--garbage"}));
    // The connection read starts the time-out timer; the garbled answers never complete it.
    ASSERT_TRUE(WaitFor([&] { return Page()->Timer100().isActive(); }));
    EXPECT_EQ(Page()->Timer100().interval(), CDeviceSettingsPage::kTimeoutMs);
    // Waiting 1.5 s shows that the garbage alone does not end the read: the page is still disabled
    // afterwards.
    WaitFor([] { return false; }, 1500);
    EXPECT_FALSE(Enabled());
    // The time-out handler is called directly instead of waiting for the whole kTimeoutMs.
    Page()->OnTimer(100);
    EXPECT_TRUE(Idle());
    // Nothing from the garbled stream reached the controls: drop-downs have no selection and edits
    // are empty.
    EXPECT_EQ(Combo(1015)->currentIndex(), -1);
    EXPECT_EQ(Combo(1045)->currentIndex(), -1);
    EXPECT_EQ(Edit(1030)->text(), "");
}

TEST_F(DeviceSettingsPageTest, WrittenReportOfAnotherRequestWaitsForTheTimeout) {
    // The muted recorder answers nothing, so the test drives every step itself.
    ASSERT_NO_FATAL_FAILURE(StartWithRecorder(kRecorder, {"--mute"}));
    // The read of the connection gets no answer either.
    ASSERT_TRUE(WaitFor([&] { return Page()->Timer100().isActive(); }));
    // Ends the unanswered connection read by its time-out so that a write can start.
    Page()->OnTimer(100);
    ASSERT_TRUE(Idle());

    // Fills every control with kRecorder through the page's own handler, using the field-to-number
    // map: fields 2 to 13, 19 and 20 shift up by one, field 14 is 128, field 21 is 129 and the
    // rest keep their index. The values must be in range, or the write would be refused before
    // anything is sent.
    for (int field = 0; field < 31; ++field) {
        const int number = field == 14                                                 ? 128
                           : field == 21                                               ? 129
                           : (field >= 2 && field <= 13) || field == 19 || field == 20 ? field + 1
                                                                                       : field;
        Page()->OnDeviceParameter(number, kRecorder[static_cast<size_t>(field)]);
    }
    Page()->OnCommand(CDeviceSettingsPage::kWriteButton);
    // This is the number the library gave the write request; a written report must carry the same
    // number to end the request.
    const uint32_t request = Page()->RequestNumber();
    ASSERT_NE(request, ORVIX_DEVICE_REFUSED_REQUEST);
    EXPECT_FALSE(Enabled());
    // A report for request + 1 belongs to another request: the page stays disabled and keeps its
    // time-out running.
    frame_->OnDeviceNotify(DEVICE_NOTIFY_WRITTEN, static_cast<int>(request + 1));
    EXPECT_FALSE(Enabled());
    EXPECT_TRUE(Page()->Timer100().isActive());
    frame_->OnDeviceNotify(DEVICE_NOTIFY_WRITTEN, static_cast<int>(request));
    EXPECT_TRUE(Idle());
}

TEST_F(DeviceSettingsPageTest, ConnectionReportDuringAReadStartsItAgain) {
    ASSERT_NO_FATAL_FAILURE(StartWithRecorder(kRecorder, {"--mute"}));
    ASSERT_TRUE(WaitFor([&] { return Page()->Timer100().isActive(); }));
    // The page still takes values while the read is unanswered.
    Page()->OnDeviceParameter(3, 6);  // a late value of the unanswered read
    EXPECT_EQ(Edit(1030)->text(), "6");

    // A connection report (value 1) in the middle of a read ends that read at once and enables the
    // page; the fresh read is posted rather than started inside the notification.
    frame_->OnDeviceNotify(DEVICE_NOTIFY_CONNECTION, 1);
    EXPECT_FALSE(Page()->Timer100().isActive());
    EXPECT_TRUE(Enabled());
    QApplication::processEvents();  // the posted read
    EXPECT_TRUE(Page()->Timer100().isActive());
    EXPECT_FALSE(Enabled());
    // The new read disables the page again and clears the controls, so the late value is gone.
    EXPECT_EQ(Edit(1030)->text(), "");

    frame_->OnDeviceNotify(DEVICE_NOTIFY_CONNECTION, 2);  // anything but 1 is a disconnection
    // A disconnection stops the read, leaves the page disabled and changes the status.
    EXPECT_FALSE(Page()->Timer100().isActive());
    EXPECT_FALSE(Enabled());
    EXPECT_EQ(frame_->StatusText(1), Lang(text::kDeviceNotConnected));
}

TEST_F(DeviceSettingsPageTest, ParametersMapOntoTheirControls) {
    // With no library, only the notifications the test sends reach the page.
    setenv("ORVIX_DEVICE_LIBRARY", (dir_.Path() / "none.so").c_str(), 1);
    StartFrame();
    struct Case {
        int number;
        int value;
        int control;
        int index;  // for drop-downs; -2: an edit, see text
        const char* text;
    };
    // Parameter 129 shows volts with the tenth dropped, so 185 and 180 both give "18". Parameter
    // 27's list starts at 5, so 12 is index 7 and 4 falls below it. Parameter 20's list starts at
    // 1. Parameter 3 is shown unchecked even at 65535. A value outside a list leaves it with no
    // selection.
    const Case cases[] = {
        {129, 185, 1065, -2, "18"}, {129, 180, 1065, -2, "18"},    {27, 12, 1060, 7, ""},
        {27, 4, 1060, -1, ""},      {20, 3, 1021, 2, ""},          {20, 0, 1021, -1, ""},
        {26, 0, 1058, 0, ""},       {3, 65535, 1030, -2, "65535"}, {5, 2, 1028, 2, ""},
        {5, 3, 1028, -1, ""},       {30, 9, 1072, 9, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "parameter " << c.number << " = " << c.value);
        frame_->OnDeviceNotify(DEVICE_NOTIFY_PARAMETER, Packed(c.number, c.value));
        if (c.index == -2) {
            EXPECT_EQ(Edit(c.control)->text(), c.text);
        } else {
            EXPECT_EQ(Combo(c.control)->currentIndex(), c.index);
        }
    }

    Date()->setDate(QDate(2024, 1, 31));
    Time()->setTime(QTime(10, 20));
    // The snapshot is taken after fixing the date and time, so the reports below can be shown to
    // change no field.
    const Values before = FieldsOf(Page()->ParametersFromControls());
    // Numbers the page does not map are dropped, whether they lie between mapped ones (2, 19, 22)
    // or past them (31, 127, 130).
    for (int ignored : {2, 19, 22, 31, 127, 130}) {
        frame_->OnDeviceNotify(DEVICE_NOTIFY_PARAMETER, Packed(ignored, 1));
    }
    frame_->OnDeviceNotify(DEVICE_NOTIFY_PARAMETER, Packed(15, 2));   // no 31st of February
    frame_->OnDeviceNotify(DEVICE_NOTIFY_PARAMETER, Packed(17, 24));  // no hour 24
    frame_->OnDeviceNotify(7, 1);                                     // no such kind
    EXPECT_EQ(FieldsOf(Page()->ParametersFromControls()), before);
    // The time changes at once, but the date waits for its day; the month 2 sent above is kept for
    // it rather than lost.
    frame_->OnDeviceNotify(DEVICE_NOTIFY_PARAMETER, Packed(128, 2030));
    frame_->OnDeviceNotify(DEVICE_NOTIFY_PARAMETER, Packed(18, 7));
    EXPECT_EQ(Date()->date(), QDate(2024, 1, 31));  // the day has not come yet
    EXPECT_EQ(Time()->time(), QTime(10, 7));
    // With the day, year 2030, month 2 and day 28 are set together.
    frame_->OnDeviceNotify(DEVICE_NOTIFY_PARAMETER, Packed(16, 28));
    EXPECT_EQ(Date()->date(), QDate(2030, 2, 28));
}

// The recorder's date is set as a whole, whatever the picker held before and whichever part comes
// first; a date that does not exist leaves the picker alone.
TEST_F(DeviceSettingsPageTest, AReadDateIsSetWhole) {
    setenv("ORVIX_DEVICE_LIBRARY", (dir_.Path() / "none.so").c_str(), 1);
    StartFrame();
    struct Case {
        QDate before;
        std::vector<std::pair<int, int>> parts;  // parameter number, value
        QDate after;
    };
    // Case 1 shows why the parts are held: applied one at a time, month 2 on 31 January would make
    // 31 February, while set whole the result is 15 February 2026. Case 3 sends the parts in
    // reverse, case 4 needs a leap year, and case 5 (30 February) changes nothing.
    const Case cases[] = {
        {QDate(2026, 1, 31), {{128, 2026}, {15, 2}, {16, 15}}, QDate(2026, 2, 15)},
        {QDate(2026, 3, 31), {{128, 2026}, {15, 4}, {16, 30}}, QDate(2026, 4, 30)},
        {QDate(2026, 2, 28), {{16, 31}, {15, 12}, {128, 2025}}, QDate(2025, 12, 31)},
        {QDate(2023, 3, 1), {{128, 2024}, {15, 2}, {16, 29}}, QDate(2024, 2, 29)},
        {QDate(2026, 1, 31), {{128, 2026}, {15, 2}, {16, 30}}, QDate(2026, 1, 31)},
        // A read whose day never came ends with the parts that did.
        {QDate(2026, 1, 15), {{128, 2027}, {15, 2}, {30, 0}}, QDate(2027, 2, 15)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.after.toString(Qt::ISODate).toStdString());
        Date()->setDate(c.before);
        for (const auto& [number, value] : c.parts) {
            frame_->OnDeviceNotify(DEVICE_NOTIFY_PARAMETER, Packed(number, value));
        }
        EXPECT_EQ(Date()->date(), c.after);
        // The record's day field follows the picker, so a refused date also leaves field 16 as it
        // was.
        EXPECT_EQ(FieldsOf(Page()->ParametersFromControls())[16], c.after.day());
    }
}

// A value outside its range is never written: the page names the parameter and sends nothing.
TEST_F(DeviceSettingsPageTest, AValueOutsideItsRangeIsRefusedByName) {
    ASSERT_NO_FATAL_FAILURE(StartWithRecorder(kRecorder));
    ASSERT_NO_FATAL_FAILURE(WaitForRead(4));
    // This is the stored record before any attempt; it must be unchanged at the end, which shows
    // that no refused write reached the recorder.
    const auto before = emulator_->Parameters();
    ASSERT_TRUE(before);
    struct Case {
        int control;
        const char* text;  // for edits; nullptr: the drop-down loses its selection
        int label;
        const char* shown;
    };
    const Case cases[] = {
        {1030, "99", 45, ": 99 (1-10)"}, {1030, "0", 45, ": 0 (1-10)"},
        {1032, "56", 46, ": 56 (5-55)"}, {1042, "4", 50, ": 4 (5-99)"},
        {1043, "41", 51, ": 41 (5-40)"}, {1065, "31", 36, ": 31 (15-30)"},
        {1019, "-1", 37, ": -1 (0-20)"}, {1030, "abc", 45, ": abc (1-10)"},
        {1045, nullptr, 41, ""},         {1060, nullptr, 129, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        // Each case changes one control, clicks write and restores the control, so every message
        // concerns that control alone.
        messages_.clear();
        QString kept;
        int keptIndex = -1;
        if (c.text != nullptr) {
            kept = Edit(c.control)->text();
            Edit(c.control)->setText(QString::fromLatin1(c.text));
        } else {
            keptIndex = Combo(c.control)->currentIndex();
            Combo(c.control)->setCurrentIndex(-1);
        }
        static_cast<QPushButton*>(Page()->Control(1062))->click();
        // A refused write never disables the page, so the page is idle right after the click.
        EXPECT_TRUE(Idle());
        ASSERT_EQ(messages_.size(), 1U);
        // The message starts with the parameter's label, then the value as typed and the allowed
        // range; "abc" is shown as typed, not as 0.
        EXPECT_TRUE(messages_[0].text.startsWith(Lang(c.label) + QString::fromLatin1(c.shown)))
            << messages_[0].text.toStdString();
        // The closing text differs between an edit and a drop-down.
        EXPECT_TRUE(messages_[0].text.endsWith(Lang(c.text != nullptr ? 350 : 351)));
        if (c.text != nullptr) {
            Edit(c.control)->setText(kept);
        } else {
            Combo(c.control)->setCurrentIndex(keptIndex);
        }
    }
    // Gives any write that did go out time to reach the emulator before the comparison.
    WaitFor([] { return false; }, 300);
    EXPECT_EQ(emulator_->Parameters(), before);

    // In range again, the write goes out.
    Edit(1030)->setText("10");
    static_cast<QPushButton*>(Page()->Control(1062))->click();
    ASSERT_TRUE(WaitFor([&] { return Idle(); }));
    ASSERT_TRUE(emulator_->Parameters());
    EXPECT_EQ((*emulator_->Parameters())[2], 10);
}

TEST_F(DeviceSettingsPageTest, WriteRecordFromUnusualControls) {
    setenv("ORVIX_DEVICE_LIBRARY", (dir_.Path() / "none.so").c_str(), 1);
    StartFrame();
    // Nothing selected, nothing typed, or text that is no number.
    Edit(1065)->setText("abc");
    Edit(1030)->setText("-3");
    // ParametersFromControls does no range check: "-3" comes through as -3, and only a write
    // refuses it.
    Values fields = FieldsOf(Page()->ParametersFromControls());
    EXPECT_EQ(fields[0], -1);  // drop-down without a selection
    EXPECT_EQ(fields[19], 0);  // brightness: no selection plus one
    EXPECT_EQ(fields[27], 4);  // remote rings: no selection plus five
    EXPECT_EQ(fields[21], 0);  // volts of no number
    EXPECT_EQ(fields[2], -3);  // signed
    EXPECT_EQ(fields[22], 0);  // reserved
    Edit(1065)->setText("18");
    fields = FieldsOf(Page()->ParametersFromControls());
    // With a number typed, the volts field is ten times the text: "18" gives 180.
    EXPECT_EQ(fields[21], 180);
}

TEST_F(DeviceSettingsPageTest, LanguageChangeRetextsAndKeepsEverySelection) {
    setenv("ORVIX_DEVICE_LIBRARY", (dir_.Path() / "none.so").c_str(), 1);
    StartFrame();
    Combo(1010)->setCurrentIndex(2);
    Combo(1058)->setCurrentIndex(0);
    EXPECT_EQ(Page()->findChild<QGroupBox*>("group1063")->title(), Lang(text::kSystemParameters));
    frame_->OnCommand(ID_LANG_SIMPLIFIED);
    EXPECT_EQ(Combo(1010)->currentIndex(), 2);
    EXPECT_EQ(Combo(1058)->currentIndex(), 0);
    // A drop-down with no selection still has none after retexting.
    EXPECT_EQ(Combo(1015)->currentIndex(), -1);
    EXPECT_EQ(Combo(1010)->itemText(0), Lang(text::kYearMonthDay));
    EXPECT_EQ(Page()->findChild<QGroupBox*>("group1063")->title(), Lang(text::kSystemParameters));
    // Ensures the language really changed, so the title checks above are not comparing the same
    // English text twice.
    EXPECT_NE(Lang(text::kSystemParameters), QStringLiteral("System parameters"));
}

// The scroll rules on a page with a plain content of known size.
class FixedPage : public CScrollDialog {
public:
    // The content gets its fixed 320 × 640 size before InitScrollDialog runs, so the ranges are
    // worked out from a known size.
    FixedPage() {
        Content()->setFixedSize(kTemplate);
        InitScrollDialog();
    }
    static constexpr QSize kTemplate{320, 640};
};

TEST(ScrollDialog, RangesAndGripFollowTheClientSize) {
    struct Case {
        int extraWidth;
        int extraHeight;
        int hRange;
        int vRange;
        bool grip;
    };
    const Case cases[] = {
        {0, 0, 1, 1, false},        // exactly the template still scrolls one step
        {64, 64, -1, -1, true},     // room to spare: no bars, the grip shows
        {40, 40, 0, 0, true},       // less than a step to spare
        {200, -100, -5, 4, false},  // taller than the page
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.extraWidth << "," << c.extraHeight);
        FixedPage page;
        // From a size without scroll bars: bars that are already shown take their room first.
        page.resize(FixedPage::kTemplate + QSize(200, 200));
        page.show();
        QApplication::processEvents();
        page.resize(FixedPage::kTemplate + QSize(c.extraWidth, c.extraHeight));
        QApplication::processEvents();
        // A non-positive horizontal range is only checked for its sign, so the -5 in the table is
        // not compared exactly; the vertical range is compared exactly in every case.
        EXPECT_EQ(page.HorizontalRange() <= 0, c.hRange <= 0);
        EXPECT_EQ(page.VerticalRange(), c.vRange);
        if (c.hRange <= 0) {
            EXPECT_LE(page.HorizontalRange(), 0);
        } else {
            EXPECT_EQ(page.HorizontalRange(), c.hRange);
        }
        EXPECT_EQ(page.GripShown(), c.grip);
    }
}

TEST(ScrollDialog, PagingMovesByTheRangeAndAResizeGoesBackToTheTop) {
    FixedPage page;
    page.resize(FixedPage::kTemplate + QSize(200, -100));
    page.show();
    QApplication::processEvents();
    // The template height minus 100 leaves four steps to scroll, as in the last case of the table
    // above.
    ASSERT_EQ(page.VerticalRange(), 4);
    // A page step moves by the whole range of 4 steps, and the content shifts up by 4 × kStep.
    page.verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(page.VerticalPosition(), 4);
    EXPECT_EQ(page.Content()->y(), -4 * CScrollDialog::kStep);
    page.verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(page.VerticalPosition(), 3);
    page.verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(page.VerticalPosition(), 4);  // clamped at the maximum
    // Any resize, here 10 pixels taller, puts the position back at the top.
    page.resize(page.size() + QSize(0, 10));
    QApplication::processEvents();
    EXPECT_EQ(page.VerticalPosition(), 0);
    EXPECT_EQ(page.Content()->y(), 0);
}

}  // namespace
}  // namespace orvix::gui::test
