// AudioSource on the silent back end: playback follows game time exactly.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/audio/Audio.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"

using namespace rl;

namespace {

// A 440 Hz sine. The sample count is rounded, not truncated, so a product that lands just below a
// whole number does not lose a sample.
AudioClipPtr Tone(float seconds, int rate, float amplitude = 0.8f) {
    std::vector<float> s(static_cast<size_t>(std::lround(seconds * rate)));
    for (size_t i = 0; i < s.size(); ++i) s[i] = amplitude * std::sin(2 * 3.14159265f * 440.f * i / rate);
    return AudioClip::FromSamples("tone", std::move(s), rate);
}

// A constant level makes the mixer's peak predictable: it is the value times the gain, with no
// dependence on where in a wave a frame happens to end.
AudioClipPtr Constant(float seconds, int rate, float value) {
    return AudioClip::FromSamples("dc", std::vector<float>(static_cast<size_t>(std::lround(seconds * rate)), value), rate);
}

// Sets up a source without starting it. The tests build their Engine before calling this, and call
// Play themselves once the clip, volume and loop flag are in place.
AudioSource* MakeSource(const AudioClipPtr& clip, float volume = 1, bool loop = false) {
    auto* src = GameObject::Create("speaker")->AddComponent<AudioSource>();
    src->SetClip(clip);
    src->SetVolume(volume);
    src->SetLoop(loop);
    return src;
}

struct TimingCase {
    float seconds;
    int clipRate;
    float dt;
};

class OneShotTiming : public ::testing::TestWithParam<TimingCase> {};

TEST_P(OneShotTiming, FinishesAfterItsLengthAndALoopDoesNot) {
    const auto c = GetParam();
    Engine engine;
    Audio::Install(engine, true);
    auto clip = Tone(c.seconds, c.clipRate);
    AudioSource* once = MakeSource(clip);
    AudioSource* looped = MakeSource(clip, 1, true);
    once->Play();
    looped->Play();

    // Whole frames in the clip: 0.5 s at 1/60 s gives 30, 0.3 s at 0.1 s gives 3. Each case is
    // chosen so that the length divides evenly.
    const int steps = static_cast<int>(std::lround(clip->length() / c.dt));
    // Stops one step short of the end, so the source must still be playing after each of these
    // steps; the single step after the loop is the one that has to finish it.
    for (int i = 1; i < steps; ++i) {
        engine.Step(c.dt);
        ASSERT_TRUE(once->isPlaying()) << "stopped early after step " << i << " of " << steps;
        EXPECT_NEAR(once->time(), i * c.dt, 1e-3);
    }
    engine.Step(c.dt);
    EXPECT_FALSE(once->isPlaying()) << "still playing after its " << clip->length() << " s";
    // A finished source reports position zero, not the clip's length.
    EXPECT_EQ(once->time(), 0.f);

    // The looped source has now run 3 * steps + 1 frames in all. For the 1 s clip that is 31
    // frames or 3.1 s, so it should stand at 0.1 s. The extra frame keeps the expected position
    // away from the wrap point, where rounding could give either end of the clip.
    engine.RunFrames(2 * steps + 1, c.dt);
    EXPECT_TRUE(looped->isPlaying());
    EXPECT_LT(looped->time(), clip->length() + 1e-4f);
    EXPECT_NEAR(std::fmod((3 * steps + 1) * c.dt, clip->length()), looped->time(), 2e-3);
}

INSTANTIATE_TEST_SUITE_P(Audio, OneShotTiming,
                         ::testing::Values(TimingCase{1.0f, 48000, 0.1f}, TimingCase{0.5f, 44100, 1 / 60.f},
                                           TimingCase{0.3f, 22050, 0.1f}, TimingCase{0.25f, 8000, 0.05f},
                                           TimingCase{2.0f, 96000, 1 / 30.f}));

TEST(AudioSource, VolumeZeroStaysSilentAndVolumeOneIsHeard) {
    Engine engine;
    Audio::Install(engine, true);
    AudioSource* muted = MakeSource(Constant(1, 48000, 0.9f), 0, true);
    muted->Play();
    float loudest = 0;
    for (int i = 0; i < 30; ++i) {
        engine.Step(1 / 60.f);
        // Keeps the highest peak of all 30 frames, so a click in a single one would show.
        loudest = std::max(loudest, Audio::LastPeak());
        EXPECT_EQ(muted->effectiveGain(), 0.f);
    }
    EXPECT_TRUE(muted->isPlaying());
    EXPECT_EQ(loudest, 0.f);

    muted->SetVolume(1);
    engine.Step(1 / 60.f);  // one frame is longer than the ramp
    EXPECT_FLOAT_EQ(muted->effectiveGain(), 1.f);
    EXPECT_NEAR(Audio::LastPeak(), 0.9f, 1e-3);

    muted->SetVolume(0);
    engine.Step(1 / 60.f);
    // The first frame still contains the ramp down from full volume and may have a peak; the
    // second starts after the ramp and must be wholly silent.
    engine.Step(1 / 60.f);
    EXPECT_EQ(Audio::LastPeak(), 0.f);
}

TEST(AudioSource, VolumeIsClampedAndNanIsSilence) {
    Engine engine;
    Audio::Install(engine, true);
    AudioSource* src = MakeSource(Constant(1, 48000, 0.5f));
    // NaN has its own case because comparisons with it are false, so a plain min/max clamp can let
    // it through.
    for (auto [given, kept] : {std::pair{2.f, 1.f}, {-1.f, 0.f}, {NAN, 0.f}, {0.25f, 0.25f}}) {
        src->SetVolume(given);
        EXPECT_EQ(src->volume(), kept) << given;
    }
}

TEST(AudioSource, StopDestroyAndDeactivationEndPlayback) {
    Engine engine;
    Audio::Install(engine, true);
    auto clip = Tone(5, 48000);
    AudioSource* stopped = MakeSource(clip, 1, true);
    AudioSource* destroyed = MakeSource(clip, 1, true);
    AudioSource* hidden = MakeSource(clip, 1, true);
    for (auto* s : {stopped, destroyed, hidden}) s->Play();
    engine.Step(0.1f);
    EXPECT_EQ(Audio::ActiveVoices(), 3u);

    stopped->Stop();
    EXPECT_FALSE(stopped->isPlaying());
    // Stop and SetActive(false) show in isPlaying at once, whereas Destroy waits for the end of
    // the frame. After that step nothing here reads the destroyed pointer again.
    Destroy(destroyed->gameObject());
    hidden->gameObject().SetActive(false);
    EXPECT_FALSE(hidden->isPlaying());
    engine.Step(0.1f);  // destruction at the frame's end
    engine.Step(0.1f);  // the fades finish inside the mixer
    EXPECT_EQ(Audio::ActiveVoices(), 0u);

    hidden->gameObject().SetActive(true);
    EXPECT_FALSE(hidden->isPlaying()) << "reactivation does not resume without playOnAwake";
}

TEST(AudioSource, PlayRestartsAndChangingTheClipStops) {
    Engine engine;
    Audio::Install(engine, true);
    AudioSource* src = MakeSource(Tone(1, 48000));
    src->Play();
    engine.RunFrames(5, 0.1f);
    EXPECT_NEAR(src->time(), 0.5f, 1e-3);
    // Play on a playing source starts over with a second voice. No frame runs before the checks,
    // so the old voice has had no time to fade and both are counted.
    src->Play();
    EXPECT_EQ(src->time(), 0.f);
    EXPECT_EQ(Audio::ActiveVoices(), 2u) << "the old voice fades out beside the new one";
    // The new clip has the same content but is another object, and setting it ends playback
    // without starting the new one.
    src->SetClip(Tone(1, 48000));
    EXPECT_FALSE(src->isPlaying());
}

TEST(AudioSource, LoopSwitchedOffMidwayEndsAtTheClipEnd) {
    Engine engine;
    Audio::Install(engine, true);
    AudioSource* src = MakeSource(Tone(0.5f, 48000), 1, true);
    src->Play();
    // 0.7 s played of a 0.5 s clip leaves 0.3 s of the current pass. Two more frames leave 0.1 s,
    // and the third reaches the end, now without wrapping.
    engine.RunFrames(7, 0.1f);  // 0.2 s into the second pass
    src->SetLoop(false);
    engine.RunFrames(2, 0.1f);
    EXPECT_TRUE(src->isPlaying());
    engine.Step(0.1f);
    EXPECT_FALSE(src->isPlaying());
}

TEST(AudioSource, RefusesToPlayWithoutClipOrWhileDisabled) {
    LogCapture log;
    Engine engine;
    Audio::Install(engine, true);
    AudioSource* none = MakeSource(nullptr);
    none->Play();
    EXPECT_FALSE(none->isPlaying());
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Play without a clip"));

    AudioSource* off = MakeSource(Tone(1, 48000));
    // This source has a valid clip, so only its disabled state can be the reason for the refusal.
    off->SetEnabled(false);
    off->Play();
    EXPECT_FALSE(off->isPlaying());
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "disabled or inactive"));
}

TEST(AudioSource, PlayOnAwakeStartsWhenEnabled) {
    Engine engine;
    Audio::Install(engine, true);
    auto* g = GameObject::Create("music");
    AudioSource* src;
    {
        // The flag and the clip are set after AddComponent, so waking has to wait for the end of
        // this scope. The check after it follows without a frame step.
        BuildBatch batch;
        src = g->AddComponent<AudioSource>();
        src->playOnAwake = true;
        src->SetClip(Tone(1, 48000));
    }
    EXPECT_TRUE(src->isPlaying());
}

TEST(AudioServer, WithoutInstallSourcesUseTheSilentBackEndAndItEndsWithTheEngine) {
    LogCapture log;
    {
        Engine engine;
        ASSERT_FALSE(Audio::Installed());
        AudioSource* src = MakeSource(Tone(0.2f, 48000));
        src->Play();
        EXPECT_TRUE(Audio::Installed());
        EXPECT_TRUE(Audio::Silent());
        engine.RunFrames(2, 0.1f);
        EXPECT_FALSE(src->isPlaying());
    }
    EXPECT_FALSE(Audio::Installed()) << "the server leaves with its engine";
    // Zero is accepted too; the check only rules out a repeated message.
    EXPECT_LE(log.Count("no back end was installed"), 1);
}

TEST(AudioServer, ShutdownLeavesSourcesHarmless) {
    Engine engine;
    Audio::Install(engine, true);
    AudioSource* src = MakeSource(Tone(1, 48000), 1, true);
    src->Play();
    Audio::Shutdown();
    EXPECT_FALSE(src->isPlaying());
    // No server is installed at this point: changing the volume and stepping the engine must both
    // work without one.
    src->SetVolume(0.5f);
    engine.Step(0.1f);
    Audio::Install(engine, true);  // a new server: the old voice id means nothing there
    AudioSource* other = MakeSource(Tone(1, 48000));
    other->Play();
    // Each source was the first to play on its own server, so their voice ids could coincide.
    // Stopping the old source must still leave the new one's voice alone.
    src->Stop();
    EXPECT_TRUE(other->isPlaying());
}

}  // namespace
