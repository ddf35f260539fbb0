#pragma once
// Chooses the audio output of the program. ORVIX_AUDIO=null gives a capture sink that keeps
// nothing; ORVIX_AUDIO=wav:FILE one that writes what is played into FILE (16-bit PCM WAVE); both
// play at once, or at real-time pace with ORVIX_AUDIO_PACE=realtime. Otherwise the platform sink
// the front end installed is used; without one (or without an output device) there is none.
// Callable from any thread.
#include <functional>
#include <memory>

#include "core/audio/AudioSink.h"

namespace orvix {

using AudioSinkFactory = std::function<std::unique_ptr<AudioSink>()>;

// nullptr when there is no audio output.
std::unique_ptr<AudioSink> MakeAudioSink();

// The desktop program installs its Qt Multimedia sink here at start-up. The factory returns
// nullptr when the system has no output device.
void SetPlatformAudioSinkFactory(AudioSinkFactory factory);

}  // namespace orvix
