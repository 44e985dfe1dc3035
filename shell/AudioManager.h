#pragma once
// AudioManager: plays every sound of the game from its own scene object.
//
// - Music: one track at a time on a looping source. Changing the track fades
//   the old one out over fadeTimeInSeconds_ (always from volume 1 to 0) and
//   then starts the next at once, without a fade-in.
// - Effects: each PlaySound / PlayLoopingSound gets a new source in the pool;
//   every frame the pool drops sources that finished or that their owner
//   destroyed, so no source outlives its sound.
// - Manual sources: created by PlayManualSound and reused by their callers,
//   who delete them; never cleaned up here.
// - The sound switch: stored under the game manager's sound key (1 on, 0 off)
//   and flushed at each change. While it is off every source it gives a
//   volume to gets 0, so an effect started silent stays silent until the
//   switch changes.
//
// Registration: the first instance registers; later ones stay unregistered
// and idle.
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/Component.h"
#include "platform/engine/Object.h"

namespace rl {

class AudioManager : public Component {
public:
    static Ref<AudioManager> Instance;

    // ---- fields ----
    float fadeTimeInSeconds_ = 0.3f;

    // ---- effects ----
    AudioSource* PlaySound(const AudioClipPtr& clip, float playVolume);
    AudioSource* PlayLoopingSound(const AudioClipPtr& clip, float playVolume);
    // True when the source is in the pool; it is stopped and leaves the pool
    // at the next clean-up.
    bool StopSound(AudioSource* source);

    // ---- caller-managed sources ----
    // With a source: plays on it if this manager made it, else none. Without
    // one: makes a new manual source.
    AudioSource* PlayManualSound(const AudioClipPtr& clip, AudioSource* source, float playVolume);
    bool IsManualSoundPlaying(AudioSource* source) const;
    bool DeleteManualAudioSource(AudioSource* source);

    // ---- music ----
    void PlayMusic(const AudioClipPtr& clip, float playVolume);
    void StopMusic(bool withFade);

    // ---- the sound switch ----
    void ToggleVolume();
    bool GetVolume() const { return volume_; }
    void SetVolume(bool opt);

    // ---- read-outs (tests, dumps) ----
    const std::vector<Ref<AudioSource>>& fxSources() const { return fxSources_; }
    const std::vector<Ref<AudioSource>>& fxSourcesManual() const { return fxSourcesManual_; }
    AudioSource* musicSource() const { return musicSource_.Get(); }
    const AudioClipPtr& nextMusicClip() const { return nextMusicClip_; }
    bool changingMusic() const { return changingMusic_; }
    float currentMusicVolume() const { return currentMusicVolume_; }

    // The stored-settings key of the sound switch: the game manager's, or
    // "PP_SOUND" while there is none.
    static std::string SoundKey();

    void Awake() override;
    AudioManager() { UseUpdate(); }
    void Update() override;
    void OnDestroy() override;

private:
    bool IsMusicPlaying() const;
    AudioSource* NewSource();
    AudioSource* StartEffect(const AudioClipPtr& clip, float playVolume, bool loop);
    float Audible(float playVolume) const { return volume_ ? playVolume : 0.f; }
    void CleanPool();
    void StepMusicFade();
    void StoreSwitch();

    std::vector<Ref<AudioSource>> fxSources_;
    std::vector<Ref<AudioSource>> fxSourcesManual_;
    Ref<AudioSource> musicSource_;
    AudioClipPtr nextMusicClip_;
    bool changingMusic_ = false;
    float startTime_ = 0;
    bool volume_ = true;
    float currentMusicVolume_ = 1;
    float nextMusicVolume_ = 1;
    bool registered_ = false;
};

}  // namespace rl
