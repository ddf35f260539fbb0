#include "gui/base/BackgroundJob.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace orvix::gui {
namespace {

using namespace std::chrono_literals;

// Progress is a count, the result a word.
using CountJob = BackgroundJob<int, std::string>;

// Runs the UI thread's events until `done` or 10 s.
bool ProcessUntil(const std::function<bool()>& done) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > 10000) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

void ProcessFor(std::chrono::milliseconds span) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < span.count()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
}

// Waits on the UI thread without running its events, so that queued calls pile up.
void WaitWithoutEvents(const std::atomic<bool>& flag) {
    while (!flag) {
        std::this_thread::sleep_for(1ms);
    }
}

// A window's stand-in: the job is its last member, and the handlers note what reaches them.
struct Owner {
    struct Finish {
        std::string result;
        int progress;
        bool operator==(const Finish&) const = default;
    };

    void Start(CountJob::Work work) {
        job.Start(
            std::move(work),
            [this](const int& progress) {
                onUiThread = onUiThread && QThread::currentThread() == qApp->thread();
                ++(*calls);
                progressSeen.push_back(progress);
            },
            [this](std::string result, int progress) {
                onUiThread = onUiThread && QThread::currentThread() == qApp->thread();
                ++(*calls);
                finishes.push_back({std::move(result), progress});
                if (afterFinish) {
                    const std::function<void()> then = afterFinish;  // may destroy this owner
                    then();
                }
            });
    }

    std::shared_ptr<int> calls = std::make_shared<int>(0);  // outlives the owner
    bool onUiThread = true;
    std::vector<int> progressSeen;
    std::vector<Finish> finishes;
    std::function<void()> afterFinish;
    CountJob job;
};

// Reports until asked to stop, then says so.
std::string ReportUntilStopped(CountJob::Worker& worker) {
    int count = 0;
    while (!worker.StopRequested()) {
        worker.Report([&count](int& progress) { progress = ++count; });
        std::this_thread::sleep_for(1ms);
    }
    return "stopped";
}

TEST(BackgroundJobTest, ReportsPileIntoOneProgressCallUntilTheUiThreadHasShownIt) {
    Owner owner;
    std::atomic<bool> burstDone{false};
    std::atomic<bool> shown{false};
    owner.Start([&](CountJob::Worker& worker) {
        for (int i = 1; i <= 1000; ++i) {
            worker.Report([i](int& progress) { progress = i; });
        }
        burstDone = true;
        WaitWithoutEvents(shown);
        worker.Report([](int& progress) { ++progress; });
        return std::string("done");
    });
    EXPECT_TRUE(owner.job.Running());

    WaitWithoutEvents(burstDone);
    ASSERT_TRUE(ProcessUntil([&] { return !owner.progressSeen.empty(); }));
    EXPECT_EQ(owner.progressSeen, std::vector<int>{1000});
    shown = true;

    ASSERT_TRUE(ProcessUntil([&] { return !owner.job.Running(); }));
    EXPECT_EQ(owner.progressSeen, (std::vector<int>{1000, 1001}));
    EXPECT_EQ(owner.finishes, (std::vector<Owner::Finish>{{"done", 1001}}));
    EXPECT_TRUE(owner.onUiThread);
}

TEST(BackgroundJobTest, EachRunStartsFromFreshProgressAndEndsOnTheUiThread) {
    Owner owner;
    owner.Start([](CountJob::Worker& worker) {
        worker.Report([](int& progress) { progress = 5; });
        return std::string("first");
    });
    // Nothing starts while a job runs.
    owner.Start([](CountJob::Worker& /*worker*/) { return std::string("never"); });
    ASSERT_TRUE(ProcessUntil([&] { return !owner.job.Running(); }));
    EXPECT_EQ(owner.job.LatestProgress(), 5);

    owner.Start([](CountJob::Worker& /*worker*/) { return std::string("second"); });
    ASSERT_TRUE(ProcessUntil([&] { return !owner.job.Running(); }));
    EXPECT_EQ(owner.finishes, (std::vector<Owner::Finish>{{"first", 5}, {"second", 0}}));
    EXPECT_TRUE(owner.onUiThread);
}

// Stop lets the work end as it sees fit and still reports the end; cancel waits for the work and
// drops whatever it had queued. Either way the next run's progress and end come through.
TEST(BackgroundJobTest, StopAndCancelEndTheWorkAndTheNextRunIsHeard) {
    for (const bool cancel : {false, true}) {
        SCOPED_TRACE(cancel ? "cancel" : "stop");
        Owner owner;
        std::atomic<bool> workEnded{false};
        owner.Start([&](CountJob::Worker& worker) {
            std::string result = ReportUntilStopped(worker);
            workEnded = true;
            return result;
        });
        ASSERT_TRUE(ProcessUntil([&] { return !owner.progressSeen.empty(); }));
        // Reports made now stay queued until the UI thread looks again.
        std::this_thread::sleep_for(20ms);
        if (cancel) {
            owner.job.Cancel();
            EXPECT_TRUE(workEnded);
            EXPECT_FALSE(owner.job.Running());
            const int calls = *owner.calls;
            ProcessFor(50ms);
            EXPECT_EQ(*owner.calls, calls);
            EXPECT_TRUE(owner.finishes.empty());
        } else {
            owner.job.RequestStop();
            ASSERT_TRUE(ProcessUntil([&] { return !owner.job.Running(); }));
            ASSERT_EQ(owner.finishes.size(), 1U);
            EXPECT_EQ(owner.finishes[0].result, "stopped");
            EXPECT_EQ(owner.finishes[0].progress, owner.job.LatestProgress());
        }

        owner.Start([](CountJob::Worker& worker) {
            worker.Report([](int& progress) { progress = 7; });
            return std::string("again");
        });
        ASSERT_TRUE(ProcessUntil([&] { return !owner.job.Running(); }));
        EXPECT_EQ(owner.progressSeen.back(), 7);
        EXPECT_EQ(owner.finishes.back(), (Owner::Finish{"again", 7}));
    }
}

TEST(BackgroundJobTest, AnOwnerDestroyedMidRunWaitsForTheWorkAndHearsNothingMore) {
    auto owner = std::make_unique<Owner>();
    const std::shared_ptr<int> calls = owner->calls;
    std::atomic<bool> workEnded{false};
    owner->Start([&](CountJob::Worker& worker) {
        std::string result = ReportUntilStopped(worker);
        std::this_thread::sleep_for(30ms);  // slow to finish: the owner must wait
        workEnded = true;
        return result;
    });
    ASSERT_TRUE(ProcessUntil([&] { return *calls > 0; }));
    std::this_thread::sleep_for(20ms);

    owner.reset();
    EXPECT_TRUE(workEnded);
    const int seen = *calls;
    ProcessFor(50ms);
    EXPECT_EQ(*calls, seen);
}

// A window may go away as soon as it hears its job has ended.
TEST(BackgroundJobTest, TheFinishHandlerMayDestroyTheOwner) {
    auto owner = std::make_unique<Owner>();
    const std::shared_ptr<int> calls = owner->calls;
    owner->afterFinish = [&owner] { owner.reset(); };
    owner->Start([](CountJob::Worker& worker) {
        worker.Report([](int& progress) { progress = 1; });
        return std::string("done");
    });
    ASSERT_TRUE(ProcessUntil([&] { return owner == nullptr; }));
    ProcessFor(20ms);
    EXPECT_EQ(*calls, 2);
}

}  // namespace
}  // namespace orvix::gui
