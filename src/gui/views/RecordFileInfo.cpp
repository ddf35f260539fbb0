/*
 * Looks up recording facts on one background thread and hands them to the UI thread. Request and
 * RequestMany skip records with usable cached facts, and Enqueue queues the rest once each,
 * tracked in pending_. Run takes up to kBatch jobs, computes them and leaves the answers in
 * outbox_; DeliverOutbox, queued onto the UI thread, passes them to Deliver, which stores them in
 * cache_ and emits InfoReady. generation_ lets ForgetAll and Stop void every batch in flight, and
 * fileEpoch_ with changedAt_ lets Recheck void answers for paths that changed after their batch
 * was taken.
 */
#include "gui/views/RecordFileInfo.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMetaObject>
#include <QTimer>
#include <utility>

#include "core/settings/Settings.h"

namespace orvix::gui {

namespace {
// Jobs taken per lock, and a batch is delivered as one answer list: 600 queued jobs go as batches
// of 256, 256 and 88.
constexpr size_t kBatch = 256;
// Time DeliverOutbox may spend before yielding to the event loop.
constexpr qint64 kDeliverySliceMilliseconds = 4;
}  // namespace

RecordFileInfoService::RecordFileInfoService(QObject* parent) : QObject(parent) {
    // The thread starts at once; worker_ is the last member, so every field Run touches is built
    // before it, and the destructor joins it through Stop before those fields go.
    worker_ = std::jthread([this](const std::stop_token& stop) { Run(stop); });
}

RecordFileInfoService::~RecordFileInfoService() {
    Stop();
}

// Clears the queue and bumps generation_ under the lock, so a batch the worker still finishes is
// dropped if Deliver sees it; stopped_ makes later Enqueue calls return at once.
void RecordFileInfoService::Stop() {
    {
        std::lock_guard lock(mutex_);
        stopped_ = true;
        queue_.clear();
        pending_.clear();
        ++generation_;
    }
    if (worker_.joinable()) {
        worker_.request_stop();
        wake_.notify_all();
        worker_.join();
    }
}

// Cache entries are matched to a record's current path by this key, not by the string.
uint64_t RecordFileInfoService::PathKey(std::u16string_view filePath) {
    uint64_t key = 1469598103934665603ull;  // FNV-1a
    for (char16_t c : filePath) {
        key = (key ^ c) * 1099511628211ull;
    }
    return key;
}

RecordFileInfo RecordFileInfoService::Compute(const std::u16string& filePath, bool wantNote,
                                              const std::string& backupPath) {
    RecordFileInfo info;
    // Assigns only the RecordFileFacts part of info; pathKey is set next.
    static_cast<RecordFileFacts&>(info) = ReadRecordFileFacts(filePath, wantNote, backupPath);
    info.pathKey = PathKey(filePath);
    return info;
}

void RecordFileInfoService::Request(const CallRecord& record, bool wantNote) {
    RequestMany({{&record, wantNote}});
}

void RecordFileInfoService::RequestMany(
    const std::vector<std::pair<const CallRecord*, bool>>& records) {
    std::vector<RecordFileJob> jobs;
    jobs.reserve(records.size());
    for (const auto& [record, wantNote] : records) {
        const RecordFileInfo* known = Cached(*record);
        // Facts read without the note satisfy a request without the note; a request for the note
        // reads the file again.
        if (known == nullptr || (wantNote && !known->noteRead)) {
            jobs.push_back({record, std::u16string(FieldText(record->filePath)), wantNote});
        }
    }
    Enqueue(std::move(jobs));
}

void RecordFileInfoService::Enqueue(std::vector<RecordFileJob> jobs) {
    if (jobs.empty()) {
        return;
    }
    std::lock_guard lock(mutex_);
    if (stopped_) {
        return;
    }
    for (RecordFileJob& job : jobs) {
        // A record already queued or being computed is skipped, so each record has at most one job
        // in the queue.
        if (!pending_.contains(job.record)) {
            pending_.insert(job.record);
            queue_.push_back(std::move(job));
        }
    }
    wake_.notify_one();
}

const RecordFileInfo* RecordFileInfoService::Cached(const CallRecord& record) const {
    auto it = cache_.constFind(&record);
    // A record whose stored path has changed since its facts were computed gets no facts, so old
    // facts never show on its row.
    if (it == cache_.constEnd() || it->pathKey != PathKey(FieldText(record.filePath))) {
        return nullptr;
    }
    return &it.value();
}

void RecordFileInfoService::Forget(const CallRecord* record) {
    cache_.remove(record);
    rechecked_.remove(record);
    std::lock_guard lock(mutex_);
    // Only a pending record can have a queued job; a job already taken by the worker stays in its
    // batch, and Deliver drops that answer because the record is no longer pending.
    if (pending_.remove(record)) {
        for (auto it = queue_.begin(); it != queue_.end();) {
            it = it->record == record ? queue_.erase(it) : it + 1;
        }
    }
}

void RecordFileInfoService::ForgetAll() {
    cache_.clear();
    changedAt_.clear();
    rechecked_.clear();
    std::lock_guard lock(mutex_);
    queue_.clear();
    pending_.clear();
    // A new generation makes Deliver drop every batch taken before this call.
    ++generation_;
}

void RecordFileInfoService::Recheck(const std::vector<std::u16string>& filePaths) {
    if (filePaths.empty()) {
        return;
    }
    QSet<uint64_t> keys;
    for (const std::u16string& path : filePaths) {
        keys.insert(PathKey(path));
    }
    std::vector<RecordFileJob> jobs;
    // Each cached record naming one of the paths loses its facts and is queued again, with the
    // note if its facts had it; rechecked_ makes Deliver report it even when the new facts show
    // nothing.
    for (auto it = cache_.begin(); it != cache_.end();) {
        if (keys.contains(it->pathKey)) {
            const CallRecord* record = it.key();
            jobs.push_back({record, std::u16string(FieldText(record->filePath)), it->noteRead});
            rechecked_.insert(record);
            it = cache_.erase(it);
        } else {
            ++it;
        }
    }
    uint64_t epoch = 0;
    {
        std::lock_guard lock(mutex_);
        // Taken under the lock because Run copies fileEpoch_ into each batch; a batch taken before
        // this call carries a smaller epoch.
        epoch = ++fileEpoch_;
    }
    // Answers for these paths that are on their way may predate the change.
    for (uint64_t key : keys) {
        changedAt_.insert(key, epoch);
    }
    Enqueue(std::move(jobs));
}

bool RecordFileInfoService::WaitIdle(int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        {
            std::lock_guard lock(mutex_);
            if (queue_.empty() && inFlight_ == 0) {
                return true;
            }
        }
        if (timer.elapsed() > timeoutMs) {
            return false;
        }
        // Runs pending events, among them the queued DeliverOutbox calls whose Deliver lowers
        // inFlight_.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
}

void RecordFileInfoService::Run(const std::stop_token& stop) {
    for (;;) {
        std::vector<RecordFileJob> jobs;
        uint64_t generation = 0;
        uint64_t fileEpoch = 0;
        {
            std::unique_lock lock(mutex_);
            // Returns on a stop request even with work queued; the check below then ends the
            // thread without taking jobs.
            wake_.wait(lock, stop, [this] { return !queue_.empty(); });
            if (stop.stop_requested()) {
                return;
            }
            while (!queue_.empty() && jobs.size() < kBatch) {
                jobs.push_back(std::move(queue_.front()));
                queue_.pop_front();
            }
            generation = generation_;
            fileEpoch = fileEpoch_;
            // The batch counts from here until Deliver takes it, so WaitIdle does not report idle
            // while answers are computed or wait in outbox_.
            ++inFlight_;
        }
        std::vector<Answer> answers;
        answers.reserve(jobs.size());
        // Once a batch: every read of a setting checks the settings file on disk.
        const std::string backupPath = GetSettingString("BackupPath");
        for (RecordFileJob& job : jobs) {
            // A stop mid-batch still posts the answers computed so far.
            if (stop.stop_requested()) {
                break;
            }
            RecordFileInfo info = Compute(job.filePath, job.wantNote, backupPath);
            answers.push_back({std::move(job), std::move(info)});
        }
        bool post = false;
        {
            std::lock_guard lock(mutex_);
            outbox_.push_back({generation, fileEpoch, std::move(answers)});
            // Only the batch that finds no delivery scheduled posts a call; later batches wait in
            // outbox_ for that same call.
            post = !std::exchange(deliveryScheduled_, true);
        }
        if (post) {
            QMetaObject::invokeMethod(this, &RecordFileInfoService::DeliverOutbox,
                                      Qt::QueuedConnection);
        }
    }
}

void RecordFileInfoService::DeliverOutbox() {
    // A fast worker's backlog is handed over in slices, with input and timers in between.
    QElapsedTimer slice;
    slice.start();
    for (;;) {
        AnswerBatch batch;
        {
            std::lock_guard lock(mutex_);
            if (outbox_.empty()) {
                deliveryScheduled_ = false;
                return;
            }
            // The time is checked before each batch, so each call delivers at least one batch
            // before rescheduling itself.
            if (slice.elapsed() >= kDeliverySliceMilliseconds) {
                QTimer::singleShot(0, this, &RecordFileInfoService::DeliverOutbox);
                return;
            }
            batch = std::move(outbox_.front());
            outbox_.pop_front();
        }
        Deliver(batch.generation, batch.fileEpoch, std::move(batch.answers));
    }
}

void RecordFileInfoService::Deliver(uint64_t generation, uint64_t fileEpoch,
                                    std::vector<Answer> answers) {
    std::vector<const CallRecord*> records;
    records.reserve(answers.size());
    {
        std::lock_guard lock(mutex_);
        --inFlight_;
        // inFlight_ drops first, so a voided batch still counts as done.
        if (generation != generation_) {
            return;
        }
        bool requeued = false;
        for (Answer& a : answers) {
            // A record forgotten meanwhile is no longer pending: its answer is stale.
            if (!pending_.contains(a.job.record)) {
                a.job.record = nullptr;
                continue;
            }
            // Looked at before its file changed: look again, the record stays pending.
            if (auto changed = changedAt_.constFind(a.info.pathKey);
                changed != changedAt_.constEnd() && *changed > fileEpoch) {
                queue_.push_back(std::move(a.job));
                a.job.record = nullptr;
                requeued = true;
                continue;
            }
            pending_.remove(a.job.record);
            // Facts that show nothing are reported only for records a Recheck asked about, since
            // their rows may still show the old facts.
            if (a.info.exists || a.info.seconds > 0 || a.info.hasNote ||
                rechecked_.remove(a.job.record)) {
                records.push_back(a.job.record);
            }
        }
        if (requeued) {
            wake_.notify_one();
        }
    }
    // cache_ is written outside the lock because only the UI thread touches it.
    for (Answer& a : answers) {
        if (a.job.record != nullptr) {
            cache_.insert(a.job.record, a.info);
        }
    }
    if (!records.empty()) {
        emit InfoReady(records);
    }
}

}  // namespace orvix::gui
