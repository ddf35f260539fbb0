/*
 * Builds the category tree once from a fixed table and stores each node's page number in a custom
 * item role. Lookups, selection and relabelling all walk the whole tree in pre-order and read that
 * role back. A change of current item emits PaneSelected with the node's page. The tree fills the
 * widget, less a one-pixel border.
 */
#include "gui/views/CCategoryTreePane.h"

#include <QHeaderView>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include "gui/base/LangText.h"
#include "gui/views/ImageLists.h"

namespace orvix::gui {

namespace {

constexpr int kPaneIdRole = Qt::UserRole + 1;
constexpr int kStatsPaneId = 12;

// parent is the position of the parent entry in kNodes, not its page number, and image is an index
// into TreeImages. For example, {2, 1, 1} hangs below the second entry, page 1, and {1, 0, 11}
// below the first, page 0.
struct NodeLayout {
    int paneId;
    int parent;  // -1: root level
    int image;
};

// In insertion order.
constexpr NodeLayout kNodes[] = {
    {0, -1, 12}, {1, 0, 11}, {2, 1, 1},  {3, 1, 0},   {4, 1, 2},    {5, 1, 2},   {6, 1, 10},
    {7, 1, 15},  {8, 1, 22}, {9, 1, 19}, {10, 1, 19}, {12, -1, -1}, {11, -1, 9},
};

}  // namespace

// Indexed by page number. Entry 0 is never read, because node 0 is named from the device setting,
// and any page outside 1..12 gives text 0.
int NodeLabelTextId(int paneId) {
    static constexpr int kTexts[] = {0, 2, 3, 4, 5, 163, 25, 105, 106, 156, 215, 6, 270};
    return paneId >= 1 && paneId <= 12 ? kTexts[paneId] : 0;
}

CCategoryTreePane::CCategoryTreePane(QWidget* parent)
    : QWidget(parent), tree_(new QTreeWidget(this)) {
    tree_->setObjectName(QStringLiteral("1000"));
    tree_->setHeaderHidden(true);
    tree_->setColumnCount(1);
    tree_->setRootIsDecorated(true);
    tree_->setDragDropMode(QAbstractItemView::NoDragDrop);
    tree_->setSelectionMode(QAbstractItemView::SingleSelection);
    tree_->setIconSize(QSize(16, 16));
    tree_->setIndentation(14);

    const auto& images = TreeImages();
    std::vector<QTreeWidgetItem*> made;
    // made keeps the items in table order, so a parent's index is valid only when its entry comes
    // before its children.
    for (const NodeLayout& node : kNodes) {
        QTreeWidgetItem* item =
            node.parent < 0 ? new QTreeWidgetItem(tree_) : new QTreeWidgetItem(made[node.parent]);
        item->setData(0, kPaneIdRole, node.paneId);
        // An image index outside the list, such as the statistics node's -1, gives no list icon.
        // Only the statistics page falls back to its own icon.
        if (node.image >= 0 && node.image < static_cast<int>(images.size())) {
            item->setIcon(0, images[node.image]);
        } else if (node.paneId == kStatsPaneId) {
            item->setIcon(0, QIcon(QStringLiteral(":/icons/stats.svg")));
        }
        made.push_back(item);
    }
    // devType 0 names node 0 from the "Device" setting until the caller relabels or renames it.
    RelabelNodes(0);
    made[0]->setExpanded(true);
    made[1]->setExpanded(true);
    // Set before the signal is connected, so construction emits no PaneSelected.
    tree_->setCurrentItem(made[1]);

    connect(tree_, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current, QTreeWidgetItem*) {
                if (current != nullptr) {
                    emit PaneSelected(PaneIdOf(current));
                }
            });
}

int CCategoryTreePane::PaneIdOf(const QTreeWidgetItem* item) {
    return item != nullptr ? item->data(0, kPaneIdRole).toInt() : -1;
}

QTreeWidgetItem* CCategoryTreePane::NodeOf(int paneId) const {
    for (QTreeWidgetItemIterator it(tree_); *it != nullptr; ++it) {
        if (PaneIdOf(*it) == paneId) {
            return *it;
        }
    }
    return nullptr;
}

void CCategoryTreePane::SelectPaneNode(int paneId) {
    // The walk is pre-order, so every node visited before the match is expanded, also on other
    // branches. With no match, every node ends up expanded and the selection stays as it was.
    for (QTreeWidgetItemIterator it(tree_); *it != nullptr; ++it) {
        (*it)->setExpanded(true);
        if (PaneIdOf(*it) == paneId) {
            tree_->setCurrentItem(*it);
            return;
        }
    }
}

void CCategoryTreePane::RelabelNodes(int devType) {
    for (QTreeWidgetItemIterator it(tree_); *it != nullptr; ++it) {
        const int paneId = PaneIdOf(*it);
        (*it)->setText(0, paneId == 0 ? SettingText(devType == 1 ? "Device2" : "Device")
                                      : Lang(NodeLabelTextId(paneId)));
    }
}

void CCategoryTreePane::SetDeviceName(const QString& name) {
    if (QTreeWidgetItem* root = tree_->topLevelItem(0)) {
        root->setText(0, name);
    }
}

void CCategoryTreePane::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // max(0, …) keeps the size from going negative when the pane is under two pixels wide or high.
    tree_->setGeometry(1, 1, std::max(0, width() - 2), std::max(0, height() - 2));
}

}  // namespace orvix::gui
