#pragma once
// The library's worker: one thread that finds a recorder among the candidate serial lines
// (polling, so plugging and unplugging are noticed), keeps talking to it, and runs the reads and
// writes the program asks for, one after the other. Every notification is made on this thread,
// never while a lock is held. The public functions may be called from any thread.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "device/OrvixDevice.h"
#include "device/SerialPort.h"

namespace orvix::device {

struct ServiceOptions {
    // Serial lines to try, in order; empty: every /dev/ttyACM* at the time of each poll.
    std::vector<std::string> paths;
    std::chrono::milliseconds pollInterval{500};
    std::chrono::milliseconds answerTimeout{1000};
    std::chrono::milliseconds requestTimeout{5000};
};

// $ORVIX_DEVICE_TTY, ':'-separated, names the serial lines instead of /dev/ttyACM*.
ServiceOptions OptionsFromEnvironment();

class DeviceService {
public:
    DeviceService(OrvixDeviceNotify notify, void* context, ServiceOptions options);
    ~DeviceService();
    DeviceService(const DeviceService&) = delete;
    DeviceService& operator=(const DeviceService&) = delete;

    bool RequestRead();
    bool RequestWrite(const tagDeviceParameters& parameters, uint32_t& request);

private:
    struct Request {
        bool write = false;
        uint32_t number = 0;
        tagDeviceParameters parameters{};
    };

    void Run(const std::stop_token& stop);
    bool TryConnect();
    void Disconnect();
    // False when the line failed and the connection is gone.
    bool Perform(const Request& request);
    bool PerformRead();
    bool PerformWrite(const Request& request);
    bool Ping();
    // Reads in short slices so that Free never waits for a silent recorder.
    ReadResult ReadLine(Clock::time_point deadline);
    std::vector<std::string> Candidates() const;
    void Notify(int kind, uint32_t value);

    const OrvixDeviceNotify notify_;
    void* const context_;
    const ServiceOptions options_;
    SerialPort port_;       // worker thread only
    std::stop_token stop_;  // worker thread only

    std::mutex mutex_;
    std::condition_variable_any wake_;
    std::deque<Request> queue_;
    bool connected_ = false;
    uint32_t lastRequest_ = 0;

    std::jthread thread_;  // last: starts once everything above exists
};

}  // namespace orvix::device
