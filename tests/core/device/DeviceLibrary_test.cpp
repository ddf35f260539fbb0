// The device library as the program loads it, talking to the recorder emulator on a
// pseudo-terminal.
#include "core/device/DeviceLibrary.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include "support/TempDir.h"
#include "support/device/RecorderEmulatorProcess.h"

namespace orvix {
namespace {

using namespace std::chrono_literals;

// One callback as the library reported it: its kind, and a 32-bit value that for parameter reports
// packs the parameter's number into the low 16 bits and its value into the high 16.
struct Notification {
    int kind;
    uint32_t value;
    // Example: a value of (130 << 16) | 30 gives number 30 and value 130. The shift is unsigned,
    // so a stored -2 comes back as 65534 (0xFFFE).
    int Number() const { return static_cast<int>(value & 0xFFFF); }
    int Value() const { return static_cast<int>(value >> 16); }
};

// Collects what the library reports on its thread.
class Recorder {
public:
    // Callback handed to Init with the Recorder as its context. It runs on the library's thread,
    // appends under the mutex and wakes waiters only after the lock is released.
    static void Notify(void* context, int kind, uint32_t value) {
        auto* self = static_cast<Recorder*>(context);
        {
            std::lock_guard lock(self->mutex_);
            self->seen_.push_back({kind, value});
        }
        self->changed_.notify_all();
    }

    // Waits until a notification like this one has arrived.
    bool WaitFor(int kind, int number, std::chrono::milliseconds timeout = 10s) {
        std::unique_lock lock(mutex_);
        // The predicate scans the whole history, so a notification that arrived before the call
        // also counts. Kind 1 is matched on its low 16 bits only, and any other kind on its whole
        // value. Returns false if the timeout passes first.
        return changed_.wait_for(lock, timeout, [&] {
            for (const Notification& n : seen_) {
                if (n.kind == kind &&
                    (kind != 1 ? n.value : n.value & 0xFFFF) == static_cast<uint32_t>(number)) {
                    return true;
                }
            }
            return false;
        });
    }

    // Returns a copy taken under the lock, so the caller can iterate while the library keeps
    // reporting.
    std::vector<Notification> Seen() {
        std::lock_guard lock(mutex_);
        return seen_;
    }

    // Forgets the history so that a later WaitFor cannot be satisfied by an earlier pass's
    // notifications.
    void Clear() {
        std::lock_guard lock(mutex_);
        seen_.clear();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Notification> seen_;
};

class DeviceLibraryTest : public ::testing::Test {
protected:
    // Frees only a library that was created. The variable is removed so that it does not reach
    // later tests in the same process.
    void TearDown() override {
        if (library_) {
            library_->Free();
        }
        unsetenv("ORVIX_DEVICE_TTY");
    }

    // Starts the emulator with its data file in the test's temporary folder. A failed assertion
    // here leaves only this helper, which is why callers wrap it in ASSERT_NO_FATAL_FAILURE.
    void StartEmulator(std::vector<std::string> options = {}) {
        emulator_ = std::make_unique<test::RecorderEmulatorProcess>(dir_.Path() / "recorder.txt",
                                                                    std::move(options));
        ASSERT_FALSE(emulator_->TerminalPath().empty());
    }

    // Loads the library and points it at `tty`.
    void StartLibrary(const std::string& tty) {
        // The variable is set before the library is loaded and initialised, and the overwrite flag
        // 1 replaces any earlier value.
        setenv("ORVIX_DEVICE_TTY", tty.c_str(), 1);
        library_ = DeviceLibrary::LoadFirst({std::string(ORVIX_BIN_DIR) + "/libVeskDevice.so"});
        ASSERT_TRUE(library_->IsLoaded());
        // The recorder is passed as the context that Notify casts back. Init must return nonzero.
        EXPECT_NE(library_->Init(&Recorder::Notify, &recorder_), 0);
    }

    void Connect(std::vector<std::string> options = {}) {
        ASSERT_NO_FATAL_FAILURE(StartEmulator(std::move(options)));
        ASSERT_NO_FATAL_FAILURE(StartLibrary(emulator_->TerminalPath()));
        // Tests wait for connection value 1 before they issue any requests.
        ASSERT_TRUE(recorder_.WaitFor(DEVICE_NOTIFY_CONNECTION, 1));
    }

    test::TempDir dir_;
    std::unique_ptr<test::RecorderEmulatorProcess> emulator_;
    std::unique_ptr<DeviceLibrary> library_;
    Recorder recorder_;
};

TEST_F(DeviceLibraryTest, ReadReportsEveryParameterOnceWithTheLastOneLast) {
    ASSERT_NO_FATAL_FAILURE(StartEmulator());
    // Field i holds 100 + i, so each reported value shows which field it came from.
    std::array<int32_t, 31> values{};
    for (int i = 0; i < 31; ++i) {
        values[i] = 100 + i;
    }
    values[3] = -2;  // reported as its 16 unsigned bits
    emulator_->WriteParameters(values);
    ASSERT_NO_FATAL_FAILURE(StartLibrary(emulator_->TerminalPath()));
    ASSERT_TRUE(recorder_.WaitFor(DEVICE_NOTIFY_CONNECTION, 1));

    // ReadAll only starts the read; the results arrive later as notifications.
    ASSERT_NE(library_->ReadAll(), 0);
    // Number 30 is reported last, so once it has arrived every other parameter is already in the
    // history.
    ASSERT_TRUE(recorder_.WaitFor(DEVICE_NOTIFY_PARAMETER, 30));
    std::vector<Notification> parameters;
    for (const Notification& n : recorder_.Seen()) {
        if (n.kind == DEVICE_NOTIFY_PARAMETER) {
            parameters.push_back(n);
        }
    }
    ASSERT_EQ(parameters.size(), 30U);  // the reserved field is not reported
    EXPECT_EQ(parameters.back().Number(), 30);
    EXPECT_EQ(parameters.back().Value(), 130);
    // Pairs of (notification number, value). Field 2 is reported as number 3 with 102, and field 3
    // as number 4 with -2 shown as 0xFFFE. Field 14 becomes number 128 with 114, and field 21
    // becomes number 129 with 121.
    const std::pair<int, int> samples[] = {{0, 100},  {3, 102},  {4, 0xFFFE}, {128, 114},
                                           {15, 115}, {20, 119}, {129, 121},  {27, 127}};
    for (const auto& [number, value] : samples) {
        const auto found =
            std::find_if(parameters.begin(), parameters.end(),
                         [&](const Notification& n) { return n.Number() == number; });
        ASSERT_NE(found, parameters.end()) << number;
        EXPECT_EQ(found->Value(), value) << number;
    }
}

TEST_F(DeviceLibraryTest, WriteStoresTheRecordAndReportsItsRequestNumber) {
    ASSERT_NO_FATAL_FAILURE(Connect());
    tagDeviceParameters parameters{};
    // The record is filled as 31 consecutive 32-bit fields holding -4, -1, 2 and so on up to 86.
    auto* fields = reinterpret_cast<int32_t*>(&parameters);
    for (int i = 0; i < 31; ++i) {
        fields[i] = i * 3 - 4;
    }
    uint32_t first = 0;
    ASSERT_NE(library_->WriteAll(parameters, first), 0);
    ASSERT_NE(first, ORVIX_DEVICE_REFUSED_REQUEST);
    // Written notifications are matched on their whole value, which must equal the request number
    // that WriteAll returned.
    ASSERT_TRUE(recorder_.WaitFor(DEVICE_NOTIFY_WRITTEN, static_cast<int>(first)));
    const auto stored = emulator_->Parameters();
    ASSERT_TRUE(stored);
    for (int i = 0; i < 31; ++i) {
        EXPECT_EQ((*stored)[i], i * 3 - 4) << i;
    }

    // A second write must get a different request number that still fits in 16 bits.
    uint32_t second = 0;
    ASSERT_NE(library_->WriteAll(parameters, second), 0);
    EXPECT_NE(second, first);
    EXPECT_LT(second, 65536U);
    EXPECT_TRUE(recorder_.WaitFor(DEVICE_NOTIFY_WRITTEN, static_cast<int>(second)));
}

TEST_F(DeviceLibraryTest, UnpluggingReportsTheLossAndRefusesRequests) {
    ASSERT_NO_FATAL_FAILURE(Connect());
    // Stopping the emulator must be reported as connection value 0. After that, both requests are
    // refused and no request number is given.
    emulator_->Stop();
    ASSERT_TRUE(recorder_.WaitFor(DEVICE_NOTIFY_CONNECTION, 0));
    EXPECT_EQ(library_->ReadAll(), 0);
    uint32_t request = 0;
    EXPECT_EQ(library_->WriteAll(tagDeviceParameters{}, request), 0);
    EXPECT_EQ(request, ORVIX_DEVICE_REFUSED_REQUEST);
}

TEST_F(DeviceLibraryTest, NoRecorderMeansNoConnectionAndRefusedRequests) {
    // The variable names a missing path and /dev/null, separated by a colon, and no recorder
    // answers on either.
    ASSERT_NO_FATAL_FAILURE(StartLibrary((dir_.Path() / "no-such-tty").string() + ":/dev/null"));
    std::this_thread::sleep_for(1500ms);  // a few polls
    // Not even a connection loss may be reported when no connection was ever made.
    EXPECT_TRUE(recorder_.Seen().empty());
    EXPECT_EQ(library_->ReadAll(), 0);
    uint32_t request = 0;
    EXPECT_EQ(library_->WriteAll(tagDeviceParameters{}, request), 0);
    EXPECT_EQ(request, ORVIX_DEVICE_REFUSED_REQUEST);
}

// A recorder that talks nonsense or stops talking: the read is taken, never completed, and the
// library neither reports the last parameter nor hangs on the way out.
TEST_F(DeviceLibraryTest, BrokenRecorderNeverCompletesAReadOrWrite) {
    for (const char* behaviour : {"--garbage", "--mute"}) {
        SCOPED_TRACE(behaviour);
        // Each pass builds a fresh emulator and library. Both requests are accepted even though
        // neither will complete.
        ASSERT_NO_FATAL_FAILURE(Connect({behaviour}));
        ASSERT_NE(library_->ReadAll(), 0);
        uint32_t request = 0;
        ASSERT_NE(library_->WriteAll(tagDeviceParameters{}, request), 0);
        // The 2 s wait gives the read its full time, so the write check after it needs only a
        // short wait.
        EXPECT_FALSE(recorder_.WaitFor(DEVICE_NOTIFY_PARAMETER, 30, 2s));
        EXPECT_FALSE(recorder_.WaitFor(DEVICE_NOTIFY_WRITTEN, static_cast<int>(request), 10ms));

        const auto start = std::chrono::steady_clock::now();
        // Free must return within a second even though requests are still pending.
        library_->Free();
        EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
        // Resetting here keeps TearDown from freeing the library a second time. Clear keeps the
        // second pass from matching notifications left over from the first.
        library_.reset();
        emulator_.reset();
        recorder_.Clear();
    }
}

TEST(DeviceLibraryLoad, MissingOrIncompleteLibraryStandsInAsNeverConnected) {
    // One path does not exist, and the other is a real shared library that is not the device
    // library. Both must come out as not loaded and answer every call with 0.
    for (const char* candidate : {"/nonexistent/libVeskDevice.so", "libm.so.6"}) {
        SCOPED_TRACE(candidate);
        auto library = DeviceLibrary::LoadFirst({candidate});
        EXPECT_FALSE(library->IsLoaded());
        // Init accepts a null callback and a null context here, since nothing is loaded that could
        // call them.
        EXPECT_EQ(library->Init(nullptr, nullptr), 0);
        EXPECT_EQ(library->ReadAll(), 0);
        uint32_t request = 0;
        EXPECT_EQ(library->WriteAll(tagDeviceParameters{}, request), 0);
        EXPECT_EQ(request, ORVIX_DEVICE_REFUSED_REQUEST);
        EXPECT_EQ(library->Free(), 0);
    }
}

}  // namespace
}  // namespace orvix
