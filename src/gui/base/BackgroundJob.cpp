#include "gui/base/BackgroundJob.h"

#include <QCoreApplication>

namespace orvix::gui {

// Takes the worker's calls on the UI thread. They are member functions, not lambdas: a queued call
// from a worker carries no captures, since ThreadSanitizer cannot see Qt's event queue hand them
// over.
class BackgroundJobRunner::Receiver : public QObject {
public:
    explicit Receiver(BackgroundJobRunner& runner) : runner_(runner) {}

    void Progress() { runner_.DeliverProgress(); }
    void Finished() { runner_.DeliverFinished(); }

private:
    BackgroundJobRunner& runner_;
};

BackgroundJobRunner::BackgroundJobRunner() : receiver_(std::make_unique<Receiver>(*this)) {}

BackgroundJobRunner::~BackgroundJobRunner() {
    Cancel();
}

void BackgroundJobRunner::Start(std::function<void(const std::stop_token&)> work,
                                std::function<void()> onProgress,
                                std::function<void()> onFinished) {
    if (running_) {
        return;
    }
    onProgress_ = std::move(onProgress);
    onFinished_ = std::move(onFinished);
    progressPending_ = false;
    running_ = true;
    worker_ = std::jthread([this, work = std::move(work)](const std::stop_token& stop) {
        work(stop);
        // The receiver outlives the thread (Cancel() joins before it goes).
        QMetaObject::invokeMethod(receiver_.get(), &Receiver::Finished, Qt::QueuedConnection);
    });
}

void BackgroundJobRunner::RequestStop() {
    worker_.request_stop();
}

void BackgroundJobRunner::Cancel() {
    if (worker_.joinable()) {
        worker_.request_stop();
        worker_.join();
    }
    // Progress and the finish of a job that was asked to stop mean nothing any more.
    QCoreApplication::removePostedEvents(receiver_.get());
    running_ = false;
}

void BackgroundJobRunner::RequestProgress() {
    if (!progressPending_.exchange(true)) {
        QMetaObject::invokeMethod(receiver_.get(), &Receiver::Progress, Qt::QueuedConnection);
    }
}

void BackgroundJobRunner::DeliverProgress() {
    // Cleared first: a report made while the handler reads asks for another call.
    progressPending_ = false;
    if (!running_) {
        return;
    }
    // A copy, so that a handler may start the next job or destroy this one.
    const std::function<void()> onProgress = onProgress_;
    onProgress();
}

void BackgroundJobRunner::DeliverFinished() {
    worker_.join();  // it has nothing left to do but return
    running_ = false;
    const std::function<void()> onFinished = std::move(onFinished_);
    onFinished();
}

}  // namespace orvix::gui
