// The demo card the program is shown with: its calls reach the panes with their recordings'
// facts, remarks and notes.
#include <QTreeWidget>

#include "gui/support/GuiFixture.h"
#include "gui/views/CCategoryTreePane.h"
#include "gui/views/RecordRowFormat.h"
#include "tools/DemoCardWriter.h"

namespace orvix::gui::test {
namespace {

// Uses GuiFixture's card listing, frame start-up and pane access without adding anything.
class DemoCardTest : public GuiFixture {};

// The demo card is written as device type 1 and must hold more than 40 records and at least one
// contact. The all-records pane must list every record, categories 2 to 8 must each be non-empty,
// and the remark column must be 120 pixels wide.
TEST_F(DemoCardTest, TandroCardListsItsCallsWithRecordingsRemarksAndNotes) {
    const auto card = dir_.Path() / "demo";
    const auto summary = orvix::test::WriteDemoCard(card, 1);
    ASSERT_GT(summary.records, 40);
    ASSERT_GT(summary.contacts, 0);
    ListCards({card});
    StartFrame();
    LoadEverything();

    EXPECT_EQ(context_->store.DevType(), 1);
    EXPECT_EQ(View()->TreePane()->NodeOf(0)->text(0), QStringLiteral("Tandro"));
    EXPECT_EQ(Rows(1), summary.records);
    for (int category = 2; category <= 8; ++category) {
        EXPECT_GT(Rows(category), 0) << "category " << category;
    }
    CSortListCtrl* all = View()->Pane(1)->List();
    EXPECT_EQ(all->GetColumnWidth(kColRemark), 120);
    int withRecording = 0;
    int stored = 0;
    int notes = 0;
    for (int row = 0; row < all->GetItemCount(); ++row) {
        const auto* record = all->RecordAt(row);
        const QString remark = all->GetItemText(row, kColRemark);
        if (all->GetItemImage(row, kColExists) == kImageRecordingExists) {
            ++withRecording;
            EXPECT_NE(all->GetItemText(row, kColRecordLength), QStringLiteral("00:00:00"));
        }
        // A record whose raw byte 5 is 'R' counts as one with a stored remark and must show a
        // remark. Any other row with a remark counts as a note.
        if (record->rawRecord[5] == 'R') {
            ++stored;
            EXPECT_FALSE(remark.isEmpty());
        } else if (!remark.isEmpty()) {
            ++notes;  // read from the .xtr recording
        }
    }
    EXPECT_EQ(withRecording, summary.recordings);
    EXPECT_GT(stored, 0);
    EXPECT_GT(notes, 0);
}

}  // namespace
}  // namespace orvix::gui::test
