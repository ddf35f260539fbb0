#pragma once
// What the record view needs from the player pane below its lists: a widget 180 pixels high that
// takes a list to play (its first selected row), re-reads its texts, and says whether sound can
// be played at all. UI thread.
#include <QWidget>

#include "core/store/CallRecord.h"

namespace orvix::gui {

class CSortListCtrl;

class IPlayerPane {
public:
    virtual ~IPlayerPane() = default;
    virtual QWidget* Widget() = 0;
    virtual void PlayList(CSortListCtrl* list) = 0;
    virtual void ApplyLanguage() = 0;
    // An output device is open.
    virtual bool HasDevice() const = 0;
    // The record is about to be freed; a pane holding it must let go of it.
    virtual void RecordAboutToBeFreed(const CallRecord* /*record*/) {}
    // The records shown are gone (the card was taken out): stop and show nothing.
    virtual void Clear() {}
    // The player's keys (play/pause, seek, speed) also act while `list` has the focus.
    virtual void TakeKeysFrom(CSortListCtrl* /*list*/) {}
};

inline constexpr int kPlayerPaneHeight = 180;

}  // namespace orvix::gui
