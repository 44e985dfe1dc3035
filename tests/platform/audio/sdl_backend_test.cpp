// The windowed back end on SDL's dummy driver: a real audio thread pulls from
// the mixer while the game drives sources. Under TSan this is the test of the
// line between the two threads.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/audio/Audio.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"

using namespace rl;

namespace {

// Sets SDL_AUDIODRIVER for one scope and puts the earlier state back. Each test declares it before
// its Engine, so it is destroyed after the engine and the variable holds its value for as long as
// audio can still be opening.
class DriverEnv {
public:
    explicit DriverEnv(const char* driver) {
        // Copied into a string because the setenv below may invalidate the pointer getenv
        // returned; had_ keeps "unset" apart from "set to an empty text".
        if (const char* old = std::getenv("SDL_AUDIODRIVER")) old_ = old, had_ = true;
        setenv("SDL_AUDIODRIVER", driver, 1);
    }
    ~DriverEnv() {
        if (had_) setenv("SDL_AUDIODRIVER", old_.c_str(), 1);
        else unsetenv("SDL_AUDIODRIVER");
    }

private:
    std::string old_;
    bool had_ = false;
};

AudioClipPtr Tone(float seconds) {
    return AudioClip::FromSamples("tone", std::vector<float>(static_cast<size_t>(seconds * 48000), 0.3f), 48000);
}

// Polls in real time. The condition is tested before the deadline, so it gets at least one chance
// however short the limit is.
template <class F>
bool WaitFor(F&& condition, double seconds) {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// Steps the engine (the frames see the device's answer) until `condition`.
template <class F>
bool StepUntil(Engine& engine, F&& condition, double seconds) {
    return WaitFor([&] {
        engine.Step(0.001f);
        return condition();
    }, seconds);
}

TEST(SdlBackEnd, TheDeviceOpensOnAWorkerAndSoundsStartedMeanwhilePlayInRealTime) {
    DriverEnv env("dummy");
    LogCapture log;
    Engine engine;
    Audio::Install(engine, false);
    EXPECT_FALSE(Audio::Silent());
    EXPECT_EQ(Audio::SampleRate(), 48000) << "the mixer takes sounds at the device's fixed rate from the start";

    // Started at once, very likely before the device has answered.
    auto* g = GameObject::Create("speaker");
    auto* once = g->AddComponent<AudioSource>();
    auto* looped = g->AddComponent<AudioSource>();
    once->SetClip(Tone(0.15f));
    looped->SetClip(Tone(0.05f));
    looped->SetLoop(true);
    once->Play();
    looped->Play();
    // Either answer ends the wait: the log line when the device opened, Silent() when it did not.
    ASSERT_TRUE(StepUntil(engine, [&] { return Audio::Silent() || log.Contains(LogLevel::Info, "sound device open"); }, 5))
        << "the device never answered";
    if (Audio::Silent()) GTEST_SKIP() << "SDL has no dummy audio driver here";

    // WaitFor, not StepUntil: no frame runs here, so time() can only move if the audio thread
    // pulls samples.
    EXPECT_TRUE(WaitFor([&] { return once->time() > 0; }, 5)) << "the audio thread never pulled samples";
    for (int i = 0; i < 20; ++i) {
        // Changes the gain from the game thread while the other thread may be mixing the same
        // voice.
        looped->SetVolume(i % 2 ? 1.f : 0.2f);
        engine.Step(1 / 60.f);
    }
    EXPECT_TRUE(WaitFor([&] { return !once->isPlaying(); }, 5)) << "a 0.15 s sound never finished";
    EXPECT_TRUE(looped->isPlaying());
    Destroy(*g);
    // The step carries out the deferred destruction; the voices then have to drain on the audio
    // thread, hence the wait below.
    engine.Step(1 / 60.f);
    EXPECT_TRUE(WaitFor([] { return Audio::ActiveVoices() == 0; }, 5));
    Audio::Shutdown();
    EXPECT_FALSE(Audio::Installed());
    EXPECT_FALSE(log.Contains(LogLevel::Warning, "no sound device"));
}

TEST(SdlBackEnd, WithoutADeviceFallsBackToSilentWithOneWarning) {
    DriverEnv env("no-such-driver");
    LogCapture log;
    Engine engine;
    Audio::Install(engine, false);
    auto* src = GameObject::Create("speaker")->AddComponent<AudioSource>();
    src->SetClip(Tone(0.2f));
    src->Play();
    src->Play();
    EXPECT_TRUE(src->isPlaying());
    ASSERT_TRUE(WaitFor([&] {
        // A step of zero seconds lets the engine take the device's answer without using up any of
        // the 0.2 s clip.
        engine.Step(0.f);
        return Audio::Silent();
    }, 5)) << "the failed device never came back as silent";
    EXPECT_EQ(log.Count("no sound device"), 1);
    EXPECT_TRUE(src->isPlaying()) << "the sound waited for the answer";
    // Two frames of 0.1 s make up exactly the clip's 0.2 s.
    engine.RunFrames(2, 0.1f);
    EXPECT_FALSE(src->isPlaying()) << "the fallback keeps game-time playback";
    engine.RunFrames(2, 0.1f);
    EXPECT_EQ(log.Count("no sound device"), 1);
}

// The engine goes while the device is still being opened: the opening is
// waited for, nothing is left running.
TEST(SdlBackEnd, ShuttingDownWhileTheDeviceOpensWaitsForIt) {
    DriverEnv env("dummy");
    for (int round = 0; round < 5; ++round) {
        Engine engine;
        Audio::Install(engine, false);
        // Rounds 1 and 3 shut down explicitly; rounds 0, 2 and 4 leave it to the engine's
        // destructor.
        if (round % 2) Audio::Shutdown();
    }
    EXPECT_FALSE(Audio::Installed());
}

}  // namespace
