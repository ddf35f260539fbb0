/*
 * Picks the audio sink for a run. The ORVIX_AUDIO variable can ask for a capture sink; otherwise
 * the factory installed through SetPlatformAudioSinkFactory builds one. That factory is a
 * function-local static guarded by a mutex, so it can be installed and read from different
 * threads.
 */
#include "core/audio/AudioSinkFactory.h"

#include <cstdlib>
#include <mutex>
#include <string_view>

#include "core/audio/CaptureSink.h"

namespace orvix {

namespace {

std::mutex& FactoryMutex() {
    static std::mutex mutex;
    return mutex;
}

AudioSinkFactory& PlatformFactory() {
    static AudioSinkFactory factory;
    return factory;
}

}  // namespace

std::unique_ptr<AudioSink> MakeAudioSink() {
    const char* selected = std::getenv("ORVIX_AUDIO");
    std::string_view choice = selected != nullptr ? selected : "";
    if (choice == "null" || choice.starts_with("wav:")) {
        CaptureSink::Options options;
        const char* pace = std::getenv("ORVIX_AUDIO_PACE");
        if (pace != nullptr && std::string_view(pace) == "realtime") {
            options.pace = CaptureSink::Pace::kRealTime;
        }
        options.keepSamples = false;
        if (choice != "null") {
            // Drops the four characters of "wav:"; the rest is the output path.
            options.wavPath = std::string(choice.substr(4));
        }
        return std::make_unique<CaptureSink>(std::move(options));
    }
    // The factory is copied under the lock and called after the lock is released, so the mutex is
    // not held while a sink is built. An empty factory gives nullptr.
    AudioSinkFactory factory;
    {
        std::lock_guard lock(FactoryMutex());
        factory = PlatformFactory();
    }
    return factory ? factory() : nullptr;
}

void SetPlatformAudioSinkFactory(AudioSinkFactory factory) {
    std::lock_guard lock(FactoryMutex());
    PlatformFactory() = std::move(factory);
}

}  // namespace orvix
