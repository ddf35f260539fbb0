#pragma once
// What the list panes learn about a record's recording file: whether it exists, its length in
// seconds and, for device type 1 records without a stored remark, the note line of its .xtr file.
// Files are touched on one worker thread only; results come back to the UI thread in batches
// (InfoReady) and are kept, so rows added again (query results, marks) fill at once.
// Threads: Cached, Forget, ForgetAll and Request are for the UI thread; Enqueue may be called by
// a worker that hands rows to the UI (the distribution). The worker never touches a record: jobs
// carry a copy of the path.
#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QSet>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/store/CallRecord.h"

namespace orvix::gui {

struct RecordFileInfo {
    uint64_t pathKey = 0;  // of the path the facts belong to
    bool exists = false;
    uint32_t seconds = 0;
    bool noteRead = false;  // the note was looked for
    bool hasNote = false;
    QByteArray note;  // at most 64 bytes, in the recording's code page
};

// One record whose facts are wanted.
struct RecordFileJob {
    const CallRecord* record = nullptr;
    std::u16string filePath;
    bool wantNote = false;
};

class RecordFileInfoService : public QObject {
    Q_OBJECT
public:
    explicit RecordFileInfoService(QObject* parent = nullptr);
    ~RecordFileInfoService() override;

    // Queues the record unless its facts are known or asked for. `wantNote`: read the note too.
    void Request(const CallRecord& record, bool wantNote);
    void RequestMany(const std::vector<std::pair<const CallRecord*, bool>>& records);
    // Queues jobs made off the UI thread; records already asked for are skipped.
    void Enqueue(std::vector<RecordFileJob> jobs);
    // Known facts for a live record, or null.
    const RecordFileInfo* Cached(const CallRecord& record) const;
    // The record is about to be freed.
    void Forget(const CallRecord* record);
    // Every record may be freed: drop the facts, the queue and the answers on their way.
    void ForgetAll();
    // Ends the worker (waits for it). Later requests are ignored.
    void Stop();
    // Blocks until the queue is empty and every answer has been delivered (tests, benchmarks).
    bool WaitIdle(int timeoutMs);

    // The facts for one record, computed on the calling thread.
    static RecordFileInfo Compute(const std::u16string& filePath, bool wantNote);
    static uint64_t PathKey(std::u16string_view filePath);

signals:
    // Facts of these records have just been stored; apply them to the rows. Records whose rows
    // already show the right thing (no file, no length, no note) are left out.
    void InfoReady(const std::vector<const CallRecord*>& records);

private:
    struct Answer {
        const CallRecord* record = nullptr;
        RecordFileInfo info;
    };

    void Run(std::stop_token stop);
    void Deliver(uint64_t generation, std::vector<Answer> answers);

    std::mutex mutex_;  // guards queue_, pending_, generation_, inFlight_ and stopped_
    std::condition_variable_any wake_;
    std::deque<RecordFileJob> queue_;
    QSet<const CallRecord*> pending_;
    uint64_t generation_ = 0;
    int inFlight_ = 0;  // batches taken but not yet delivered
    bool stopped_ = false;
    QHash<const CallRecord*, RecordFileInfo> cache_;  // UI thread
    std::jthread worker_;
};

}  // namespace orvix::gui
