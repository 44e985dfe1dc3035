/*
 * Builds clips from samples or WAV bytes and keeps bad data away from the mixer. Load reads a file
 * and hands its bytes to FromWav, which leaves the decoding and checking to DecodeWav; FromSamples
 * goes through FromInterleaved, which does the same checks for samples made in code. FromWav
 * reports failure only through its error string, while the other factories log it themselves.
 */
#include "platform/audio/AudioClip.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/WavReader.h"
#include "platform/engine/Log.h"
#include "platform/engine/Resources.h"

namespace rl {

// Checks nothing itself, so the factories must validate first. It has to be public for
// std::make_shared to reach it.
AudioClip::AudioClip(std::string name, std::vector<float> data, int channels, int rate)
    : name_(std::move(name)), data_(std::move(data)), channels_(channels), rate_(rate) {}

AudioClipPtr AudioClip::FromSamples(std::string name, std::vector<float> mono, int rate) {
    return FromInterleaved(std::move(name), std::move(mono), 1, rate);
}

AudioClipPtr AudioClip::FromInterleaved(std::string name, std::vector<float> samples, int channels, int rate) {
    if (channels < 1 || channels > 2) {
        Log::Error("AudioClip '{}': {} channels; only mono and stereo are played", name, channels);
        return nullptr;
    }
    if (rate < 1 || rate > kMaxRate) {
        Log::Error("AudioClip '{}': sample rate {} is outside 1..{}", name, rate, kMaxRate);
        return nullptr;
    }
    // A stray NaN would poison every sound mixed with it; out-of-range values clip.
    for (float& s : samples) s = std::isfinite(s) ? std::clamp(s, -1.f, 1.f) : 0.f;
    // Drops an incomplete last frame: 5 stereo samples become 4, so a reader taking two samples
    // per frame stays inside the data.
    samples.resize(samples.size() - samples.size() % static_cast<size_t>(channels));
    return std::make_shared<AudioClip>(std::move(name), std::move(samples), channels, rate);
}

AudioClipPtr AudioClip::FromWav(std::string name, std::span<const uint8_t> bytes, std::string* error) {
    WavData wav;
    std::string why;
    if (!DecodeWav(bytes, wav, why)) {
        if (error) *error = why;
        return nullptr;
    }
    return std::make_shared<AudioClip>(std::move(name), std::move(wav.samples), wav.channels, wav.rate);
}

AudioClipPtr AudioClip::Load(std::string_view assetPath) {
    auto bytes = Resources::ReadFile(assetPath);
    if (!bytes) {
        Log::Error("AudioClip: cannot read the sound file '{}'", assetPath);
        return nullptr;
    }
    std::string name(assetPath);
    if (auto slash = name.rfind('/'); slash != std::string::npos) name.erase(0, slash + 1);
    // The dot > 0 test keeps a name such as ".wav" from becoming empty; "sounds/click.wav" becomes
    // "click".
    if (auto dot = name.rfind('.'); dot != std::string::npos && dot > 0) name.erase(dot);
    std::string error;
    auto clip = FromWav(name, {reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size()}, &error);
    if (!clip) Log::Error("AudioClip: the sound file '{}' is unusable: {}", assetPath, error);
    return clip;
}

}  // namespace rl
