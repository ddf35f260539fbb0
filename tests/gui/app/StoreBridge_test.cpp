#include "gui/app/StoreBridge.h"

#include <array>

#include "core/store/RecordCategory.h"
#include "gui/support/GuiFixture.h"
#include "gui/views/RecordRowFormat.h"

namespace orvix::gui::test {
namespace {

class StoreBridgeTest : public GuiFixture {};

// A card too large for one hand-over: the panes take its rows over several turns. Each pane ends
// up with every row of its category in the card's order, and the sorting the user chose for
// "all records" is applied once the last row is in, not to the rows that came first.
TEST_F(StoreBridgeTest, ALargeCardReachesEveryPaneWholeInOrderAndSortedAsKept) {
    constexpr int kRecords = 20000;
    const int types[] = {2, 3, 4, 8, 2, 4};
    std::vector<orvix::test::CardEntry> entries;
    entries.reserve(kRecords);
    for (int i = 0; i < kRecords; ++i) {
        // Numbers fall as the card goes on: sorted by number, the card's order turns round.
        entries.push_back(Entry(types[i % 6], std::to_string(13800000000LL + kRecords - i),
                                1 + i % 28, i % 24, 0, i % 50 == 0 ? 1 : 0));
    }
    ListCards({MakeCard(0, entries)});
    StartFrame();
    frame_->Watch().LookForCardNow();
    ASSERT_TRUE(WaitIdle(60000));
    // The user sorts, then the card is read again.
    View()->Pane(1)->List()->OnColumnClick(kColNumber);
    frame_->Watch().LookForCardNow();
    ASSERT_TRUE(WaitIdle(60000));

    std::array<int, 10> expected{};
    for (const auto& record : context_->store.cardRecords) {
        for (int category : CategoriesOf(*record)) {
            if (category >= 1 && category <= 9) {
                ++expected[category];
            }
        }
    }
    ASSERT_EQ(expected[1], kRecords);
    for (int category = 1; category <= 9; ++category) {
        const CSortListCtrl* list = View()->Pane(category)->List();
        ASSERT_EQ(list->GetItemCount(), expected[category]) << "category " << category;
        const bool sorted = category == 1;
        int previous = sorted ? kRecords : -1;
        for (int row = 0; row < list->GetItemCount(); ++row) {
            const auto* record = list->RecordAt(row);
            ASSERT_TRUE(sorted ? record->index < previous : record->index > previous)
                << "category " << category << " row " << row << " index " << record->index
                << " after " << previous;
            previous = record->index;
        }
    }
}

}  // namespace
}  // namespace orvix::gui::test
