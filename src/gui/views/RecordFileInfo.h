#pragma once
// The list panes' worker for the facts of records' recordings (RecordFileFacts: whether the file
// exists, its length, the note line). Files are touched on one worker thread only; results come
// back to the UI thread in batches (InfoReady) and are kept, so rows added again (query results,
// marks) fill at once. Files a command removed are looked at again (Recheck).
// Threads: Cached, Forget, ForgetAll, Recheck and Request are for the UI thread; Enqueue may be
// called by a worker that hands rows to the UI (the distribution). The worker never touches a
// record: jobs carry a copy of the path.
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
#include "core/store/RecordFileFacts.h"

namespace orvix::gui {

struct RecordFileInfo : RecordFileFacts {
    uint64_t pathKey = 0;  // of the path the facts belong to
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
    // The files of these stored paths have changed (a command removed them): the facts of every
    // record naming one are looked up again, answers computed before are not kept, and the rows
    // hear of the new facts whatever they show.
    void Recheck(const std::vector<std::u16string>& filePaths);
    // Ends the worker (waits for it). Later requests are ignored.
    void Stop();
    // Blocks until the queue is empty and every answer has been delivered (tests, benchmarks).
    bool WaitIdle(int timeoutMs);

    // The facts for one record, computed on the calling thread; `backupPath` is the BackupPath
    // setting.
    static RecordFileInfo Compute(const std::u16string& filePath, bool wantNote,
                                  const std::string& backupPath);
    static uint64_t PathKey(std::u16string_view filePath);

signals:
    // Facts of these records have just been stored; apply them to the rows. Records whose rows
    // already show the right thing (no file, no length, no note) are left out.
    void InfoReady(const std::vector<const CallRecord*>& records);

private:
    struct Answer {
        RecordFileJob job;
        RecordFileInfo info;
    };
    struct AnswerBatch {
        uint64_t generation = 0;
        uint64_t fileEpoch = 0;
        std::vector<Answer> answers;
    };

    void Run(const std::stop_token& stop);
    // UI thread: takes the batches the worker left in `outbox_`, a few milliseconds at a time.
    void DeliverOutbox();
    void Deliver(uint64_t generation, uint64_t fileEpoch, std::vector<Answer> answers);

    // Guards queue_, pending_, generation_, fileEpoch_, inFlight_, stopped_, outbox_ and
    // deliveryScheduled_. The
    // answers cross to the UI thread under it rather than inside a queued call, so that the
    // hand-over is visible to the thread checker.
    std::mutex mutex_;
    std::deque<AnswerBatch> outbox_;
    std::condition_variable_any wake_;
    std::deque<RecordFileJob> queue_;
    QSet<const CallRecord*> pending_;
    uint64_t generation_ = 0;
    uint64_t fileEpoch_ = 0;  // counts Recheck calls
    int inFlight_ = 0;        // batches taken but not yet delivered
    bool stopped_ = false;
    bool deliveryScheduled_ = false;  // a DeliverOutbox is on its way
    // UI thread:
    QHash<const CallRecord*, RecordFileInfo> cache_;
    QHash<uint64_t, uint64_t> changedAt_;  // path key -> fileEpoch_ of its last Recheck
    QSet<const CallRecord*> rechecked_;    // rows to tell even of facts that show nothing
    std::jthread worker_;
};

}  // namespace orvix::gui
