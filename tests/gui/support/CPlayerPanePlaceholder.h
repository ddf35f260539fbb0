#pragma once
// Stands in the player pane's place in tests of the main window: shows the record it was handed
// and keeps it for the test, without an audio output. UI thread.
#include <QFrame>

#include "gui/views/IPlayerPane.h"

class QLabel;

namespace orvix::gui {

class CPlayerPanePlaceholder : public QFrame, public IPlayerPane {
public:
    explicit CPlayerPanePlaceholder(QWidget* parent = nullptr);

    QWidget* Widget() override { return this; }
    void PlayList(CSortListCtrl* list) override;
    void ApplyLanguage() override {}
    bool HasDevice() const override { return true; }
    void RecordAboutToBeFreed(const CallRecord* record) override;
    void Clear() override;

    CSortListCtrl* LastList() const { return lastList_; }
    const CallRecord* LastRecord() const { return lastRecord_; }
    int ClearCount() const { return clears_; }

private:
    QLabel* title_;
    QLabel* detail_;
    CSortListCtrl* lastList_ = nullptr;
    const CallRecord* lastRecord_ = nullptr;
    int clears_ = 0;
};

}  // namespace orvix::gui
