/*
 * Ties a component to at most one current voice in the sound server, known here only by its id.
 * Volume and loop are kept in the source as well, so they can be set before anything plays and
 * carry over to the next Play.
 */
#include "platform/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/Audio.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"

namespace rl {

void AudioSource::SetClip(AudioClipPtr clip) {
    if (clip == clip_) return;
    Stop();
    clip_ = std::move(clip);
}

void AudioSource::SetVolume(float volume) {
    volume_ = std::isfinite(volume) ? std::clamp(volume, 0.f, 1.f) : 0.f;
    if (voice_ != kNoVoice) Audio::SetGain(voice_, volume_);
}

void AudioSource::SetLoop(bool loop) {
    loop_ = loop;
    if (voice_ != kNoVoice) Audio::SetLoop(voice_, loop_);
}

// Stops the old voice before the checks, so a refused Play also silences the source. On success
// the old voice fades out while the new one is already sounding.
void AudioSource::Play() {
    Stop();
    if (!clip_) {
        Log::Warning("AudioSource on '{}': Play without a clip", gameObject().name());
        return;
    }
    if (!isActiveAndEnabled()) {
        Log::Warning("AudioSource on '{}': cannot play while disabled or inactive", gameObject().name());
        return;
    }
    voice_ = Audio::Start(clip_, volume_, loop_);
}

void AudioSource::Stop() {
    if (voice_ == kNoVoice) return;
    Audio::Stop(voice_);
    voice_ = kNoVoice;
}

// A clip that ends by itself leaves its id in voice_; the query then finds no such voice and
// reports not playing.
bool AudioSource::isPlaying() const { return voice_ != kNoVoice && Audio::Query(voice_).playing; }

float AudioSource::time() const {
    return voice_ != kNoVoice ? static_cast<float>(Audio::Query(voice_).seconds) : 0.f;
}

float AudioSource::effectiveGain() const { return voice_ != kNoVoice ? Audio::Query(voice_).gain : 0.f; }

void AudioSource::OnEnable() {
    if (playOnAwake && clip_) Play();
}

void AudioSource::OnDisable() { Stop(); }
void AudioSource::OnDestroy() { Stop(); }

}  // namespace rl
