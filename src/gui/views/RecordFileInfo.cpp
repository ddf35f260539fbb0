#include "gui/views/RecordFileInfo.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMetaObject>
#include <filesystem>

#include "core/audio/RecordingNotes.h"
#include "core/platform/TextCodec.h"
#include "core/platform/VolumeTable.h"
#include "core/settings/Settings.h"
#include "core/store/RecordingLength.h"
#include "core/store/RecordingLocation.h"
#include "gui/views/RecordRowFormat.h"

namespace orvix::gui {

namespace {
constexpr size_t kBatch = 256;
constexpr size_t kNoteBytes = 64;
}  // namespace

RecordFileInfoService::RecordFileInfoService(QObject* parent) : QObject(parent) {
    worker_ = std::jthread([this](std::stop_token stop) { Run(stop); });
}

RecordFileInfoService::~RecordFileInfoService() {
    Stop();
}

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

uint64_t RecordFileInfoService::PathKey(std::u16string_view filePath) {
    uint64_t key = 1469598103934665603ull;  // FNV-1a
    for (char16_t c : filePath) {
        key = (key ^ c) * 1099511628211ull;
    }
    return key;
}

RecordFileInfo RecordFileInfoService::Compute(const std::u16string& filePath, bool wantNote) {
    RecordFileInfo info;
    info.pathKey = PathKey(filePath);
    info.noteRead = wantNote;
    if (!MayHaveRecording(filePath)) {
        return info;
    }
    const auto native = LocateRecording(Utf16ToUtf8(filePath), GetSettingString("BackupPath"));
    if (!native) {
        return info;
    }
    std::error_code ec;
    // Only a file is a recording: a record without one names the card's root folder.
    info.exists = std::filesystem::is_regular_file(*native, ec);
    if (!info.exists) {
        return info;
    }
    info.seconds = GetRecordingSeconds(*native);
    if (wantNote) {
        char buffer[kNoteBytes] = {};
        if (ReadRecordingNote(*native, buffer, sizeof buffer)) {
            info.hasNote = true;
            info.note = QByteArray(buffer, static_cast<qsizetype>(qstrnlen(buffer, sizeof buffer)));
        }
    }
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
        if (!pending_.contains(job.record)) {
            pending_.insert(job.record);
            queue_.push_back(std::move(job));
        }
    }
    wake_.notify_one();
}

const RecordFileInfo* RecordFileInfoService::Cached(const CallRecord& record) const {
    auto it = cache_.constFind(&record);
    if (it == cache_.constEnd() || it->pathKey != PathKey(FieldText(record.filePath))) {
        return nullptr;
    }
    return &it.value();
}

void RecordFileInfoService::Forget(const CallRecord* record) {
    cache_.remove(record);
    std::lock_guard lock(mutex_);
    if (pending_.remove(record)) {
        for (auto it = queue_.begin(); it != queue_.end();) {
            it = it->record == record ? queue_.erase(it) : it + 1;
        }
    }
}

void RecordFileInfoService::ForgetAll() {
    cache_.clear();
    std::lock_guard lock(mutex_);
    queue_.clear();
    pending_.clear();
    ++generation_;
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
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
}

void RecordFileInfoService::Run(std::stop_token stop) {
    for (;;) {
        std::vector<RecordFileJob> jobs;
        uint64_t generation = 0;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, stop, [this] { return !queue_.empty(); });
            if (stop.stop_requested()) {
                return;
            }
            while (!queue_.empty() && jobs.size() < kBatch) {
                jobs.push_back(std::move(queue_.front()));
                queue_.pop_front();
            }
            generation = generation_;
            ++inFlight_;
        }
        std::vector<Answer> answers;
        answers.reserve(jobs.size());
        for (const RecordFileJob& job : jobs) {
            if (stop.stop_requested()) {
                break;
            }
            answers.push_back({job.record, Compute(job.filePath, job.wantNote)});
        }
        QMetaObject::invokeMethod(
            this,
            [this, generation, answers = std::move(answers)]() mutable {
                Deliver(generation, std::move(answers));
            },
            Qt::QueuedConnection);
    }
}

void RecordFileInfoService::Deliver(uint64_t generation, std::vector<Answer> answers) {
    std::vector<const CallRecord*> records;
    records.reserve(answers.size());
    {
        std::lock_guard lock(mutex_);
        --inFlight_;
        if (generation != generation_) {
            return;
        }
        for (Answer& a : answers) {
            // A record forgotten meanwhile is no longer pending: its answer is stale.
            if (!pending_.remove(a.record)) {
                a.record = nullptr;
                continue;
            }
            if (a.info.exists || a.info.seconds > 0 || a.info.hasNote) {
                records.push_back(a.record);
            }
        }
    }
    for (Answer& a : answers) {
        if (a.record != nullptr) {
            cache_.insert(a.record, std::move(a.info));
        }
    }
    if (!records.empty()) {
        emit InfoReady(records);
    }
}

}  // namespace orvix::gui
