// The audio manager: music changes through a fade, the effect pool, manual
// sources and the stored sound switch.
#include <gtest/gtest.h>

#include "platform/engine/Log.h"
#include "platform/engine/Settings.h"
#include "shell/AudioManager.h"
#include "shell/GameManager.h"
#include "tests/shell/ShellFixture.h"

using namespace rl;
using rl::testing::ShellWorld;
using rl::testing::TempDir;
using rl::testing::Tone;

namespace {

// Music, effects and the sound switch are checked at known moments: a test calls the audio
// manager, steps the silent engine by frames of 1/60 s and then reads volumes, clips and pools
// back. Music tests share MusicWorld, which can fetch the registered manager as soon as
// AddManagers returns; the others use ShellWorld directly. Starting and stopping take effect at
// once, while fading, tidying the pool and destroying sources need frames to run, so the order of
// call, step and check matters. Code that expects the game manager's glitter loop in the pool must
// step a frame first.
struct MusicWorld : ShellWorld {
    AudioManager* audio;
    AudioClipPtr a = Tone("a", 10, 300), b = Tone("b", 10, 400), c = Tone("c", 10, 500);
    MusicWorld() {
        AddManagers();
        audio = AudioManager::Instance.Get();
    }
    // Dereferences without a check, so it is only for the registered manager: one that stays idle
    // has a null music source.
    AudioSource& music() { return *audio->musicSource(); }
    // Runs until `seconds` after `from` (game time).
    void RunTo(double from, double seconds) { RunUntil(from + seconds); }
};

// The request is compared with the clip on the source. When they match, the whole call is dropped,
// including its new volume.
TEST(AudioManagerMusic, SameClipAgainChangesNothingEvenAtAnotherVolume) {
    MusicWorld w;
    w.audio->PlayMusic(w.a, 0.6f);
    EXPECT_TRUE(w.music().isPlaying());
    EXPECT_TRUE(w.music().loop());
    w.Run(0.2f);
    w.audio->PlayMusic(w.a, 0.2f);
    // Longer than the 0.3 s fade, so a fade started by mistake would be over by now.
    // changingMusic() alone could then not reveal it; the volume and time checks below do.
    w.Run(0.5f);
    EXPECT_FALSE(w.audio->changingMusic());
    EXPECT_FLOAT_EQ(w.music().volume(), 0.6f);
    EXPECT_FLOAT_EQ(w.audio->currentMusicVolume(), 0.6f);
    // The track has run 0.2 + 0.5 = 0.7 s. Had the second call restarted it, the time would be
    // about 0.5 s, below the 0.6 limit.
    EXPECT_GT(w.music().time(), 0.6f) << "the track restarted";
}

TEST(AudioManagerMusic, ANewClipFadesTheOldOneFromFullVolumeThenStartsAtOnce) {
    MusicWorld w;
    w.audio->PlayMusic(w.a, 0.4f);
    w.Run(0.1f);
    // Fade times are measured from here and not from the start of the engine, because 0.1 s has
    // already been played. Time moves only in steps, so the call below starts at exactly this
    // moment.
    const double start = w.engine.time();
    w.audio->PlayMusic(w.b, 0.8f);
    EXPECT_TRUE(w.audio->changingMusic());
    // Six frames into a fade of 0.3 s the volume is 1 - 0.1 / 0.3, about 0.67. A fade from the
    // track's own 0.4 would be near 0.27. One frame changes the volume by about 0.056, so the
    // tolerance of 0.02 also catches a fade that is a frame early or late.
    w.RunTo(start, 0.1);
    // One third of the fade: from volume 1 (not the track's 0.4) down.
    EXPECT_NEAR(w.music().volume(), 1 - 0.1f / 0.3f, 0.02f);
    EXPECT_EQ(w.music().clip(), w.a);
    // The checks at 0.28 and 0.31 s bracket the end of the fade at 0.3 s. RunUntil stops on whole
    // frames, here at about 0.283 and 0.317 s, so the swap may not come early and must have come
    // by the second check.
    w.RunTo(start, 0.28);
    EXPECT_EQ(w.music().clip(), w.a);
    w.RunTo(start, 0.31);
    EXPECT_FALSE(w.audio->changingMusic());
    EXPECT_EQ(w.music().clip(), w.b);
    EXPECT_TRUE(w.music().isPlaying());
    // The new clip has its requested volume in the first check after the swap: only the old track
    // fades, there is no fade in.
    EXPECT_FLOAT_EQ(w.music().volume(), 0.8f);
    EXPECT_FLOAT_EQ(w.audio->currentMusicVolume(), 0.8f);
    EXPECT_EQ(w.audio->nextMusicClip(), w.b) << "the next clip is kept after the fade";
}

TEST(AudioManagerMusic, AThirdClipDuringAFadeRestartsItAndReplacesTheNextClip) {
    MusicWorld w;
    w.audio->PlayMusic(w.a, 1);
    w.Run(0.1f);
    w.audio->PlayMusic(w.b, 1);
    w.Run(0.2f);
    // A precondition of the check after the restart: the volume has to be well down (about 0.33
    // after 0.2 s) before a jump back above 0.9 means anything.
    ASSERT_LT(w.music().volume(), 0.5f);
    const double restart = w.engine.time();
    w.audio->PlayMusic(w.c, 0.5f);
    w.engine.Step(ShellWorld::kDt);
    // One frame of a new fade gives 1 - (1/60) / 0.3, about 0.94. Continuing the first fade would
    // give less than 0.3.
    EXPECT_GT(w.music().volume(), 0.9f) << "the fade starts again from volume 1";
    EXPECT_EQ(w.audio->nextMusicClip(), w.c);
    // The full 0.3 s counts again from the third request. Clip b, which was waiting, is replaced
    // and its volume goes with it: c starts at 0.5.
    w.RunTo(restart, 0.31);
    EXPECT_EQ(w.music().clip(), w.c);
    EXPECT_FLOAT_EQ(w.music().volume(), 0.5f);
}

TEST(AudioManagerMusic, TheFadingClipAgainLeavesTheFadeAlone) {
    MusicWorld w;
    w.audio->PlayMusic(w.a, 1);
    w.Run(0.1f);
    const double start = w.engine.time();
    w.audio->PlayMusic(w.b, 0.7f);
    w.Run(0.15f);
    // While the fade runs, the source still holds a, so this counts as the clip already playing.
    // It neither cancels the change to b nor replaces b's volume of 0.7 with 0.2.
    w.audio->PlayMusic(w.a, 0.2f);
    EXPECT_EQ(w.audio->nextMusicClip(), w.b);
    w.RunTo(start, 0.31);
    EXPECT_EQ(w.music().clip(), w.b);
    EXPECT_FLOAT_EQ(w.music().volume(), 0.7f);
}

TEST(AudioManagerMusic, SoundOffDuringAFadeLeavesTheVolumeAtZeroAndStartsTheNextSilent) {
    MusicWorld w;
    w.audio->PlayMusic(w.a, 1);
    w.Run(0.1f);
    const double start = w.engine.time();
    w.audio->PlayMusic(w.b, 0.9f);
    w.Run(0.1f);
    // The switch goes off at 0.1 s, when the fade has brought the volume to about 0.67.
    w.audio->ToggleVolume();
    EXPECT_EQ(w.music().volume(), 0.f);
    w.RunTo(start, 0.2);
    // The fade is still running and would be at about 0.33 here, so it must not write its own
    // volume while sound is off. The comparison is exact because the volume is set to zero, not
    // faded towards it.
    EXPECT_EQ(w.music().volume(), 0.f);
    w.RunTo(start, 0.31);
    EXPECT_EQ(w.music().clip(), w.b);
    EXPECT_TRUE(w.music().isPlaying());
    EXPECT_EQ(w.music().volume(), 0.f);
    // The requested volume is remembered although the source is silent, so that switching sound on
    // through SetVolume can give the music its own volume back.
    EXPECT_FLOAT_EQ(w.audio->currentMusicVolume(), 0.9f);
}

TEST(AudioManagerMusic, StoppingWithAndWithoutFade) {
    {
        MusicWorld w;
        w.audio->PlayMusic(w.a, 1);
        w.Run(0.1f);
        const double start = w.engine.time();
        w.audio->StopMusic(true);
        // Half way through, the volume is about 0.5 and the track is still running: a stop with
        // fade ends the music only when the fade does.
        w.RunTo(start, 0.15);
        EXPECT_TRUE(w.music().isPlaying());
        EXPECT_LT(w.music().volume(), 0.6f);
        w.RunTo(start, 0.31);
        EXPECT_FALSE(w.music().isPlaying());
        EXPECT_FALSE(w.audio->changingMusic());
        // A fade that only stops has no clip to start, so the next clip is null. After a change of
        // clips it stays set instead.
        EXPECT_EQ(w.audio->nextMusicClip(), nullptr);
    }
    {
        // A stop without fade cuts the track, but a fade already running
        // still starts its next clip.
        MusicWorld w;
        w.audio->PlayMusic(w.a, 1);
        w.Run(0.1f);
        const double start = w.engine.time();
        w.audio->PlayMusic(w.b, 1);
        w.Run(0.05f);
        w.audio->StopMusic(false);
        EXPECT_FALSE(w.music().isPlaying());
        w.RunTo(start, 0.31);
        EXPECT_TRUE(w.music().isPlaying());
        EXPECT_EQ(w.music().clip(), w.b);
    }
    {
        // Silent music takes a new clip at once, without a fade.
        MusicWorld w;
        w.audio->PlayMusic(w.a, 1);
        w.audio->StopMusic(false);
        w.audio->PlayMusic(w.b, 0.3f);
        // Checked without a single frame in between: with nothing audible to fade out, the clip
        // and its volume are set inside the call.
        EXPECT_FALSE(w.audio->changingMusic());
        EXPECT_EQ(w.music().clip(), w.b);
        EXPECT_FLOAT_EQ(w.music().volume(), 0.3f);
    }
}

TEST(AudioManagerEffects, FinishedOneShotsLeaveThePoolAndLoopsStayUntilStopped) {
    ShellWorld w;
    w.AddManagers();
    AudioManager& audio = *AudioManager::Instance;
    w.engine.Step(ShellWorld::kDt);  // the game manager starts its glitter loop
    ASSERT_EQ(audio.fxSources().size(), 1u);
    // Held as Ref because a Ref turns false once its object is destroyed, which is how the later
    // checks see a source disappear. A raw pointer would dangle there.
    Ref<AudioSource> glitter = audio.fxSources()[0];
    // Both clips last 0.1 s, so after 0.3 s only the loop flag explains why one source is gone and
    // the other still plays.
    Ref<AudioSource> once = audio.PlaySound(Tone("tick", 0.1f), 0.5f);
    Ref<AudioSource> loop = audio.PlayLoopingSound(Tone("hum", 0.1f), 0.5f);
    ASSERT_TRUE(once && loop);
    EXPECT_TRUE(loop->loop());
    EXPECT_FLOAT_EQ(once->volume(), 0.5f);
    EXPECT_EQ(audio.fxSources().size(), 3u);

    w.Run(0.3f);
    EXPECT_FALSE(once) << "a finished effect's source is destroyed";
    ASSERT_EQ(audio.fxSources().size(), 2u);
    EXPECT_EQ(audio.fxSources()[0], glitter.Get());
    EXPECT_EQ(audio.fxSources()[1], loop.Get());
    EXPECT_TRUE(loop->isPlaying());

    // A source that was never in the pool. StopSound answers false for it and for null, and true
    // only for one it holds.
    AudioSource stranger;
    EXPECT_FALSE(audio.StopSound(&stranger));
    EXPECT_FALSE(audio.StopSound(nullptr));
    EXPECT_TRUE(audio.StopSound(loop.Get()));
    EXPECT_FALSE(loop->isPlaying());
    // StopSound silences the source at once but leaves it in the pool; taking it out and
    // destroying it happens while frames run.
    w.Run(0.05f);
    ASSERT_EQ(audio.fxSources().size(), 1u);
    EXPECT_EQ(audio.fxSources()[0], glitter.Get());
    EXPECT_FALSE(loop);
}

TEST(AudioManagerEffects, ALoopDestroyedByItsOwnerLeavesThePoolWithoutDisturbingTheOthers) {
    ShellWorld w;
    w.AddManagers();
    AudioManager& audio = *AudioManager::Instance;
    // Lets the game manager start its glitter loop first, which gives it index 0 ahead of the
    // three loops added below.
    w.Run(0.05f);
    // The game manager's glitter loop is one of these three.
    std::vector<Ref<AudioSource>> loops;
    for (const char* name : {"one", "two", "three"}) loops.emplace_back(audio.PlayLoopingSound(Tone(name, 0.2f), 1));
    Ref<AudioSource> glitter = GameManager::Instance->glitterSource();
    ASSERT_TRUE(glitter);
    ASSERT_EQ(audio.fxSources().size(), 4u);

    // Goes around StopSound on purpose: the pool is not told and has to notice by itself that an
    // entry has died.
    Destroy(loops[1].Get());
    w.engine.Step(ShellWorld::kDt);  // destroyed at the end of this frame
    w.engine.Step(ShellWorld::kDt);  // and out of the pool in the next one
    ASSERT_EQ(audio.fxSources().size(), 3u);
    // The dead entry was at index 2 of 4. The survivors keep their order, so glitter, one and
    // three now sit at 0, 1 and 2.
    EXPECT_EQ(audio.fxSources()[0], glitter.Get());
    EXPECT_EQ(audio.fxSources()[1], loops[0].Get());
    EXPECT_EQ(audio.fxSources()[2], loops[2].Get());
    for (auto& s : audio.fxSources()) EXPECT_TRUE(s->isPlaying());
}

TEST(AudioManagerEffects, NoClipPlaysNothingAndSaysSo) {
    ShellWorld w;
    w.AddManagers();
    LogCapture log;
    EXPECT_EQ(AudioManager::Instance->PlaySound(nullptr, 1), nullptr);
    EXPECT_EQ(AudioManager::Instance->PlayLoopingSound(nullptr, 1), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "PlaySound without a clip"));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "PlayLoopingSound without a clip"));
    // Empty only because no frame has run yet; after one, the game manager's glitter loop would be
    // in the pool.
    EXPECT_TRUE(AudioManager::Instance->fxSources().empty());
}

TEST(AudioManagerSwitch, EffectsStartedWhileOffStaySilentAndOnMeansVolumeOne) {
    ShellWorld w;
    w.AddManagers();
    AudioManager& audio = *AudioManager::Instance;
    audio.PlayMusic(w.music, 0.4f);
    // A null source asks for a new one, which the caller then manages.
    AudioSource* manual = audio.PlayManualSound(w.click, nullptr, 0.3f);
    audio.ToggleVolume();
    EXPECT_FALSE(audio.GetVolume());
    // Five seconds outlast the test, so the pool does not destroy the source and the raw pointer
    // stays valid.
    AudioSource* shot = audio.PlaySound(Tone("long", 5), 0.7f);
    AudioSource* loop = audio.PlayLoopingSound(Tone("loop", 1), 0.6f);
    EXPECT_EQ(shot->volume(), 0.f);
    EXPECT_EQ(loop->volume(), 0.f);
    EXPECT_EQ(audio.musicSource()->volume(), 0.f);
    EXPECT_FLOAT_EQ(manual->volume(), 0.3f) << "the toggle leaves caller-managed sources alone";
    w.Run(0.2f);
    EXPECT_EQ(shot->volume(), 0.f) << "still silent while the switch is off";

    audio.ToggleVolume();
    // Switching on does not bring back the requested 0.7, 0.6 and 0.4: ToggleVolume sets the
    // effects and the music to 1.
    EXPECT_FLOAT_EQ(shot->volume(), 1.f);
    EXPECT_FLOAT_EQ(loop->volume(), 1.f);
    EXPECT_FLOAT_EQ(audio.musicSource()->volume(), 1.f);

    // SetVolume reaches the manual sources too and gives the music its own volume.
    audio.SetVolume(false);
    EXPECT_EQ(manual->volume(), 0.f);
    EXPECT_EQ(shot->volume(), 0.f);
    EXPECT_EQ(audio.musicSource()->volume(), 0.f);
    // Unlike the toggle, this raises the manual source as well, to 1 and not to its own 0.3, and
    // returns the music to its 0.4.
    audio.SetVolume(true);
    EXPECT_FLOAT_EQ(manual->volume(), 1.f);
    EXPECT_FLOAT_EQ(shot->volume(), 1.f);
    EXPECT_FLOAT_EQ(audio.musicSource()->volume(), 0.4f);
}

TEST(AudioManagerManual, CallerManagedSources) {
    ShellWorld w;
    w.AddManagers();
    AudioManager& audio = *AudioManager::Instance;
    Ref<AudioSource> mine = audio.PlayManualSound(w.click, nullptr, 0.5f);
    ASSERT_TRUE(mine);
    EXPECT_TRUE(audio.IsManualSoundPlaying(mine.Get()));
    EXPECT_TRUE(audio.fxSources().empty()) << "manual sources are not in the effect pool";

    // Three times the click's 0.1 s, so the source has finished and a cleanup like the pool's
    // would have removed it.
    w.Run(0.3f);
    EXPECT_TRUE(mine) << "a finished manual source is not cleaned up";
    EXPECT_FALSE(audio.IsManualSoundPlaying(mine.Get()));
    // Passing a source from the manual list reuses it: the clip is swapped, it plays again and the
    // same pointer comes back.
    EXPECT_EQ(audio.PlayManualSound(w.glitter, mine.Get(), 0.2f), mine.Get());
    EXPECT_EQ(mine->clip(), w.glitter);
    EXPECT_TRUE(audio.IsManualSoundPlaying(mine.Get()));

    // A source the manual list does not hold: nothing plays on it.
    auto* foreign = GameObject::Create("foreign")->AddComponent<AudioSource>();
    EXPECT_EQ(audio.PlayManualSound(w.click, foreign, 1), nullptr);
    EXPECT_FALSE(foreign->isPlaying());
    EXPECT_EQ(foreign->clip(), nullptr);
    EXPECT_FALSE(audio.IsManualSoundPlaying(foreign));
    EXPECT_FALSE(audio.DeleteManualAudioSource(foreign));

    EXPECT_TRUE(audio.DeleteManualAudioSource(mine.Get()));
    // The first delete takes the source off the list at once, so a second one finds nothing,
    // although the object itself goes only when the frame below has run.
    EXPECT_FALSE(audio.DeleteManualAudioSource(mine.Get()));
    w.engine.Step(ShellWorld::kDt);
    EXPECT_FALSE(mine);
    EXPECT_TRUE(audio.fxSourcesManual().empty());
}

TEST(AudioManagerSwitch, SoundOffPersistsAcrossRunsUnderTheGameManagersKey) {
    TempDir dir;
    const std::string file = dir.File("settings.json");
    {
        ShellWorld run(file);
        run.AddManagers();
        EXPECT_TRUE(AudioManager::Instance->GetVolume());
        const int saves = run.engine.settings().saves();
        AudioManager::Instance->ToggleVolume();
        EXPECT_GT(run.engine.settings().saves(), saves) << "the switch is flushed at once";
    }
    {
        // A separate store reads the file after the first engine is gone, so it sees only what
        // reached the disk. The default of -1 tells a missing key from a stored 0, which means
        // off.
        SettingsStore stored;
        stored.Open(file);
        EXPECT_EQ(stored.GetInt("PP_SOUND", -1), 0);
    }
    {
        ShellWorld run(file);
        run.AddManagers();
        AudioManager& audio = *AudioManager::Instance;
        EXPECT_FALSE(audio.GetVolume());
        EXPECT_EQ(audio.PlaySound(run.click, 1)->volume(), 0.f);
        audio.PlayMusic(run.music, 1);
        EXPECT_EQ(audio.musicSource()->volume(), 0.f);
    }
    {
        // Without a game manager the key cannot be found: sound starts on.
        ShellWorld run(file);
        GameObject::Create("lonely")->AddComponent<AudioManager>();
        // The file still holds 0 from the first run, so sound being on here shows that the stored
        // value was not consulted.
        EXPECT_TRUE(AudioManager::Instance->GetVolume());
    }
}

TEST(AudioManagerSwitch, TheKeyComesFromTheGameManager) {
    ShellWorld w;
    {
        BuildBatch batch;
        auto* object = GameObject::Create("GameManager");
        // The key is changed while the batch is open, so it is in place before the audio manager
        // looks it up.
        object->AddComponent<GameManager>()->PP_Sound = "SOUND_KEY_2";
        GameObject::Create("AudioManager", object)->AddComponent<AudioManager>();
    }
    AudioManager::Instance->SetVolume(false);
    EXPECT_EQ(Settings::GetInt("SOUND_KEY_2", -1), 0);
    EXPECT_FALSE(Settings::HasKey("PP_SOUND"));
}

TEST(AudioManagerRegistration, TheFirstRegistersAndALaterOneStaysIdle) {
    ShellWorld w;
    w.AddManagers();
    AudioManager* first = AudioManager::Instance.Get();
    Ref<AudioManager> second = GameObject::Create("another")->AddComponent<AudioManager>();
    EXPECT_TRUE(second) << "a later manager is not destroyed";
    EXPECT_EQ(AudioManager::Instance.Get(), first);
    EXPECT_EQ(second->musicSource(), nullptr);
    second->PlayMusic(w.music, 1);  // idle: nothing to play on, nothing breaks
    w.Run(0.1f);
    // The call on the idle manager is not passed on to the registered one either.
    EXPECT_FALSE(first->musicSource()->isPlaying());
}

}  // namespace
