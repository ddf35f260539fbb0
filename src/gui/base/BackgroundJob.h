#pragma once
// One piece of work at a time on a worker thread for a window of the UI thread. The work reports
// progress as often as it likes; the UI thread gets at most one progress call pending, which shows
// the latest state. The work's result comes back on the UI thread by a queued call. What the work
// reports and returns crosses between the threads under the job's lock, never inside a queued
// call, so ThreadSanitizer sees every hand-over. Destroying the job asks the work to stop, waits
// for it, and drops the calls still queued, so a window that holds its job as its last member may
// be destroyed at any time. Create, start, stop and destroy a job on the UI thread; only the work
// (through its `Worker`) runs on the other thread.
#include <QObject>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>
#include <utility>

namespace orvix::gui {

// The thread, the stop request and the queued calls, whatever the job hands over.
class BackgroundJobRunner {
public:
    BackgroundJobRunner();
    ~BackgroundJobRunner();
    BackgroundJobRunner(const BackgroundJobRunner&) = delete;
    BackgroundJobRunner& operator=(const BackgroundJobRunner&) = delete;

    // Runs `work` on a new thread and, once it has returned, `onFinished` on this one. Nothing
    // while a job runs.
    void Start(std::function<void(const std::stop_token&)> work, std::function<void()> onProgress,
               std::function<void()> onFinished);
    // From the start until `onFinished` is called (or the job is cancelled).
    bool Running() const { return running_; }
    // The work sees it in its stop token; `onFinished` still comes.
    void RequestStop();
    // Stops the work, waits for it and drops what it has queued: `onFinished` never comes.
    void Cancel();
    // Worker thread: asks for a call of `onProgress`, unless one is already on its way.
    void RequestProgress();

private:
    class Receiver;

    void DeliverProgress();
    void DeliverFinished();

    // The queued calls go to this object, so they are dropped with it.
    std::unique_ptr<Receiver> receiver_;
    std::function<void()> onProgress_;
    std::function<void()> onFinished_;
    bool running_ = false;
    std::atomic<bool> progressPending_{false};
    std::jthread worker_;  // last: joined before the members above go
};

// A job whose work updates a `Progress` (copied for the UI thread, so keep it small) and returns a
// `Result`.
template <typename Progress, typename Result>
class BackgroundJob {
public:
    // What the work gets on the worker thread.
    class Worker {
    public:
        Worker(BackgroundJob& job, std::stop_token stop) : job_(job), stop_(std::move(stop)) {}

        const std::stop_token& StopToken() const { return stop_; }
        bool StopRequested() const { return stop_.stop_requested(); }
        // Applies `change` to the shared progress under the lock and asks for a progress call.
        template <typename Change>
        void Report(Change&& change) {
            {
                const std::lock_guard lock(job_.mutex_);
                std::forward<Change>(change)(job_.progress_);
            }
            job_.runner_.RequestProgress();
        }

    private:
        BackgroundJob& job_;
        std::stop_token stop_;
    };

    using Work = std::function<Result(Worker&)>;
    // UI thread: the progress as it is now.
    using ProgressHandler = std::function<void(const Progress&)>;
    // UI thread: the work's result and its last progress.
    using FinishHandler = std::function<void(Result, Progress)>;

    // Starts `work` with a fresh `Progress`; nothing while a job runs.
    void Start(Work work, ProgressHandler onProgress, FinishHandler onFinished) {
        if (runner_.Running()) {
            return;
        }
        {
            const std::lock_guard lock(mutex_);
            progress_ = Progress{};
            result_.reset();
        }
        runner_.Start(
            [this, work = std::move(work)](const std::stop_token& stop) {
                Worker worker(*this, stop);
                Result result = work(worker);
                const std::lock_guard lock(mutex_);
                result_ = std::move(result);
            },
            [this, onProgress = std::move(onProgress)] { onProgress(LatestProgress()); },
            [this, onFinished = std::move(onFinished)] {
                std::optional<Result> result;
                Progress progress;
                {
                    const std::lock_guard lock(mutex_);
                    result.swap(result_);
                    progress = progress_;
                }
                onFinished(std::move(*result), std::move(progress));
            });
    }

    bool Running() const { return runner_.Running(); }
    void RequestStop() { runner_.RequestStop(); }
    void Cancel() { runner_.Cancel(); }

    // UI thread: what the work has reported so far (kept after it ends, until the next start).
    Progress LatestProgress() const {
        const std::lock_guard lock(mutex_);
        return progress_;
    }

private:
    mutable std::mutex mutex_;
    Progress progress_{};
    std::optional<Result> result_;
    BackgroundJobRunner runner_;  // last: its thread ends before the members above go
};

}  // namespace orvix::gui
