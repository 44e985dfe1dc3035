// The shell's small components: the timed hider, the scene-jump button, the
// fade overlay, the dressing room's clip list and a title without a game
// manager.
#include <gtest/gtest.h>

#include "platform/anim/Animator.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "shell/FadeAnimController.h"
#include "shell/HideInSeconds.h"
#include "shell/SoundListGame.h"
#include "shell/SplashManager.h"
#include "shell/TestButtonGoToScene.h"
#include "tests/ads/AdsTestKit.h"
#include "tests/shell/ShellFixture.h"

using namespace rl;
using rl::testing::ShellWorld;

namespace {

struct HideCase {
    const char* label;
    // Counted in game time from the activation, and the object goes only after strictly more than
    // this.
    float seconds;
    // Chooses the ending: true destroys the object for good, false merely deactivates it, so that
    // it can be shown and timed again.
    bool destroy;
};
// Test logs name a case by its label, not by its bytes.
void PrintTo(const HideCase& c, std::ostream* os) { *os << c.label; }


class HideInSecondsTiming : public ::testing::TestWithParam<HideCase> {};

TEST_P(HideInSecondsTiming, GoesOnlyOnceStrictlyMoreThanItsSecondsHavePassedSinceItWasShown) {
    const HideCase c = GetParam();
    ShellWorld w;
    w.Run(1.f);  // the timer counts from activation, not from the start of the game
    auto* object = GameObject::Create("Hint");
    // In the destroying case the raw pointer dangles after the deadline; this handle turns false
    // instead and is what the test may ask.
    Ref<GameObject> handle(object);
    // Hidden before the component is added, so the activation further down is what starts the
    // timer.
    object->SetActive(false);
    auto* hide = object->AddComponent<HideInSeconds>();
    hide->seconds = c.seconds;
    hide->destroy = c.destroy;
    w.engine.Step(ShellWorld::kDt);
    object->SetActive(true);
    const double shown = w.engine.time();
    // The component keeps its start as a float, so the double clock is narrowed the same way
    // before comparing.
    EXPECT_DOUBLE_EQ(hide->timeStart(), static_cast<float>(shown));

    // The margin of 0.02 s is slightly more than a frame of 1/60 s. With 0.5 s, frame 30 lands on
    // the deadline itself and does not count as past it; frame 31, at about 0.517 s, does, and
    // still fits before the second check at 0.52 s.
    w.RunUntil(shown + c.seconds - 0.02);
    ASSERT_TRUE(handle);
    EXPECT_TRUE(object->activeSelf());
    w.RunUntil(shown + c.seconds + 0.02);
    if (c.destroy) {
        EXPECT_FALSE(handle);
        // Nothing after this may run for a destroyed object, because the rest goes through the raw
        // pointer.
        return;
    }
    ASSERT_TRUE(handle);
    EXPECT_FALSE(object->activeSelf());

    // Shown again, it counts again.
    w.Run(0.5f);
    // The half second spent hidden must not count: the new deadline is measured from this
    // activation.
    object->SetActive(true);
    const double again = w.engine.time();
    w.RunUntil(again + c.seconds - 0.02);
    EXPECT_TRUE(object->activeSelf());
    w.RunUntil(again + c.seconds + 0.02);
    EXPECT_FALSE(object->activeSelf());
}

INSTANTIATE_TEST_SUITE_P(Shell, HideInSecondsTiming,
                         ::testing::Values(HideCase{"Hides", 0.5f, false}, HideCase{"Destroys", 0.5f, true},
                                           HideCase{"HidesAfterLonger", 2.f, false}),
                         [](const auto& info) { return info.param.label; });

TEST(TestButtonGoToScene, LoadsItsSceneAsTheOnlyOne) {
    ShellWorld w;
    SceneManager::Register("MainMenu", [](Scene&) { GameObject::Create("menu"); });
    SceneManager::Register("Elsewhere", [](Scene&) { GameObject::Create("elsewhere"); });
    SceneManager::LoadScene("Elsewhere");
    // Held as a handle, so the test can see that the old scene's object is gone after the switch,
    // not just that a new scene is active.
    Ref<GameObject> old = GameObject::Find("elsewhere");
    auto* jump = GameObject::Create("Jump")->AddComponent<TestButtonGoToScene>();
    EXPECT_EQ(jump->m_sceneToGo, "MainMenu");
    // A true result means that the method was found under this name. The switch is checked after
    // the next frame.
    EXPECT_TRUE(jump->CallMethod("GoToScene"));  // buttons and timed calls reach it by name
    w.engine.Step(ShellWorld::kDt);
    EXPECT_EQ(SceneManager::ActiveScene()->name(), "MainMenu");
    EXPECT_FALSE(old);
    EXPECT_NE(GameObject::Find("menu"), nullptr);
}

TEST(FadeAnimController, EachActivationRemovesTheBannerAndTheAnimationEndHidesIt) {
    ShellWorld w;
    auto* ads = GameObject::Create("AdsManager")->AddComponent<Vesperlin::AdsManager>();
    // Gives the fade something to remove; without a wished banner the NONE expected later would
    // prove nothing.
    ads->ShowBanner(false);
    ASSERT_EQ(Vesperlin::AdsManagerTestAccess::WishedBanner(*ads), Vesperlin::BannerType::NORMAL);

    auto* fade = GameObject::Create("Fade");
    // Added to a hidden object, the controller first becomes active with the explicit activation
    // below, after the banner was asked for.
    fade->SetActive(false);
    fade->AddComponent<FadeAnimController>();
    auto* animator = fade->AddComponent<Animator>();
    // The end of the clip calls Disable by name, which must match the controller's method. At 0.4
    // s, the object is still up after the first 0.3 s and gone after a further 0.2 s.
    animator->AddState("Fade", AnimationClip("Fade").SetLength(0.4f).OnEnd("Disable"));

    fade->SetActive(true);
    EXPECT_EQ(Vesperlin::AdsManagerTestAccess::WishedBanner(*ads), Vesperlin::BannerType::NONE);
    w.Run(0.3f);
    EXPECT_TRUE(fade->activeSelf());
    w.Run(0.2f);
    EXPECT_FALSE(fade->activeSelf());

    // Every activation plays it once more.
    ads->ShowBanner(true);
    // The banner was asked for again just before, so finding NONE a second time shows that the
    // removal happens per activation and not just once.
    fade->SetActive(true);
    EXPECT_EQ(Vesperlin::AdsManagerTestAccess::WishedBanner(*ads), Vesperlin::BannerType::NONE);
    w.Run(0.3f);
    EXPECT_TRUE(fade->activeSelf());
    w.Run(0.2f);
    EXPECT_FALSE(fade->activeSelf());
}

TEST(FadeAnimController, WithoutAnAdsManagerItStillFades) {
    ShellWorld w;
    auto* fade = GameObject::Create("Fade");
    // Calls directly what the end of the animation would call, so no Animator is needed here.
    fade->AddComponent<FadeAnimController>()->Disable();
    EXPECT_FALSE(fade->activeSelf());
    fade->SetActive(true);
    EXPECT_TRUE(fade->activeSelf());
}

TEST(SoundListGame, TheLastCreatedIsTheInstance) {
    ShellWorld w;
    auto* first = GameObject::Create("a")->AddComponent<SoundListGame>();
    EXPECT_EQ(SoundListGame::Instance.Get(), first);
    auto* second = GameObject::Create("b")->AddComponent<SoundListGame>();
    EXPECT_EQ(SoundListGame::Instance.Get(), second);
    // The first object is still alive at this point, yet the instance becomes empty: it does not
    // fall back to an earlier one.
    DestroyImmediate(&second->gameObject());
    EXPECT_FALSE(SoundListGame::Instance) << "no stale instance once the registered one is gone";
}

TEST(SplashManager, WithoutAGameManagerTheTitleSaysSoAndStillLeads) {
    ShellWorld w;
    LogCapture log;
    GameObject* title;
    GameObject* menu;
    {
        BuildBatch batch;
        title = GameObject::Create("Title");
        menu = GameObject::Create("SelectionMenu");
        menu->SetActive(false);
        title->AddComponent<SplashManager>()->selectionMenu = menu;
    }
    // The three spans add up to 1.8 s for the title's way to the menu, and the last 0.05 s is
    // margin for whole frames.
    w.RunUntil(0.5 + 0.8 + 0.5 + 0.05);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "SplashManager: no GameManager"));
    EXPECT_FALSE(title->activeSelf());
    EXPECT_TRUE(menu->activeSelf());
}

}  // namespace
