#pragma once
// A list of call records that owns them. Records never move, so list panes, the query and the mail
// list may keep plain pointers to them; before a record is freed (erased, or the list cleared) the
// list's listener hears of it, so those holders can drop it. A loader fills the list through
// Spare() and AppendSpare(): its records live in blocks of many, which spares a large card one
// allocation per record; a block's memory goes back when the list is cleared or destroyed.
// Not synchronised: the loader fills a list while the store is busy, everyone else uses it on
// the UI thread.
#include <cstddef>
#include <cstdlib>
#include <list>
#include <memory>
#include <vector>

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

// One entry of a list: a record allocated on its own, which the entry owns, or one of the list's
// block records.
class ListedRecord {
public:
    explicit ListedRecord(std::unique_ptr<CallRecord> own) : record_(own.release()), owned_(true) {}
    explicit ListedRecord(CallRecord* inBlock) : record_(inBlock) {}
    ~ListedRecord() {
        if (owned_) {
            delete record_;
        }
    }
    ListedRecord(const ListedRecord&) = delete;
    ListedRecord& operator=(const ListedRecord&) = delete;

    CallRecord* get() const { return record_; }
    CallRecord* operator->() const { return record_; }
    CallRecord& operator*() const { return *record_; }
    explicit operator bool() const { return record_ != nullptr; }

private:
    CallRecord* record_;
    bool owned_ = false;
};

class RecordList {
public:
    using Storage = std::list<ListedRecord>;
    using iterator = Storage::iterator;
    using const_iterator = Storage::const_iterator;

    explicit RecordList(RecordListId id) : id_(id) {}
    RecordList(const RecordList&) = delete;
    RecordList& operator=(const RecordList&) = delete;

    RecordListId Id() const { return id_; }
    size_t Count() const { return records_.size(); }
    bool Empty() const { return records_.empty(); }

    CallRecord& Append(std::unique_ptr<CallRecord> record);
    // The zero-filled record the next AppendSpare() appends; a caller that leaves it out zeroes
    // it again. Throws std::bad_alloc when a new block cannot be had.
    CallRecord& Spare();
    // Appends the spare record as it now stands.
    CallRecord& AppendSpare();
    // Moves every record of `other` to the end of this list, in order, leaving `other` empty.
    // Nothing is freed or copied, so pointers to the records stay valid and no listener hears
    // of it; from now on this list's listener hears of their freeing.
    void AppendAllFrom(RecordList& other);
    // Unlinks and frees one record (a block record's memory waits for its block); returns the
    // position after it.
    iterator Erase(iterator position);
    // Frees every record.
    void Clear();

    iterator begin() { return records_.begin(); }
    iterator end() { return records_.end(); }
    const_iterator begin() const { return records_.begin(); }
    const_iterator end() const { return records_.end(); }

    void SetFreeListener(RecordFreeListener* listener) { listener_ = listener; }

private:
    struct BlockFree {
        void operator()(CallRecord* block) const { std::free(block); }
    };
    using Block = std::unique_ptr<CallRecord, BlockFree>;

    RecordListId id_;
    Storage records_;
    std::vector<Block> blocks_;
    size_t usedInLastBlock_ = 0;
    RecordFreeListener* listener_ = nullptr;
};

}  // namespace orvix
