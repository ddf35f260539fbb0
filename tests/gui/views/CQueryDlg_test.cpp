/*
 * Tests the query dialog on the record view alone. Each test appends records to the store's backup
 * list, sets controls found by their numeric object names, runs a search, then reads the rows of
 * page 9, where the view ends up, and the settings file the dialog writes. Because the search runs
 * in the background, SearchAndWait polls SearchRunning before anything is read.
 */
#include "gui/views/CQueryDlg.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPushButton>

#include "core/store/RecordList.h"
#include "gui/support/GuiFixture.h"

namespace orvix::gui::test {
namespace {

class QueryTest : public GuiFixture {
protected:
    void SetUp() override {
        GuiFixture::SetUp();
        StartView();
    }
    // A shown backup record.
    CallRecord& Add(int callType, const std::u16string& number, int day, int hour, int minute = 0) {
        auto record = NewCallRecord();
        record->rawRecord[0] = 1;
        record->valid = 1;
        record->callType = callType;
        record->startTime = {2011,
                             8,
                             0,
                             static_cast<uint16_t>(day),
                             static_cast<uint16_t>(hour),
                             static_cast<uint16_t>(minute),
                             0,
                             0};
        SetFieldText(record->number, number);
        return Context().store.backupRecords.Append(std::move(record));
    }
    template <typename T>
    T* Control(CQueryDlg& dialog, int id) {
        return dialog.findChild<T*>(QString::number(id));
    }
    // The arguments go in order to 1048 (time switch), 1049 (number switch), 1060 (number text)
    // and 1050 (type switch).
    void SetConditions(CQueryDlg& dialog, bool time, bool number, const QString& text, bool type) {
        Control<QCheckBox>(dialog, 1048)->setChecked(time);
        Control<QCheckBox>(dialog, 1049)->setChecked(number);
        Control<QLineEdit>(dialog, 1060)->setText(text);
        Control<QCheckBox>(dialog, 1050)->setChecked(type);
    }
    void SearchAndWait(CQueryDlg& dialog) {
        dialog.Search();
        // WaitFor polls for up to its default 10 seconds; one more pass of events follows, so
        // anything queued as the search ended is handled before the rows are counted.
        ASSERT_TRUE(WaitFor([&] { return !dialog.SearchRunning(); }));
        QApplication::processEvents();
    }
};

TEST_F(QueryTest, NumberPartMatchesAnywhereInTheNumber) {
    // Of these three numbers, 013800138000 holds 138 at index 1 and 1381234 holds it at index 0,
    // while 1839 does not, so two rows are expected.
    Add(2, u"013800138000", 1, 9);
    Add(4, u"1381234", 2, 9);
    Add(2, u"1839", 3, 9);
    CQueryDlg dialog(Context(), 1);
    SetConditions(dialog, false, true, QStringLiteral("138"), true);
    SearchAndWait(dialog);
    EXPECT_EQ(Rows(9), 2);
    EXPECT_EQ(View()->CurrentPage(), 9);
    EXPECT_TRUE(Control<QPushButton>(dialog, 1)->isEnabled());
    EXPECT_NE(SettingsText().find("NumCond=1"), std::string::npos);
    EXPECT_NE(SettingsText().find("SearchedNum=138"), std::string::npos);
}

TEST_F(QueryTest, TimeRangeIncludesItsEndAndAnInvertedRangeFindsNothing) {
    // The records at 9:30 and 9:31 on day 10 fall on either side of the range's end of 9:30, so
    // the first is found and the second, one minute later, is not.
    Add(2, u"1", 10, 9, 30);
    Add(2, u"2", 10, 9, 31);
    CQueryDlg dialog(Context(), 1);
    SetConditions(dialog, true, false, QString(), false);
    auto* start = Control<QDateTimeEdit>(dialog, 1058);
    auto* end = Control<QDateTimeEdit>(dialog, 1008);
    start->setDateTime(QDateTime(QDate(2011, 8, 10), QTime(9, 0, 0)));
    end->setDateTime(QDateTime(QDate(2011, 8, 10), QTime(9, 30, 0)));
    SearchAndWait(dialog);
    EXPECT_EQ(Rows(9), 1);

    // Moving the start to the next day puts it after the end, and such a range finds nothing.
    start->setDateTime(QDateTime(QDate(2011, 8, 11), QTime(0, 0, 0)));
    SearchAndWait(dialog);
    EXPECT_EQ(Rows(9), 0);
}

TEST_F(QueryTest, NoConditionLeavesTheResultsAndStoresAnEmptyNumberAsOff) {
    Add(2, u"1", 10, 9);
    CQueryDlg dialog(Context(), 1);
    // This first search, with only the type switch on, fills page 9 so that the empty search that
    // follows has rows to keep.
    SetConditions(dialog, false, false, QString(), true);
    SearchAndWait(dialog);
    ASSERT_EQ(Rows(9), 1);

    // Turning the number switch on with empty text and clearing all five type boxes leaves no
    // working condition; the search keeps the earlier rows and writes NumCond=0.
    SetConditions(dialog, false, true, QString(), true);
    for (int id = 1051; id <= 1055; ++id) {
        Control<QCheckBox>(dialog, id)->setChecked(false);
    }
    SearchAndWait(dialog);
    EXPECT_EQ(Rows(9), 1);  // kept
    EXPECT_EQ(View()->CurrentPage(), 9);
    EXPECT_NE(SettingsText().find("NumCond=0"), std::string::npos);
    EXPECT_TRUE(Control<QCheckBox>(dialog, 1048)->isEnabled());
    EXPECT_TRUE(Control<QPushButton>(dialog, 1)->isEnabled());
}

TEST_F(QueryTest, TypeBoxesFollowThePageTheDialogWasOpenedFrom) {
    CQueryDlg dialog(Context(), 3);
    auto box = [&](int id) { return Control<QCheckBox>(dialog, id); };
    EXPECT_TRUE(box(1051)->isChecked() && box(1051)->isEnabled());
    EXPECT_TRUE(box(1053)->isChecked() && box(1053)->isEnabled());
    EXPECT_FALSE(box(1052)->isChecked() || box(1052)->isEnabled());
    box(1050)->click();
    EXPECT_FALSE(box(1051)->isEnabled());
    EXPECT_TRUE(box(1051)->isChecked());
    box(1050)->click();
    EXPECT_TRUE(box(1053)->isChecked());
    EXPECT_FALSE(box(1053)->isEnabled());
    EXPECT_TRUE(box(1051)->isEnabled());

    CQueryDlg other(Context(), 1);
    for (int id = 1051; id <= 1055; ++id) {
        EXPECT_TRUE(other.findChild<QCheckBox*>(QString::number(id))->isChecked());
    }
    // A missing DateCond or NumCond reads -1: both switches start checked.
    EXPECT_TRUE(other.findChild<QCheckBox*>(QStringLiteral("1048"))->isChecked());
}

TEST_F(QueryTest, ClosingWaitsForTheSearchToEnd) {
    // Two hundred thousand records keep the search running long enough to still be going when
    // reject() is called right after Search().
    for (int i = 0; i < 200000; ++i) {
        Add(2, u"13800138000", 1 + i % 28, 9);
    }
    CQueryDlg dialog(Context(), 1);
    SetConditions(dialog, false, true, QStringLiteral("138"), true);
    dialog.Search();
    EXPECT_TRUE(Context().IsBusy());  // the card watch waits while the list is read
    // reject() must wait for the search, so afterwards neither the dialog's search nor the
    // context's busy flag may still be set.
    dialog.reject();
    EXPECT_FALSE(dialog.SearchRunning());
    EXPECT_FALSE(Context().IsBusy());
}

TEST_F(QueryTest, DatesAndTimesReadLeftToRightInAMirroredWindow) {
    SetCurrentLanguage(kArabic);
    ApplyLanguageLook();
    CQueryDlg dialog(Context(), 1);
    dialog.show();
    QApplication::processEvents();
    EXPECT_EQ(dialog.layoutDirection(), Qt::RightToLeft);
    for (int id : {1058, 1008}) {
        SCOPED_TRACE(id);
        auto* picker = Control<QDateTimeEdit>(dialog, id);
        picker->setDateTime(QDateTime(QDate(2026, 12, 14), QTime(21, 29, 50)));
        auto* editor = picker->findChild<QLineEdit*>();
        ASSERT_NE(editor, nullptr);
        ASSERT_TRUE(editor->text().contains(QStringLiteral("21:29:50")))
            << editor->text().toStdString();
        // Walking across the field from the left meets the characters in their written order,
        // the first one at the left edge.
        const int y = editor->height() / 2;
        // cursorPositionAt maps a point to a character index; if positions never fall as x grows,
        // the text is laid out left to right.
        int previous = editor->cursorPositionAt(QPoint(1, y));
        EXPECT_LE(previous, 1);
        for (int x = 2; x < editor->width(); ++x) {
            const int position = editor->cursorPositionAt(QPoint(x, y));
            ASSERT_GE(position, previous) << "at x " << x;
            previous = position;
        }
        EXPECT_EQ(previous, editor->text().size());
        // The calendar's weekdays still run from the right, as the window does.
        EXPECT_EQ(picker->calendarWidget()->layoutDirection(), Qt::RightToLeft);
    }
}

}  // namespace
}  // namespace orvix::gui::test
