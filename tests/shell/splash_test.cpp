// The logo splash: Splash_Lumaro switches once its sound has had its length
// and the background load is ready, never in the frame the load started;
// SplashManagerLumaro plays through the audio manager and switches on
// request; bad data (no sound, no such scene) is logged and the game still
// reaches its menu. Then the game's own "Logo" scene on its way to "MainMenu".
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>

#include "game/scenes/LogoScene.h"
#include "game/scenes/MainMenuScene.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/device/Device.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Settings.h"
#include "platform/engine/Time.h"
#include "platform/ui/EventSystem.h"
#include "shell/AudioManager.h"
#include "shell/GameManager.h"
#include "shell/SoundSynth.h"
#include "shell/SplashManagerLumaro.h"
#include "shell/Splash_Lumaro.h"
#include "tests/shell/ShellFixture.h"

using namespace rl;
using rl::testing::ShellWorld;
using rl::testing::Tone;

namespace {

constexpr double kSlack = 1e-4;

// Holds a scene's background preparation until the test opens it, so a load
// slower than the logo's sound needs no clock: the load simply is not ready
// until the test says so.
struct Gate {
    std::promise<void> open;
    std::shared_future<void> opened = open.get_future().share();
    std::promise<void> finished;
    std::future<void> done = finished.get_future();
    bool isOpen = false;

    void Open() {
        if (isOpen) return;
        isOpen = true;
        open.set_value();
    }
    // Blocks until the preparation has run to its end.
    void WaitDone() { done.wait(); }
};

// Two scenes: "Start", whose builder the test sets (the logo), and "Next",
// which counts its builds and notes the frame and game time of the switch.
struct SplashWorld : ShellWorld {
    std::function<void()> buildStart;
    std::shared_ptr<Gate> gate;  // set: "Next" prepares behind it
    int nextBuilds = 0;
    uint64_t nextFrame = 0;
    double nextTime = -1;
    LogCapture log;

    explicit SplashWorld(bool gated = false) {
        if (gated) gate = std::make_shared<Gate>();
        SceneManager::Register("Start", [this](Scene&) {
            if (buildStart) buildStart();
        });
        SceneRecipe next;
        next.build = [this](Scene&) {
            ++nextBuilds;
            nextFrame = Time::frameCount();
            nextTime = engine.time();
            GameObject::Create("NextMarker");
        };
        if (gate)
            next.prepare = [g = gate] {
                g->opened.wait();
                g->finished.set_value();
            };
        SceneManager::Register("Next", std::move(next));
    }
    ~SplashWorld() {
        // A preparation still waiting would keep the engine from closing.
        if (gate) gate->Open();
    }

    // Registers a stand-in for the game's menu, the place a logo falls back to.
    void AddMenu() { SceneManager::Register("MainMenu", [](Scene&) { GameObject::Create("MenuMarker"); }); }

    void Load(std::function<void()> build) {
        buildStart = std::move(build);
        SceneManager::LoadScene("Start");
    }
    std::string Active() const {
        Scene* s = SceneManager::ActiveScene();
        return s ? s->name() : std::string();
    }
    // Steps until the active scene is no longer "Start"; at most `frames`.
    // Each frame leaves the worker that prepares a load room to finish.
    bool StepUntilSwitched(int frames) {
        for (int i = 0; i < frames && Active() == "Start"; ++i) {
            engine.Step(kDt);
            std::this_thread::yield();
        }
        return Active() != "Start";
    }
};

// A logo as a scene builder would make it: the sound on its own source.
Splash_Lumaro* AddLogo(const std::string& sceneToGo, AudioClipPtr clip, bool withSource = true) {
    auto* object = GameObject::Create("Logo");
    AudioSource* source = nullptr;
    if (withSource) {
        source = object->AddComponent<AudioSource>();
        source->SetClip(std::move(clip));
    }
    auto* splash = object->AddComponent<Splash_Lumaro>();
    splash->sceneToGo = sceneToGo;
    splash->audioSource = source;
    return splash;
}

// ---------------------------------------------------------------- Splash_Lumaro

struct SoundCase {
    const char* name;
    float seconds;  // length of the logo's sound; 0: no clip
    bool source;    // the logo has an audio source at all
};

// The switch waits for the sound's length from the logo's first run, and
// comes within a frame of it when the load is ready by then; without a sound
// it comes as soon as the load is ready, but never in the frame it started.
TEST(SplashLumaro, SwitchesOnceTheSoundHasHadItsLengthNeverInTheFrameTheLoadStarted) {
    const SoundCase cases[] = {
        {"a 2.5 s sound", 2.5f, true},
        {"a short sound", 0.2f, true},
        {"a source without a clip", 0, true},
        {"no source", 0, false},
    };
    for (const SoundCase& c : cases) {
        SCOPED_TRACE(c.name);
        SplashWorld w;
        Splash_Lumaro* splash = nullptr;
        w.Load([&] { splash = AddLogo("Next", c.seconds > 0 ? Tone("logo", c.seconds) : nullptr, c.source); });
        ASSERT_NE(splash, nullptr);
        EXPECT_FALSE(splash->switching()) << "the load starts when the logo first runs";
        Ref<Splash_Lumaro> handle(splash);
        w.engine.Step(ShellWorld::kDt);
        ASSERT_TRUE(handle && handle->switching()) << "still on the logo after the frame the load started";
        const uint64_t loadFrame = Time::frameCount();
        const double started = w.engine.time();

        ASSERT_TRUE(w.StepUntilSwitched(600));
        EXPECT_EQ(w.nextBuilds, 1);
        EXPECT_GT(w.nextFrame, loadFrame) << "never in the frame the load started";
        EXPECT_GE(w.nextTime - started, c.seconds - kSlack);
        EXPECT_LE(w.nextTime - started, c.seconds + 3 * ShellWorld::kDt) << "no pause once both are ready";
        EXPECT_EQ(w.log.Contains(LogLevel::Warning, "Splash_Lumaro: no logo sound"), c.seconds == 0);
    }
}

TEST(SplashLumaro, ALoadSlowerThanTheSoundHoldsTheSwitchUntilItIsReady) {
    SplashWorld w(/*gated=*/true);
    w.Load([] { AddLogo("Next", Tone("logo", 0.5f)); });
    w.Run(3.f);  // six times the sound's length
    EXPECT_EQ(w.Active(), "Start");
    EXPECT_EQ(w.nextBuilds, 0);

    w.gate->Open();
    w.gate->WaitDone();
    // Ready as soon as the worker has handed its end over; no sound left to
    // wait for.
    const double opened = w.engine.time();
    ASSERT_TRUE(w.StepUntilSwitched(100000));
    EXPECT_EQ(w.nextBuilds, 1);
    EXPECT_GT(w.nextTime, opened);
    ASSERT_NE(SceneManager::ActiveScene()->Find("NextMarker"), nullptr);
}

TEST(SplashLumaro, AsksForTheScreensRefreshRateAsTheFrameRateWhenCreated) {
    struct Case {
        int measured, expected;
    };
    // 0: the host could not tell; the device reports 60 then.
    for (Case c : {Case{144, 144}, Case{90, 90}, Case{0, 60}}) {
        SCOPED_TRACE(c.measured);
        Device::Reset();
        DeviceConfig config;
        config.displayRefreshRate = c.measured;
        config.headless = true;
        std::string error;
        ASSERT_TRUE(Device::Configure(config, error)) << error;
        Device::SetTargetFrameRate(30);

        SplashWorld w;
        w.Load([] { AddLogo("Next", Tone("logo", 1)); });
        EXPECT_EQ(Device::TargetFrameRate(), c.expected) << "set on creation, before any frame";
    }
    Device::Reset();
}

// The scene a logo names may be misspelt or missing: it says so and goes to
// the menu, so the game never stays on its logo; with no menu either it says
// that too and stays, without a crash.
TEST(SplashLumaro, AnUnknownSceneIsLoggedAndTheMenuLoadsInstead) {
    struct Case {
        const char* sceneToGo;
        bool menu;
        const char* said;
    };
    const Case cases[] = {
        {"Nowhere", true, "Splash_Lumaro: no scene named 'Nowhere'; going to 'MainMenu'"},
        {"", true, "Splash_Lumaro: no scene to go to is set; going to 'MainMenu'"},
        {"NOMBRE_ESCENA", true, "Splash_Lumaro: no scene named 'NOMBRE_ESCENA'; going to 'MainMenu'"},
        {"Nowhere", false, "Splash_Lumaro: no scene named 'MainMenu' either; staying here"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.said);
        SplashWorld w;
        if (c.menu) w.AddMenu();
        w.Load([&] { AddLogo(c.sceneToGo, Tone("logo", 0.3f)); });
        w.Run(1.f);
        EXPECT_TRUE(w.log.Contains(LogLevel::Error, c.said));
        EXPECT_EQ(w.Active(), c.menu ? "MainMenu" : "Start");
        EXPECT_EQ(w.nextBuilds, 0);
    }
}

TEST(SplashLumaro, ASecondRequestDuringTheSwitchIsIgnored) {
    SplashWorld w;
    w.AddMenu();
    Splash_Lumaro* splash = nullptr;
    w.Load([&] { splash = AddLogo("Next", Tone("logo", 0.5f)); });
    w.engine.Step(ShellWorld::kDt);
    splash->LoadScene("MainMenu", 0);
    EXPECT_TRUE(w.log.Contains(LogLevel::Warning, "already switching scenes; the request for 'MainMenu' is ignored"));
    ASSERT_TRUE(w.StepUntilSwitched(120));
    EXPECT_EQ(w.Active(), "Next");
    EXPECT_EQ(w.nextBuilds, 1);
}

// The animation asks for the sound by name; the player's sound switch holds
// for it although the logo plays outside the audio manager.
TEST(SplashLumaro, TheAnimationsCallPlaysTheSoundSilentWhileSoundIsOff) {
    for (int stored : {1, 0}) {
        SCOPED_TRACE(stored);
        SplashWorld w;
        Settings::SetInt("PP_SOUND", stored);
        AudioSource* source = nullptr;
        w.Load([&] {
            Splash_Lumaro* splash = AddLogo("Next", Tone("logo", 2));
            source = splash->audioSource.Get();
            AnimationClip clip("Logo");
            clip.SetLength(1).Event(0.1f, "PlaySoundFromAnimation");
            splash->gameObject().AddComponent<Animator>()->AddState("Logo", std::move(clip));
        });
        w.engine.Step(ShellWorld::kDt);
        EXPECT_FALSE(source->isPlaying()) << "the sound waits for the animation";
        w.Run(0.15f);
        EXPECT_TRUE(source->isPlaying());
        EXPECT_EQ(source->volume(), stored ? 1.f : 0.f);
    }
}

TEST(SplashLumaro, TheAnimationAskingForAMissingSoundIsLoggedAndTheLogoGoesOn) {
    SplashWorld w;
    Splash_Lumaro* splash = nullptr;
    w.Load([&] { splash = AddLogo("Next", nullptr, false); });
    EXPECT_TRUE(splash->CallMethod("PlaySoundFromAnimation"));
    EXPECT_TRUE(w.log.Contains(LogLevel::Warning, "the logo animation asked for its sound, but there is none"));
    EXPECT_TRUE(w.StepUntilSwitched(10));
}

// ---------------------------------------------------------------- SplashManagerLumaro

struct ManagerWorld : SplashWorld {
    SplashManagerLumaro* splash = nullptr;
    explicit ManagerWorld(const std::string& scename, bool gated = false) : SplashWorld(gated) {
        Load([&] {
            splash = GameObject::Create("Splash")->AddComponent<SplashManagerLumaro>();
            splash->scename = scename;
            splash->sonido = Tone("logo", 1.5f);
        });
    }
};

// Asked by a timed call, as an animation event or a control would: it does
// nothing by itself, and lets the scene in the frame after it saw the load
// ready, so never in the frame the load started.
TEST(SplashManagerLumaro, SwitchesOnRequestInTheFrameAfterTheLoadWasSeenReady) {
    ManagerWorld w("Next");
    w.Run(3.f);
    EXPECT_EQ(w.Active(), "Start") << "nothing happens until asked";
    EXPECT_FALSE(w.splash->switching());

    w.splash->Invoke("LoadScene", 0.1f);
    Ref<SplashManagerLumaro> splash(w.splash);
    uint64_t loadFrame = 0;
    for (int i = 0; i < 20 && !loadFrame && splash; ++i) {
        w.engine.Step(ShellWorld::kDt);
        if (splash && splash->switching()) loadFrame = Time::frameCount();
    }
    ASSERT_NE(loadFrame, 0u) << "switched in the frame the load started (frame " << w.nextFrame << ")";
    ASSERT_TRUE(w.StepUntilSwitched(10));
    EXPECT_GT(w.nextFrame, loadFrame) << "never in the frame the load started";
    EXPECT_LE(w.nextFrame, loadFrame + 3);
    EXPECT_EQ(w.nextBuilds, 1);
}

TEST(SplashManagerLumaro, WaitsForASlowLoadAndIgnoresRepeatedRequests) {
    ManagerWorld w("Next", /*gated=*/true);
    w.splash->LoadScene();
    w.splash->LoadScene();  // a second tap while it loads
    EXPECT_TRUE(w.log.Contains(LogLevel::Warning, "SplashManagerLumaro: already switching scenes"));
    w.Run(2.f);
    EXPECT_EQ(w.Active(), "Start");
    w.gate->Open();
    w.gate->WaitDone();
    ASSERT_TRUE(w.StepUntilSwitched(100000));
    EXPECT_EQ(w.nextBuilds, 1);
}

TEST(SplashManagerLumaro, AnUnknownSceneIsLoggedAndTheMenuLoadsInstead) {
    ManagerWorld w("Nowhere");
    w.AddMenu();
    EXPECT_TRUE(w.splash->CallMethod("LoadScene"));
    EXPECT_TRUE(w.log.Contains(LogLevel::Error, "SplashManagerLumaro: no scene named 'Nowhere'; going to 'MainMenu'"));
    ASSERT_TRUE(w.StepUntilSwitched(10));
    EXPECT_EQ(w.Active(), "MainMenu");
}

TEST(SplashManagerLumaro, PlaysItsSoundThroughTheAudioManager) {
    ManagerWorld w("Next");
    w.AddManagers();
    AudioManager* audio = AudioManager::Instance.Get();
    ASSERT_NE(audio, nullptr);
    ASSERT_TRUE(w.splash->CallMethod("PlayMusicota"));
    ASSERT_EQ(audio->fxSources().size(), 1u);
    AudioSource* played = audio->fxSources()[0].Get();
    EXPECT_EQ(played->clip(), w.splash->sonido);
    EXPECT_TRUE(played->isPlaying());
    EXPECT_EQ(played->volume(), 1.f);

    audio->SetVolume(false);  // the player's switch is the manager's to honour
    w.splash->PlayMusicota();
    ASSERT_EQ(audio->fxSources().size(), 2u);
    EXPECT_EQ(audio->fxSources()[1]->volume(), 0.f);
}

TEST(SplashManagerLumaro, NoSoundOrNoAudioManagerIsLoggedAndNothingElseChanges) {
    ManagerWorld w("Next");
    w.splash->PlayMusicota();  // no audio manager in the scenes
    EXPECT_TRUE(w.log.Contains(LogLevel::Warning, "SplashManagerLumaro: no AudioManager in the loaded scenes; 'logo' not played"));

    w.AddManagers();
    w.splash->sonido = nullptr;
    w.splash->PlayMusicota();
    EXPECT_TRUE(w.log.Contains(LogLevel::Warning, "SplashManagerLumaro: no sound is set; nothing played"));
    EXPECT_TRUE(AudioManager::Instance->fxSources().empty());

    w.splash->LoadScene();  // and it still switches
    EXPECT_TRUE(w.StepUntilSwitched(10));
}

// ---------------------------------------------------------------- the game's "Logo"

struct LogoGame : ShellWorld {
    LogCapture log;
    LogoGame() {
        EventSystem::Current().Reset();
        SceneManager::Register(kLogoScene, SceneRecipe{BuildLogoScene, PrepareLogoScene});
        SceneManager::Register("MainMenu", SceneRecipe{BuildMainMenuScene, PrepareMainMenuScene});
    }
    ~LogoGame() { EventSystem::Current().Reset(); }
    std::string Active() const { return SceneManager::ActiveScene()->name(); }
};

// The logo pops in and asks for its chime at once, stays as long as the
// chime, and hands over to "MainMenu", which brings the game manager.
TEST(LogoScene, PopsInWithItsChimeAndHandsOverToTheMenuAfterTheChime) {
    LogoGame g;
    SceneManager::LoadScene(kLogoScene);
    GameObject* logo = SceneManager::ActiveScene()->Find("Canvas/Logo");
    ASSERT_NE(logo, nullptr);
    GameObject* mark = SceneManager::ActiveScene()->Find("Canvas/Logo/Mark");
    ASSERT_NE(mark, nullptr);
    auto* sound = logo->GetComponent<AudioSource>();
    ASSERT_NE(sound, nullptr);
    const float chime = SoundSynth::Clip(GameSound::Logo)->length();
    EXPECT_EQ(sound->clip(), SoundSynth::Clip(GameSound::Logo));
    EXPECT_GE(chime, 1.5f);
    EXPECT_LE(chime, 2.5f) << "short enough that nobody waits for the menu";

    g.engine.Step(ShellWorld::kDt);
    const double started = g.engine.time();
    EXPECT_TRUE(sound->isPlaying()) << "the chime comes with the mark";
    EXPECT_LT(mark->transform().localScale().x, 0.5f) << "the mark starts small";
    float largest = 0;
    while (g.engine.time() < started + 0.6) {
        g.engine.Step(ShellWorld::kDt);
        largest = std::max(largest, mark->transform().localScale().x);
    }
    EXPECT_GT(largest, 1.02f) << "it overshoots: a bounce";

    // The menu's music is made on a worker during the load; a slow machine
    // only makes the logo last longer, so the frames are bounded, not timed.
    for (int i = 0; i < 200000 && g.Active() == kLogoScene; ++i) {
        g.engine.Step(ShellWorld::kDt);
        std::this_thread::yield();
    }
    ASSERT_EQ(g.Active(), "MainMenu");
    EXPECT_GE(g.engine.time() - started, chime - kSlack);
    EXPECT_TRUE(GameManager::Instance) << "the menu's game manager takes over";
    for (auto& line : g.log.Lines()) EXPECT_NE(line.level, LogLevel::Error) << line.text;
}

}  // namespace
