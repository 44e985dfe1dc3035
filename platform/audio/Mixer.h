#pragma once
// The software mixer shared by both sound back ends.
//
// Voices play clips into an interleaved stereo float buffer at the output
// rate. Positions are kept as exact integers (clip frames times the output
// rate), so a clip of N frames ends after exactly N * outRate / clipRate
// output frames however it is cut into blocks; nothing drifts.
//
// Gain never jumps: every change of a voice's volume, and every stop, ramps
// over kRampSeconds, which keeps clicks out of the output. A stopped voice is
// gone for the game at once and fades out inside the mixer.
//
// Threads: Mixer's methods may be called from any thread. The SDL back end
// renders on the audio thread while the main thread starts and stops voices;
// one mutex guards the voice list and is held for one block at a time.
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/audio/AudioClip.h"

namespace rl {

using VoiceId = uint32_t;
constexpr VoiceId kNoVoice = 0;

struct Voice {
    VoiceId id = kNoVoice;
    AudioClipPtr clip;
    uint64_t phase = 0;   // position in clip frames, times the output rate
    float gain = 0;       // gain applied to the current sample
    float target = 0;     // gain the ramp moves towards
    bool loop = false;
    bool releasing = false;  // stopped: fades to silence, then leaves
    bool done = false;       // ended or faded out; removed after the block
};

constexpr float kRampSeconds = 0.01f;

// Adds every voice into `out` (frames * 2 floats, not cleared here) at `rate`
// output frames per second, advancing positions and ramps. Voices that reach
// their end (one-shot) or finish fading are marked done.
void MixVoices(std::vector<Voice>& voices, float* out, int frames, int rate);

class Mixer {
public:
    explicit Mixer(int rate);

    int rate() const { return rate_; }

    // Starts a clip at `startSeconds` into it; returns its voice id.
    VoiceId Start(AudioClipPtr clip, float gain, bool loop, double startSeconds = 0);
    // Ends the voice for the game now; its sound fades out over the ramp.
    void Stop(VoiceId id);
    void SetGain(VoiceId id, float gain);
    void SetLoop(VoiceId id, bool loop);

    struct State {
        bool playing = false;
        double seconds = 0;  // position into the clip
        float gain = 0;      // gain being applied now (mid-ramp values included)
    };
    State Query(VoiceId id) const;
    // Voices still sounding, fading ones included.
    size_t ActiveVoices() const;

    // Fills `out` (frames * 2 floats) with the mix of every voice.
    void Render(float* out, int frames);
    // Largest absolute sample of the last rendered block.
    float LastPeak() const;

private:
    const Voice* FindLocked(VoiceId id) const;
    Voice* FindLocked(VoiceId id);

    const int rate_;
    mutable std::mutex mutex_;
    std::vector<Voice> voices_;
    float lastPeak_ = 0;
};

}  // namespace rl
