// The fade overlay as the menu scene builds it, over scene loads that come
// later than its full cover: it stays closed until the new scene is in and
// only then uncovers, so no frame shows the old scene half uncovered.
#include <gtest/gtest.h>

#include <string>

#include "game/scenes/MainMenuScene.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "shell/FadeAnimController.h"
#include "shell/GameManager.h"
#include "tests/shell/ShellFixture.h"

using namespace rl;
using rl::testing::ShellWorld;

namespace {

struct FadeWorld : ShellWorld {
    int roomBuilds = 0;

    FadeWorld() {
        EventSystem::Current().Reset();
        SceneManager::Register("MainMenu", BuildMainMenuScene);
        SceneManager::Register("Room", [this](Scene&) {
            ++roomBuilds;
            GameObject::Create("Room");
        });
        SceneManager::Register(GameManager::kDressingRoomScene, [](Scene&) { GameObject::Create("Dressing room"); });
        SceneManager::LoadScene("MainMenu");
        engine.Step(kDt);
        SceneManager::LoadScene("Room");  // the game manager and its fade come along
        engine.Step(kDt);
    }
    ~FadeWorld() { EventSystem::Current().Reset(); }

    GameObject* Fade() { return GameManager::Instance->fade.Get(); }
    // The overlay's cover as this frame drew it: 0 while hidden.
    float Cover() {
        GameObject* f = Fade();
        return f && f->activeInHierarchy() ? f->GetComponent<Image>()->color.a : 0.f;
    }
    bool SceneHas(const std::string& name) { return SceneManager::ActiveScene()->Find(name) != nullptr; }
};

TEST(FadeHold, ALoadLaterThanTheFullCoverFindsTheOverlayClosedAndTheNewSceneIsUncovered) {
    FadeWorld w;
    const double start = w.engine.time();
    GameManager::Instance->ShowFadeUntilLoad();
    float lowestAfterCover = 1;
    while (w.engine.time() < start + 2.0) {  // far past the fade's own end at 1 s
        w.engine.Step(ShellWorld::kDt);
        if (w.engine.time() >= start + 0.5 + ShellWorld::kDt) lowestAfterCover = std::min(lowestAfterCover, w.Cover());
    }
    EXPECT_FLOAT_EQ(lowestAfterCover, 1.f) << "from full cover on, the old scene never shows through";
    ASSERT_TRUE(w.SceneHas("Room"));

    SceneManager::LoadScene("MainMenu");
    EXPECT_FALSE(w.SceneHas("FadeHoldsUntilLoad")) << "nothing of the hold is left in the new scene";
    w.engine.Step(ShellWorld::kDt);
    EXPECT_GT(w.Cover(), 0.9f) << "the new scene's first frame is still all but covered";
    EXPECT_LT(w.Cover(), 1.f) << "and the overlay has started to open";
    w.Run(0.55f);
    EXPECT_FALSE(w.Fade()->activeSelf()) << "the fade plays out and hides itself in the new scene";
    EXPECT_FALSE(w.Fade()->GetComponent<FadeAnimController>()->holding());

    // The next ordinary fade plays through at its own pace again.
    GameManager::Instance->InvokeFade();
    w.Run(0.75f);
    EXPECT_LT(w.Cover(), 1.f);
    w.Run(0.3f);
    EXPECT_FALSE(w.Fade()->activeSelf());
}

TEST(FadeHold, AHoldThatNoLoadEndsLetsGoWithAWarning) {
    FadeWorld w;
    LogCapture log;
    GameObject* fade = w.Fade();
    const float limit = fade->GetComponent<FadeAnimController>()->maxHoldSeconds;
    GameManager::Instance->ShowFadeUntilLoad();
    w.Run(limit - 0.1f);
    EXPECT_FLOAT_EQ(w.Cover(), 1.f);
    w.Run(0.8f);
    EXPECT_FALSE(fade->activeSelf()) << "the overlay swallows every tap: it cannot stay for good";
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "no scene was loaded"));
    EXPECT_FALSE(w.SceneHas("FadeHoldsUntilLoad"));
}

// The dressing room's load comes at 1 s, on the fade's full cover only when
// no frame is late. With a late frame it still finds the overlay closed.
TEST(FadeHold, ChoosingAPrincessCoversTheLoadEvenWhenItsFrameIsLate) {
    FadeWorld w;
    GameManager::Instance->LoadPrincesScene(0, 0, 0, 0, 0);
    w.Run(0.95f);
    w.engine.Step(0.1f);  // a slow frame: the load comes at 1.05 s
    EXPECT_FLOAT_EQ(w.Cover(), 1.f);
    w.engine.Step(ShellWorld::kDt);
    ASSERT_TRUE(w.SceneHas("Dressing room"));
    w.Run(0.6f);
    EXPECT_FALSE(w.Fade()->activeSelf());
}

}  // namespace
