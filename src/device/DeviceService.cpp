/*
 * Runs one worker thread that finds a recorder among the serial lines, keeps it alive with pings
 * and performs queued read and write requests one at a time. Callers on any thread push requests
 * under mutex_ and wake the worker. Only the worker touches the port; on a failed exchange it
 * closes the port, clears the queue and reports the disconnection. Requests are accepted only
 * while connected_ is set: TryConnect sets it after a successful ping and Disconnect clears it.
 * Replies are read through ReadLine in short slices, so a stop request cuts waits short, and
 * results go out through the notify callback.
 */
#include "device/DeviceService.h"

#include <glob.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "device/RecorderProtocol.h"

namespace orvix::device {

namespace {

// Requests beyond this wait nowhere: the program never has more than one outstanding.
constexpr std::size_t kMaxQueued = 4;
// When no request arrives for this long, the worker pings to learn whether the recorder is still
// there.
constexpr auto kPingInterval = std::chrono::milliseconds(1000);

// Reads the index-th 32-bit field by byte offset, relying on the struct being consecutive int32_t
// fields. memcpy avoids reading through a mistyped pointer.
int32_t FieldAt(const tagDeviceParameters& parameters, int index) {
    int32_t value = 0;
    std::memcpy(&value, reinterpret_cast<const char*>(&parameters) + index * sizeof(int32_t),
                sizeof value);
    return value;
}

}  // namespace

ServiceOptions OptionsFromEnvironment() {
    ServiceOptions options;
    // An unset or empty variable leaves paths empty, which makes Candidates fall back to globbing.
    if (const char* list = std::getenv("ORVIX_DEVICE_TTY"); list != nullptr && *list != '\0') {
        std::string_view rest(list);
        while (!rest.empty()) {
            // Empty pieces are skipped. For example, "/dev/a::/dev/b:" gives the two paths /dev/a
            // and /dev/b.
            const std::size_t colon = rest.find(':');
            const std::string_view path = rest.substr(0, colon);
            if (!path.empty()) {
                options.paths.emplace_back(path);
            }
            rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
        }
    }
    return options;
}

DeviceService::DeviceService(OrvixDeviceNotify notify, void* context, ServiceOptions options)
    : notify_(notify),
      context_(context),
      options_(std::move(options)),
      thread_([this](const std::stop_token& stop) { Run(stop); }) {}

DeviceService::~DeviceService() {
    // The stop wakes the condition-variable waits in Run, and ReadLine checks the token between
    // slices, so the join does not wait out a read time-out.
    thread_.request_stop();
    if (thread_.joinable()) {
        thread_.join();
    }
}

bool DeviceService::RequestRead() {
    {
        std::lock_guard lock(mutex_);
        // Refused while no recorder is connected or while kMaxQueued requests are waiting. Nothing
        // is queued in either case.
        if (!connected_ || queue_.size() >= kMaxQueued) {
            return false;
        }
        queue_.push_back(Request{});
    }
    // Notified after the lock is released, so the woken worker does not block on it.
    wake_.notify_all();
    return true;
}

bool DeviceService::RequestWrite(const tagDeviceParameters& parameters, uint32_t& request) {
    {
        std::lock_guard lock(mutex_);
        if (!connected_ || queue_.size() >= kMaxQueued) {
            request = ORVIX_DEVICE_REFUSED_REQUEST;
            return false;
        }
        // Numbers wrap back to 1 after kMaxRequest, so 0 is never handed out.
        lastRequest_ = lastRequest_ >= kMaxRequest ? 1 : lastRequest_ + 1;
        request = lastRequest_;
        queue_.push_back(Request{true, lastRequest_, parameters});
    }
    wake_.notify_all();
    return true;
}

void DeviceService::Run(const std::stop_token& stop) {
    // Kept so that ReadLine, called deep inside a request, can see the stop request.
    stop_ = stop;
    auto nextPing = Clock::now() + kPingInterval;
    while (!stop.stop_requested()) {
        if (!port_.IsOpen()) {
            if (!TryConnect()) {
                std::unique_lock lock(mutex_);
                // Sleeps pollInterval between attempts. The predicate is always false, so only the
                // time-out or a stop ends the wait; nothing can be queued while disconnected
                // anyway.
                wake_.wait_for(lock, stop, options_.pollInterval, [] { return false; });
                continue;
            }
            // A fresh connection has just answered a ping, so the next ping is due a full interval
            // later.
            nextPing = Clock::now() + kPingInterval;
        }
        std::optional<Request> request;
        {
            std::unique_lock lock(mutex_);
            // Waits until a request arrives, the ping falls due or a stop is requested. The
            // request is taken under the lock but performed outside it.
            wake_.wait_until(lock, stop, nextPing, [this] { return !queue_.empty(); });
            if (!queue_.empty()) {
                request = queue_.front();
                queue_.pop_front();
            }
        }
        if (stop.stop_requested()) {
            break;
        }
        bool alive = true;
        if (request) {
            alive = Perform(*request);
        } else if (Clock::now() >= nextPing) {
            alive = Ping();
        }
        if (!alive) {
            Disconnect();
        }
        // Any exchange counts as contact, so the ping clock restarts after requests too.
        nextPing = Clock::now() + kPingInterval;
    }
    port_.Close();
}

std::vector<std::string> DeviceService::Candidates() const {
    // Configured paths are used as given. Otherwise the pattern is globbed anew on each poll, so
    // newly plugged devices are found.
    if (!options_.paths.empty()) {
        return options_.paths;
    }
    std::vector<std::string> paths;
    glob_t found{};
    // A glob with no match returns nonzero and leaves the list empty. globfree runs either way.
    if (::glob("/dev/ttyACM*", 0, nullptr, &found) == 0) {
        for (std::size_t i = 0; i < found.gl_pathc; ++i) {
            paths.emplace_back(found.gl_pathv[i]);
        }
    }
    ::globfree(&found);
    return paths;
}

bool DeviceService::TryConnect() {
    for (const std::string& path : Candidates()) {
        // A line that opens but does not answer the ping is closed and the next candidate is
        // tried. The first one that answers is kept.
        if (!port_.Open(path)) {
            continue;
        }
        if (Ping()) {
            {
                std::lock_guard lock(mutex_);
                connected_ = true;
            }
            Notify(DEVICE_NOTIFY_CONNECTION, 1);
            return true;
        }
        port_.Close();
    }
    return false;
}

void DeviceService::Disconnect() {
    port_.Close();
    {
        std::lock_guard lock(mutex_);
        connected_ = false;
        // Pending requests are dropped, and no notification ever comes for them.
        queue_.clear();
    }
    Notify(DEVICE_NOTIFY_CONNECTION, 0);
}

bool DeviceService::Ping() {
    // Stale bytes are discarded so that an earlier reply is not taken as the answer.
    port_.DropInput();
    const auto deadline = Clock::now() + options_.answerTimeout;
    if (!port_.WriteLine("HELLO", deadline)) {
        return false;
    }
    // Other lines are skipped until the expected answer comes or answerTimeout passes.
    while (true) {
        const ReadResult answer = ReadLine(deadline);
        if (answer.status != ReadStatus::Line) {
            return false;
        }
        if (answer.line.text == kHelloAnswer) {
            return true;
        }
    }
}

bool DeviceService::Perform(const Request& request) {
    port_.DropInput();
    return request.write ? PerformWrite(request) : PerformRead();
}

bool DeviceService::PerformRead() {
    // The whole read shares one deadline, requestTimeout from now.
    const auto deadline = Clock::now() + options_.requestTimeout;
    if (!port_.WriteLine("READ", deadline)) {
        return false;
    }
    // The last parameter ends the read for the program, so it goes out only once the recorder
    // has said that it sent everything.
    std::optional<int32_t> last;
    while (true) {
        const ReadResult answer = ReadLine(deadline);
        if (answer.status == ReadStatus::Error) {
            return false;
        }
        if (answer.status == ReadStatus::Timeout) {
            return true;  // an unfinished read: the program's own time-out ends it
        }
        const std::string& text = answer.line.text;
        if (text == "OK READ") {
            if (last) {
                // NotifyNumberOf(30) is 30, so the held value goes out under the number the header
                // promises last.
                Notify(DEVICE_NOTIFY_PARAMETER, PackParameter(NotifyNumberOf(30), *last));
            }
            return true;
        }
        // An ERR reply ends the read without the last parameter. The line itself still works, so
        // the function returns true.
        if (text.rfind("ERR", 0) == 0) {
            return true;
        }
        const auto parameter = ParseParameterLine(text);
        if (!parameter) {
            // Lines that are not a valid PARAM line are skipped.
            continue;
        }
        if (parameter->index == kParameterCount - 1) {
            last = parameter->value;
            continue;
        }
        const int number = NotifyNumberOf(parameter->index);
        // Index 22 maps to -1 and is never reported.
        if (number >= 0) {
            Notify(DEVICE_NOTIFY_PARAMETER, PackParameter(number, parameter->value));
        }
    }
}

bool DeviceService::PerformWrite(const Request& request) {
    const auto deadline = Clock::now() + options_.requestTimeout;
    const std::string number = std::to_string(request.number);
    // The exchange is WRITE n, then SET i v for each parameter in order, then COMMIT n, then a
    // wait for OK WRITTEN n.
    if (!port_.WriteLine("WRITE " + number, deadline)) {
        return false;
    }
    for (int i = 0; i < kParameterCount; ++i) {
        const std::string line =
            "SET " + std::to_string(i) + " " + std::to_string(FieldAt(request.parameters, i));
        if (!port_.WriteLine(line, deadline)) {
            return false;
        }
    }
    if (!port_.WriteLine("COMMIT " + number, deadline)) {
        return false;
    }
    // Only the reply carrying this request's number confirms the write; other lines are skipped.
    const std::string done = "OK WRITTEN " + number;
    while (true) {
        const ReadResult answer = ReadLine(deadline);
        if (answer.status == ReadStatus::Error) {
            return false;
        }
        if (answer.status == ReadStatus::Timeout || answer.line.text.rfind("ERR", 0) == 0) {
            return true;  // not written: the program's time-out ends its wait
        }
        if (answer.line.text == done) {
            // Only the low 16 bits of the request number are reported.
            Notify(DEVICE_NOTIFY_WRITTEN, request.number & 0xFFFFu);
            return true;
        }
    }
}

ReadResult DeviceService::ReadLine(Clock::time_point deadline) {
    constexpr auto kSlice = std::chrono::milliseconds(100);
    while (true) {
        // For example, with 350 ms left the slices end at 100, 200 and 300 ms, then at the
        // deadline itself.
        const auto sliceEnd = std::min(deadline, Clock::now() + kSlice);
        ReadResult result = port_.ReadLine(sliceEnd);
        // A slice time-out is returned only when that slice ended at the deadline; earlier ones
        // just loop.
        if (result.status != ReadStatus::Timeout || sliceEnd == deadline) {
            return result;
        }
        if (stop_.stop_requested()) {
            // A stop shows up as a time-out, which callers treat as an unfinished exchange rather
            // than a broken line.
            return ReadResult{ReadStatus::Timeout, {}};
        }
    }
}

void DeviceService::Notify(int kind, uint32_t value) {
    // With a null callback, notifications are silently dropped.
    if (notify_ != nullptr) {
        notify_(context_, kind, value);
    }
}

}  // namespace orvix::device
