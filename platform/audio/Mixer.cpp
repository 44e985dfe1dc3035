/*
 * Mixes voices under one mutex: the control methods only change a voice's fields, and the next
 * Render turns them into sound. Render clears the block, lets MixVoices add each voice and advance
 * it, erases the finished ones, then clips the sum. Control methods find a voice by id and do
 * nothing when it has ended or is already stopping.
 */
#include "platform/audio/Mixer.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace rl {

namespace {

// Ids are unique for the whole run, across mixers: a source holding the id of
// a voice from a server that was shut down never reaches a later voice.
std::atomic<VoiceId> g_nextId{1};

// Skips kNoVoice when the counter wraps around, since that value means "no voice" to callers.
VoiceId NextId() {
    VoiceId id = g_nextId.fetch_add(1, std::memory_order_relaxed);
    return id == kNoVoice ? g_nextId.fetch_add(1, std::memory_order_relaxed) : id;
}

float SafeGain(float g) { return std::isfinite(g) ? std::clamp(g, 0.f, 1.f) : 0.f; }

// Plays one voice into the block; returns false when the voice is done.
// The position is split into a whole clip frame and a remainder in output
// frames, so the per-sample step needs no division.
bool MixOne(Voice& v, float* out, int frames, int rate, float rampStep) {
    const AudioClip& clip = *v.clip;
    const uint64_t clipFrames = clip.samples();
    const uint64_t outRate = static_cast<uint64_t>(rate);
    const uint64_t step = static_cast<uint64_t>(clip.frequency());
    const int ch = clip.channels();
    const float* s = clip.data().data();
    const float invRate = 1.f / static_cast<float>(rate);
    // An empty clip has no frame to read, and the modulo below would divide by zero.
    if (clipFrames == 0) return false;

    // With a 44100 Hz clip at 48000 Hz output, each output frame adds 44100 to rem: after one
    // frame idx is 0 and rem 44100, after two idx is 1 and rem 40200.
    uint64_t idx = v.phase / outRate;
    uint64_t rem = v.phase % outRate;
    bool alive = true;
    for (int i = 0; i < frames; ++i) {
        if (idx >= clipFrames) {
            if (!v.loop) {
                alive = false;
                break;
            }
            // A modulo rather than a reset to 0, because one output frame can step over several
            // clip frames and past the end of a very short loop.
            idx %= clipFrames;
        }
        const float frac = static_cast<float>(rem) * invRate;
        // The last frame of a loop blends into the first, so the seam is interpolated too; a
        // one-shot blends its last frame with itself.
        const uint64_t next = idx + 1 < clipFrames ? idx + 1 : (v.loop ? 0 : idx);
        const float* a = s + idx * static_cast<uint64_t>(ch);
        const float* b = s + next * static_cast<uint64_t>(ch);
        const float left = a[0] + (b[0] - a[0]) * frac;
        const float right = ch == 2 ? a[1] + (b[1] - a[1]) * frac : left;

        // The min and max stop the ramp exactly on the target, so it cannot overshoot and swing
        // around it.
        if (v.gain < v.target) v.gain = std::min(v.target, v.gain + rampStep);
        else if (v.gain > v.target) v.gain = std::max(v.target, v.gain - rampStep);
        out[2 * i] += left * v.gain;
        out[2 * i + 1] += right * v.gain;

        rem += step;
        while (rem >= outRate) {  // at most kMaxRate / rate turns
            rem -= outRate;
            ++idx;
        }
        // Testing here as well as at the top marks a one-shot that ends on the block's last frame
        // as done in this block, not the next.
        if ((v.releasing && v.gain <= 0) || (!v.loop && idx >= clipFrames)) {
            alive = false;
            break;
        }
    }
    // Puts the two parts back together, so the next block resumes at exactly this fraction of a
    // clip frame.
    v.phase = idx * outRate + rem;
    return alive;
}

}  // namespace

void MixVoices(std::vector<Voice>& voices, float* out, int frames, int rate) {
    if (frames <= 0 || rate <= 0) return;
    // At 48000 Hz the step is 1/480 per frame, so a full change takes 480 frames and a half change
    // 240. The inner max keeps the step at 1 or less for very low rates.
    const float rampStep = 1.f / std::max(1.f, kRampSeconds * static_cast<float>(rate));
    for (auto& v : voices) {
        if (v.done || !v.clip) {
            v.done = true;
            continue;
        }
        if (!MixOne(v, out, frames, rate, rampStep)) v.done = true;
    }
}

Mixer::Mixer(int rate) : rate_(rate > 0 ? rate : 48000) {}

VoiceId Mixer::Start(AudioClipPtr clip, float gain, bool loop, double startSeconds) {
    if (!clip) return kNoVoice;
    std::lock_guard lock(mutex_);
    Voice v;
    v.id = NextId();
    v.clip = std::move(clip);
    // Gain and target start equal, so a new voice begins at full requested volume without a
    // fade-in.
    v.gain = v.target = SafeGain(gain);
    v.loop = loop;
    if (startSeconds > 0 && std::isfinite(startSeconds)) {
        // The 1e15 cap keeps the conversion to an integer in range. Starting 0.5 s into a 44100 Hz
        // clip gives frame 22050, stored as 22050 * rate_. A start beyond the end is held at the
        // end, where a one-shot finishes in its first block and a loop wraps to its beginning.
        uint64_t frame = static_cast<uint64_t>(std::min(startSeconds * v.clip->frequency(), 1e15));
        v.phase = std::min<uint64_t>(frame, v.clip->samples()) * static_cast<uint64_t>(rate_);
    }
    voices_.push_back(std::move(v));
    return voices_.back().id;
}

void Mixer::Stop(VoiceId id) {
    std::lock_guard lock(mutex_);
    // Once releasing is set the lookup no longer returns this voice, so a later SetGain cannot
    // lift the target and undo the fade.
    if (Voice* v = FindLocked(id)) {
        v->releasing = true;
        v->target = 0;
    }
}

void Mixer::SetGain(VoiceId id, float gain) {
    std::lock_guard lock(mutex_);
    if (Voice* v = FindLocked(id)) v->target = SafeGain(gain);
}

void Mixer::SetLoop(VoiceId id, bool loop) {
    std::lock_guard lock(mutex_);
    if (Voice* v = FindLocked(id)) v->loop = loop;
}

Mixer::State Mixer::Query(VoiceId id) const {
    std::lock_guard lock(mutex_);
    const Voice* v = FindLocked(id);
    if (!v) return {};
    // Phase counts clip frames times rate_, so dividing by both rates gives seconds of the clip.
    const double perSecond = static_cast<double>(rate_) * v->clip->frequency();
    return {true, static_cast<double>(v->phase) / perSecond, v->gain};
}

size_t Mixer::ActiveVoices() const {
    std::lock_guard lock(mutex_);
    return voices_.size();
}

void Mixer::Render(float* out, int frames) {
    if (frames <= 0) return;
    std::fill(out, out + 2 * static_cast<size_t>(frames), 0.f);
    std::lock_guard lock(mutex_);
    MixVoices(voices_, out, frames, rate_);
    // Clips that end free their voice here, on whichever thread renders.
    voices_.erase(std::remove_if(voices_.begin(), voices_.end(), [](const Voice& v) { return v.done; }), voices_.end());
    // Clipping comes after all voices are summed, and the peak is taken from the clipped samples,
    // so it never exceeds 1.
    float peak = 0;
    for (size_t i = 0; i < 2 * static_cast<size_t>(frames); ++i) {
        out[i] = std::clamp(out[i], -1.f, 1.f);
        peak = std::max(peak, std::fabs(out[i]));
    }
    lastPeak_ = peak;
}

float Mixer::LastPeak() const {
    std::lock_guard lock(mutex_);
    return lastPeak_;
}

// A voice that has ended, or been stopped, is no longer the game's.
const Voice* Mixer::FindLocked(VoiceId id) const {
    if (id == kNoVoice) return nullptr;
    for (auto& v : voices_)
        if (v.id == id) return v.done || v.releasing ? nullptr : &v;
    return nullptr;
}

Voice* Mixer::FindLocked(VoiceId id) {
    // The cast to const selects the other overload; without it this would call itself.
    return const_cast<Voice*>(static_cast<const Mixer*>(this)->FindLocked(id));
}

}  // namespace rl
