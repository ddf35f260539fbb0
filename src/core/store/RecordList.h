#pragma once
// A list of call records that owns them. Records are allocated one by one and never move, so list
// panes, the query and the mail list may keep plain pointers to them; before a record is freed
// (erased, or the list cleared) the list's listener hears of it, so those holders can drop it.
// Not synchronised: the loader fills a list while `loaderBusy` is set, everyone else uses it on
// the UI thread.
#include <cstddef>
#include <list>
#include <memory>

#include "core/store/CallRecord.h"

namespace orvix {

enum class RecordListId { kCard, kBackup, kImported };

class RecordList;

class RecordFreeListener {
public:
    virtual ~RecordFreeListener() = default;
    // Called on the thread that frees, just before `record` is freed.
    virtual void RecordAboutToBeFreed(const RecordList& list, const CallRecord* record) = 0;
    // Called on the thread that clears, just before every record of `list` is freed.
    virtual void ListAboutToBeCleared(const RecordList& list) = 0;
};

// A zero-filled record, as every parser and loader expects.
inline std::unique_ptr<CallRecord> NewCallRecord() {
    return std::make_unique<CallRecord>();
}

class RecordList {
public:
    using Storage = std::list<std::unique_ptr<CallRecord>>;
    using iterator = Storage::iterator;
    using const_iterator = Storage::const_iterator;

    explicit RecordList(RecordListId id) : id_(id) {}
    RecordList(const RecordList&) = delete;
    RecordList& operator=(const RecordList&) = delete;

    RecordListId Id() const { return id_; }
    size_t Count() const { return records_.size(); }
    bool Empty() const { return records_.empty(); }

    CallRecord& Append(std::unique_ptr<CallRecord> record);
    // Moves every record of `other` to the end of this list, in order, leaving `other` empty.
    // Nothing is freed or copied, so pointers to the records stay valid and no listener hears
    // of it; from now on this list's listener hears of their freeing.
    void AppendAllFrom(RecordList& other);
    // Unlinks and frees one record; returns the position after it.
    iterator Erase(iterator position);
    // Frees every record.
    void Clear();

    iterator begin() { return records_.begin(); }
    iterator end() { return records_.end(); }
    const_iterator begin() const { return records_.begin(); }
    const_iterator end() const { return records_.end(); }

    void SetFreeListener(RecordFreeListener* listener) { listener_ = listener; }

private:
    RecordListId id_;
    Storage records_;
    RecordFreeListener* listener_ = nullptr;
};

}  // namespace orvix
