#pragma once
// The sound server: one mixer, and the back end that drains it.
//
//   Windowed:  the SDL audio device, opened when the first sound plays. When
//              no device opens, the server falls back to the silent back end
//              with one warning.
//   Silent:    headless runs and tests. The mixer runs on the main thread at
//              the start of each frame for that frame's game time, so a clip
//              of L seconds finishes after exactly L seconds of game time.
//
// We mix ourselves on the SDL audio callback rather than through SDL_mixer:
// SDL_mixer's chunk volume is 0..128 and applied without a ramp (clicks), it
// cannot report a chunk's playback position, and its channels are a fixed
// pool. Our mixer gives sample-exact positions, ramped volume changes, and the
// same mixing code in both back ends, so the headless tests exercise the path
// the window plays through.
//
// Components use AudioSource; the host calls Install once and Shutdown at the
// end of the run. The server also goes away by itself with its engine.
// Everything here is for the main thread; only the mixer is shared with the
// audio thread.
#include <cstddef>

#include "platform/audio/AudioClip.h"
#include "platform/audio/Mixer.h"

namespace rl {

class Engine;

class Audio {
public:
    static constexpr int kSilentRate = 48000;

    static void Install(Engine& engine, bool silent);
    static void Shutdown();
    static bool Installed();
    // True when sound is mixed on game time and not played.
    static bool Silent();
    static int SampleRate();
    // Largest sample of the last mixed block (0 when nothing sounds).
    static float LastPeak();
    static size_t ActiveVoices();

    // ---- voices (AudioSource's side) ----
    // Starts a voice; installs the silent back end first, with one warning,
    // when nothing was installed.
    static VoiceId Start(AudioClipPtr clip, float gain, bool loop, double startSeconds = 0);
    static void Stop(VoiceId id);
    static void SetGain(VoiceId id, float gain);
    static void SetLoop(VoiceId id, bool loop);
    static Mixer::State Query(VoiceId id);
};

}  // namespace rl
