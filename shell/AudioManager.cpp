/*
 * Plays music and effects through audio sources added to the manager's own object, with volume_
 * deciding whether they are heard. The play calls start sources directly, while Update does the
 * deferred work: it empties the effect pool of finished sources and advances a pending music
 * change. PlayMusic and StopMusic only record such a change in nextMusicClip_, changingMusic_ and
 * startTime_, and StepMusicFade carries it out over later frames.
 */
#include "shell/AudioManager.h"

#include <algorithm>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Settings.h"
#include "platform/engine/SingleInstance.h"
#include "platform/engine/Time.h"
#include "shell/GameManager.h"

namespace rl {

Ref<AudioManager> AudioManager::Instance;

std::string AudioManager::SoundKey() {
    if (GameManager* gm = GameManager::Instance.Get()) return gm->PP_Sound;
    return GameManager::kDefaultSoundKey;
}

// ---- lifecycle ----

void AudioManager::Awake() {
    // A later manager stays as it is, unregistered; it has no music source
    // and its operations only touch sources it made itself.
    if (!RegisterInstance(Instance, this, Duplicates::KeepFirst)) return;
    registered_ = true;
    AudioSource* music = gameObject().AddComponent<AudioSource>();
    music->SetLoop(true);
    musicSource_ = music;
    // Without a game manager the stored switch cannot be found: sound on.
    if (GameManager::Instance) volume_ = Settings::GetInt(SoundKey(), 1) == 1;
}

void AudioManager::Update() {
    if (!registered_) return;
    CleanPool();
    if (changingMusic_) StepMusicFade();
}

void AudioManager::OnDestroy() { UnregisterInstance(Instance, this); }

// ---- effects ----

AudioSource* AudioManager::NewSource() { return gameObject().AddComponent<AudioSource>(); }

AudioSource* AudioManager::StartEffect(const AudioClipPtr& clip, float playVolume, bool loop) {
    if (!clip) {
        Log::Warning("AudioManager: {} without a clip; nothing played", loop ? "PlayLoopingSound" : "PlaySound");
        return nullptr;
    }
    AudioSource* source = NewSource();
    source->SetClip(clip);
    source->SetVolume(Audible(playVolume));
    source->Play();
    if (loop) source->SetLoop(true);
    // The pool keeps a Ref, so CleanPool can tell when the source has been destroyed elsewhere.
    fxSources_.emplace_back(source);
    return source;
}

AudioSource* AudioManager::PlaySound(const AudioClipPtr& clip, float playVolume) {
    return StartEffect(clip, playVolume, false);
}

AudioSource* AudioManager::PlayLoopingSound(const AudioClipPtr& clip, float playVolume) {
    return StartEffect(clip, playVolume, true);
}

bool AudioManager::StopSound(AudioSource* source) {
    if (!source) return false;
    for (auto& s : fxSources_) {
        if (s == source) {
            source->Stop();
            return true;
        }
    }
    return false;
}

// Keeps a source only while it exists, is not being destroyed and is playing. The loop tests the
// index before lowering it, so an empty pool is never entered and three sources are visited as 2,
// 1, 0. Erasing position 1 moves only the one from position 2, which was already checked.
void AudioManager::CleanPool() {
    // Backwards, so erasing keeps the positions still to visit.
    for (size_t i = fxSources_.size(); i-- > 0;) {
        AudioSource* s = fxSources_[i].Get();
        if (s && !s->IsDestroying() && s->isPlaying()) continue;
        if (s) Destroy(s);
        fxSources_.erase(fxSources_.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

// ---- caller-managed sources ----

AudioSource* AudioManager::PlayManualSound(const AudioClipPtr& clip, AudioSource* source, float playVolume) {
    if (source) {
        // A source passed in must be in the manual list; pool effects and the music source are
        // refused with null.
        auto it = std::find(fxSourcesManual_.begin(), fxSourcesManual_.end(), source);
        if (it == fxSourcesManual_.end() || !*it) return nullptr;
    } else {
        source = NewSource();
        fxSourcesManual_.emplace_back(source);
    }
    source->SetClip(clip);
    source->SetVolume(Audible(playVolume));
    source->Play();
    return source;
}

bool AudioManager::IsManualSoundPlaying(AudioSource* source) const {
    if (!source) return false;
    // The list is searched before the source is used, so a pointer that is not in it gives false
    // without being dereferenced.
    auto it = std::find(fxSourcesManual_.begin(), fxSourcesManual_.end(), source);
    return it != fxSourcesManual_.end() && source->isPlaying();
}

bool AudioManager::DeleteManualAudioSource(AudioSource* source) {
    if (!source) return false;
    auto it = std::find(fxSourcesManual_.begin(), fxSourcesManual_.end(), source);
    if (it == fxSourcesManual_.end()) return false;
    Destroy(source);
    fxSourcesManual_.erase(it);
    return true;
}

// ---- music ----

bool AudioManager::IsMusicPlaying() const { return musicSource_ && musicSource_->isPlaying(); }

// Starts the clip at once when the music is idle; otherwise it queues the clip behind a fade-out.
// Asking for the clip already on the source changes nothing.
void AudioManager::PlayMusic(const AudioClipPtr& clip, float playVolume) {
    AudioSource* music = musicSource_.Get();
    if (!music) return;
    if (!IsMusicPlaying()) {
        if (volume_) {
            currentMusicVolume_ = playVolume;
            music->SetVolume(playVolume);
        } else {
            music->SetVolume(0);
        }
        music->SetClip(clip);
        music->Play();
        return;
    }
    if (clip == music->clip()) return;
    // Another call during a fade replaces the queued clip and restarts the fade's clock.
    nextMusicClip_ = clip;
    changingMusic_ = true;
    nextMusicVolume_ = playVolume;
    startTime_ = Time::time();
}

void AudioManager::StopMusic(bool withFade) {
    AudioSource* music = musicSource_.Get();
    if (!music) return;
    if (!withFade) {
        music->Stop();
        return;
    }
    // An empty next clip makes this a fade to silence: StepMusicFade stops the source and starts
    // nothing after it.
    nextMusicClip_.reset();
    changingMusic_ = true;
    startTime_ = Time::time();
}

void AudioManager::StepMusicFade() {
    AudioSource* music = musicSource_.Get();
    if (!music) {
        changingMusic_ = false;
        return;
    }
    // With a fade of 0.3 s begun at 10.0, time 10.15 gives t = 0.5 and volume 0.5, and by 10.4 t
    // has passed 1 and the volume is clamped to 0. A fade time of zero or less skips the division
    // and finishes in this step.
    const float t = fadeTimeInSeconds_ > 0 ? (Time::time() - startTime_) / fadeTimeInSeconds_ : 1.f;
    // With the switch off the volume is left alone, as the falling curve would make muted music
    // audible.
    if (volume_) music->SetVolume(std::clamp(1.f - t, 0.f, 1.f));
    if (t < 1) return;
    music->Stop();
    if (nextMusicClip_) {
        currentMusicVolume_ = nextMusicVolume_;
        // The switch may have changed during the fade, so it is consulted again for the new track.
        music->SetVolume(Audible(currentMusicVolume_));
        music->SetClip(nextMusicClip_);
        music->Play();
    }
    changingMusic_ = false;
}

// ---- the sound switch ----

void AudioManager::ToggleVolume() {
    volume_ = !volume_;
    const float v = volume_ ? 1.f : 0.f;
    for (auto& s : fxSources_)
        if (s) s->SetVolume(v);
    if (musicSource_) musicSource_->SetVolume(v);
    StoreSwitch();
}

// Covers pool and manual sources alike. Effects go to full volume 1, while music returns to its
// own level: a track started at 0.6 comes back at 0.6.
void AudioManager::SetVolume(bool opt) {
    volume_ = opt;
    const float v = volume_ ? 1.f : 0.f;
    for (auto* list : {&fxSources_, &fxSourcesManual_})
        for (auto& s : *list)
            if (s) s->SetVolume(v);
    if (musicSource_) musicSource_->SetVolume(volume_ ? currentMusicVolume_ : 0.f);
    StoreSwitch();
}

// Writes the same key and the same 1 or 0 that Awake reads, so the choice holds for the next run.
void AudioManager::StoreSwitch() {
    Settings::SetInt(SoundKey(), volume_ ? 1 : 0);
    Settings::Save();
}

}  // namespace rl
