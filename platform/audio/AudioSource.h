#pragma once
// A sound player on a scene object: a clip, a volume from 0 to 1, looping.
//
// Playing hands the clip to the sound server as a voice; the source asks the
// server whether it is still playing and where. A source stops when it is
// disabled, when its object is deactivated and when it is destroyed. Volume
// and loop changes reach a playing voice at once; the volume ramps there.
#include "platform/audio/AudioClip.h"
#include "platform/audio/Mixer.h"
#include "platform/engine/Component.h"

namespace rl {

class AudioSource : public Component {
public:
    // Starts the clip when the source is enabled (editor flag).
    bool playOnAwake = false;

    const AudioClipPtr& clip() const { return clip_; }
    // A different clip stops what is playing.
    void SetClip(AudioClipPtr clip);
    float volume() const { return volume_; }
    void SetVolume(float volume);  // clamped to 0..1
    bool loop() const { return loop_; }
    void SetLoop(bool loop);

    // Plays the clip from its start (again, if it was playing).
    void Play();
    void Stop();
    bool isPlaying() const;
    // Seconds into the clip; 0 when not playing.
    float time() const;
    // The gain the mixer applies now: the volume, or a value on its way there.
    float effectiveGain() const;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    AudioClipPtr clip_;
    float volume_ = 1;
    bool loop_ = false;
    VoiceId voice_ = kNoVoice;
};

}  // namespace rl
