// The game manager: registration, the first run's language, and choosing a
// princess.
#include <gtest/gtest.h>

#include <optional>

#include "platform/device/Device.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Settings.h"
#include "shell/AudioManager.h"
#include "shell/GameManager.h"
#include "tests/shell/ShellFixture.h"

using namespace rl;
using rl::testing::ShellWorld;
using rl::testing::TempDir;

namespace {

// A real game manager runs in a headless engine, and the tests check the language it settles in
// its first frame, how it treats a duplicate, what it carries through scene loads and when a
// chosen princess leads to the fade and the new scene. The language tests set the device first,
// may plant a stored value through a separate SettingsStore, and only then build the world,
// because the manager reads both as it starts. Results are read back from the file with another
// store. A failed ASSERT in this helper leaves only the helper, not the calling test.
void SetDeviceLanguage(const std::string& name) {
    DeviceConfig config;
    config.headless = true;
    config.language = name;
    std::string error;
    ASSERT_TRUE(Device::Configure(config, error)) << error;
}

// One first run: what the file holds, what the device reports, and the language that must result.
// An empty stored value differs from 0, which is English and a valid choice.
struct LanguageCase {
    const char* label;
    std::optional<int> stored;  // "PPLANG" before the run; empty: never written
    const char* device;
    LanguageCode expected;
    bool warns;
};
// Test logs name a case by its label, not by its bytes.
void PrintTo(const LanguageCase& c, std::ostream* os) { *os << c.label; }


// Adds nothing of its own; it gives the parameterized test its suite name and its parameter type.
class FirstRunLanguage : public ::testing::TestWithParam<LanguageCase> {};

TEST_P(FirstRunLanguage, IsChosenStoredAndFlushed) {
    const LanguageCase c = GetParam();
    TempDir dir;
    const std::string file = dir.File("settings.json");
    SetDeviceLanguage(c.device);
    // The value must be saved before the world below opens the same file, or the game manager
    // would start without it.
    if (c.stored) {
        SettingsStore before;
        before.Open(file);
        before.SetInt("PPLANG", *c.stored);
        ASSERT_TRUE(before.Save());
    }
    // Opened before the managers exist, so that messages from their creation and first frame are
    // both caught.
    LogCapture log;
    {
        ShellWorld w(file);
        GameManager* gm = w.AddManagers();
        w.engine.Step(ShellWorld::kDt);
        EXPECT_EQ(gm->language_, c.expected);
        EXPECT_TRUE(log.Contains(LogLevel::Info, "GameManager: language_ = " + std::string(ToString(c.expected))));
        // Compares both ways: a value that is no language must warn, and a valid or missing one
        // must not.
        EXPECT_EQ(log.Contains(LogLevel::Warning, "is no language"), c.warns);
    }
    SettingsStore after;
    after.Open(file);
    EXPECT_EQ(after.GetInt("PPLANG", -1), static_cast<int>(c.expected)) << "written and flushed in the first frame";
}

// Stored numbers win when they name a language: 5 gives German and 2 French, whatever the device
// says. 42 and -7 name none, so the device decides: Italian gives IT, while German gives EN,
// because a German device starts in English. The label also becomes part of the test's name, so it
// has to be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    GameManager, FirstRunLanguage,
    ::testing::Values(LanguageCase{"GermanDeviceStartsInEnglish", {}, "German", LanguageCode::EN, false},
                      LanguageCase{"SpanishDevice", {}, "Spanish", LanguageCode::ES, false},
                      LanguageCase{"RussianDevice", {}, "Russian", LanguageCode::RU, false},
                      LanguageCase{"StoredGermanIsHonoured", 5, "Spanish", LanguageCode::DE, false},
                      LanguageCase{"StoredWinsOverTheDevice", 2, "Italian", LanguageCode::FR, false},
                      LanguageCase{"StoredEnglishIsNotMistakenForNone", 0, "Portuguese", LanguageCode::EN, false},
                      LanguageCase{"DamagedValueFallsBackToTheDevice", 42, "Italian", LanguageCode::IT, true},
                      LanguageCase{"NegativeValueFallsBackToTheDevice", -7, "German", LanguageCode::EN, true}),
    [](const auto& info) { return info.param.label; });

TEST(GameManager, ALaterDeviceLanguageDoesNotChangeTheStoredChoice) {
    TempDir dir;
    const std::string file = dir.File("settings.json");
    SetDeviceLanguage("German");
    {
        ShellWorld w(file);
        w.AddManagers();
        w.engine.Step(ShellWorld::kDt);
    }
    // The first run stored English for the German device. If the second run asked the device
    // again, it would come up in Spanish.
    SetDeviceLanguage("Spanish");
    ShellWorld w(file);
    GameManager* gm = w.AddManagers();
    w.engine.Step(ShellWorld::kDt);
    EXPECT_EQ(gm->language_, LanguageCode::EN);
}

TEST(GameManager, ADuplicateDestroysItsWholeObjectAtOnce) {
    ShellWorld w;
    GameManager* first = w.AddManagers();
    AudioManager* audio = AudioManager::Instance.Get();
    w.engine.Step(ShellWorld::kDt);

    // These turn false as soon as their objects are destroyed, so they can be tested after the
    // batch without touching freed memory.
    Ref<GameObject> dupObject;
    Ref<GameObject> dupAudio;
    {
        BuildBatch batch;  // as a scene builder places one in "MainMenu"
        auto* object = GameObject::Create("GameManager");
        dupObject = object;
        object->AddComponent<GameManager>();
        auto* child = GameObject::Create("AudioManager", object);
        dupAudio = child;
        child->AddComponent<AudioManager>();
    }
    // No frame is stepped between the end of the batch and these checks. The child goes with its
    // parent, and its audio manager has not taken over the registration.
    EXPECT_FALSE(dupObject) << "gone when its Awake runs, not at the end of the frame";
    EXPECT_FALSE(dupAudio);
    EXPECT_EQ(GameManager::Instance.Get(), first);
    EXPECT_EQ(AudioManager::Instance.Get(), audio);
}

TEST(GameManager, SurvivesSceneLoadsWithItsChildren) {
    ShellWorld w;
    // The target scene builds no managers, so whatever is found after the load must have come
    // along from before.
    SceneManager::Register("Elsewhere", [](Scene&) { GameObject::Create("here"); });
    Ref<GameManager> gm = w.AddManagers();
    // The fade is an inactive child; it has to survive as well, since the manager keeps using it
    // after a load.
    Ref<GameObject> fade = gm->fade;
    w.engine.Step(ShellWorld::kDt);
    SceneManager::LoadScene("Elsewhere");
    w.engine.Step(ShellWorld::kDt);
    EXPECT_TRUE(gm);
    EXPECT_TRUE(fade);
    EXPECT_TRUE(AudioManager::Instance);
    EXPECT_EQ(GameManager::Instance.Get(), gm.Get());
}

TEST(GameManager, ChoosingAPrincessClicksFadesAtHalfASecondAndLoadsTheDressingRoomAtOne) {
    ShellWorld w;
    bool dressingRoomBuilt = false;
    SceneManager::Register(GameManager::kDressingRoomScene, [&](Scene&) {
        dressingRoomBuilt = true;
        GameObject::Create("Vestidor");
    });
    GameManager* gm = w.AddManagers();
    w.Run(0.2f);
    Ref<AudioSource> glitter = gm->glitterSource();
    ASSERT_TRUE(glitter);
    ASSERT_TRUE(glitter->isPlaying());

    const double chosen = w.engine.time();
    // Hair, skin, eyes, brows and dress, in that order. The five numbers all differ, so two
    // swapped arguments would show.
    gm->LoadPrincesScene(3, 1, 4, 2, 5);
    EXPECT_EQ((std::array{gm->hairToLoad, gm->skinToLoad, gm->eyeToLoad, gm->browsToLoad, gm->dressToLoad}),
              (std::array{3, 1, 4, 2, 5}));
    auto& pool = AudioManager::Instance->fxSources();
    ASSERT_FALSE(pool.empty());
    // New effects are added at the end of the pool, so the click is the last entry whether or not
    // the glitter loop is still there.
    EXPECT_EQ(pool.back()->clip(), w.click);
    EXPECT_TRUE(pool.back()->isPlaying());

    w.engine.Step(ShellWorld::kDt);
    EXPECT_FALSE(glitter) << "the glitter loop is destroyed";
    // Each pair of checks stands 0.02 s before and after the expected moment, slightly more than
    // one frame of 1/60 s. That leaves room for rounding to whole frames but not for an event
    // several frames off.
    w.RunUntil(chosen + 0.48);
    EXPECT_FALSE(gm->fade->activeSelf());
    w.RunUntil(chosen + 0.52);
    EXPECT_TRUE(gm->fade->activeSelf());
    w.RunUntil(chosen + 0.98);
    EXPECT_FALSE(dressingRoomBuilt);
    w.RunUntil(chosen + 1.02);
    EXPECT_TRUE(dressingRoomBuilt);
    EXPECT_EQ(SceneManager::ActiveScene()->name(), GameManager::kDressingRoomScene);
    // The same manager has come through the load and still holds the choice, which is how the
    // numbers reach the new scene.
    ASSERT_EQ(GameManager::Instance.Get(), gm);
    EXPECT_EQ(gm->dressToLoad, 5);

    // The glitter loop does not come back in this run.
    w.Run(0.5f);
    EXPECT_EQ(gm->glitterSource(), nullptr);
    for (auto& s : AudioManager::Instance->fxSources()) EXPECT_NE(s->clip(), w.glitter);
}

}  // namespace
