#pragma once
// The category tree on the left of the record view: the recorder (page 0) with "all records"
// and its nine sub-categories below it, the statistics page (12) and the device page (11). Each
// node carries the page it shows; a selection change asks the view to show that page. UI thread
// only.
#include <QWidget>

class QTreeWidget;
class QTreeWidgetItem;

namespace orvix::gui {

class CCategoryTreePane : public QWidget {
    Q_OBJECT
public:
    explicit CCategoryTreePane(QWidget* parent = nullptr);

    // Selects the first node showing `paneId` (expanding on the way); none when no node has it.
    void SelectPaneNode(int paneId);
    // Texts of every node again: the device name for node 0, language texts for the others.
    void RelabelNodes(int devType);
    void SetDeviceName(const QString& name);

    QTreeWidget* Tree() const { return tree_; }
    QTreeWidgetItem* NodeOf(int paneId) const;
    static int PaneIdOf(const QTreeWidgetItem* item);

signals:
    void PaneSelected(int paneId);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QTreeWidget* tree_;
};

// The language text of a node 1..12.
int NodeLabelTextId(int paneId);

}  // namespace orvix::gui
