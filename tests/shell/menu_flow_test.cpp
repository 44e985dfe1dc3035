// The "MainMenu" and "PrincessGame" scenes as built for the game: the title's
// timed steps, the sound switch, the grown-ups' button, choosing a princess
// and coming back.
#include <gtest/gtest.h>

#include <set>
#include <tuple>

#include "ads/AdsManager.h"
#include "game/scenes/MainMenuScene.h"
#include "game/scenes/PrincessGameScene.h"
#include "game/scenes/PrincessPieces.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/ScrollRect.h"
#include "shell/MainMenuController.h"
#include "shell/UIBodyInfo.h"
#include "platform/anim/Animator.h"
#include "platform/device/Device.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Settings.h"
#include "platform/ui/Button.h"
#include "platform/ui/EventSystem.h"
#include "shell/AudioManager.h"
#include "shell/GameManager.h"
#include "shell/SoundListGame.h"
#include "shell/SoundSynth.h"
#include "tests/shell/ShellFixture.h"

using namespace rl;
using rl::testing::ShellWorld;
using rl::testing::TempDir;

namespace {

// These paths name objects as the scene builders create them. The second and third repeat the
// first, so renaming a level means changing all three; Cards() reads the children of kRow, while
// taps go to the Button below the card.
constexpr const char* kRow = "Canvas/SelectionMenu/Princesses/Content";
constexpr const char* kCard0 = "Canvas/SelectionMenu/Princesses/Content/Princess 0";
constexpr const char* kCard0Button = "Canvas/SelectionMenu/Princesses/Content/Princess 0/Button";

// How the first title of the run meets the ads framework's launch cover.
enum class Launch {
    NoAppOpenAds,  // the title's own steps: the ads manager uses no app-open ads
    Covered,       // as built for the game: the cover holds the title back
    NoAdsManager,  // a build without the ads manager
};

// Each Game is a whole fresh run: it loads the main menu and plays exactly one frame, so a test
// starts with the title already on screen. Tests drive it by path with Tap() and Shown() and move
// time on with Run() or RunToSceneTime().
struct Game : ShellWorld {
    // Engine time right after the first step. It is the zero point of RunToSceneTime(), so
    // expected moments can be written as seconds of the title scene whatever the engine clock read
    // before.
    double firstFrame = 0;
    // Counts runs of the dressing room's builder, which lets a test tell one scene load from two
    // even when both end in the same scene.
    int dressingRoomBuilds = 0;

    // The order matters. Both scenes are registered before the first load, and the launch variant
    // is applied between LoadScene and the first Step, because after that step the cover would
    // already have made its decision. Covered changes nothing.
    explicit Game(const std::string& settingsFile = {}, Launch launch = Launch::NoAppOpenAds)
        : ShellWorld(settingsFile) {
        EventSystem::Current().Reset();
        SceneManager::Register("MainMenu", BuildMainMenuScene);
        // The builder keeps a pointer to this Game for its counter, so the fixture must stay at
        // its address for as long as the scene can be loaded.
        SceneManager::Register("PrincessGame", [this](Scene& scene) {
            ++dressingRoomBuilds;
            BuildPrincessGameScene(scene);
        });
        SceneManager::LoadScene("MainMenu");
        // Built at once, before its first frame: the cover has not looked yet.
        Vesperlin::AdsManager* ads = Vesperlin::AdsManager::Instance();
        if (launch == Launch::NoAppOpenAds && ads) ads->m_useAppOpenAd = false;
        if (launch == Launch::NoAdsManager && ads) DestroyImmediate(&ads->gameObject());
        engine.Step(kDt);
        firstFrame = engine.time();
    }
    ~Game() { EventSystem::Current().Reset(); }

    // Looks through the loaded scenes in turn and returns the first match. A missing path records
    // a test failure but does not stop the test, so a caller that dereferences the result needs
    // its own check.
    GameObject* Object(const std::string& path) {
        for (Scene* s : SceneManager::LoadedScenes())
            if (GameObject* found = s->Find(path)) return found;
        ADD_FAILURE() << "no object at " << path;
        return nullptr;
    }
    // Tells whether the object and its parents are active. Since a missing object is already a
    // failure in Object(), EXPECT_FALSE(Shown(path)) demands an object that exists and is hidden,
    // and a misspelt path cannot pass as hidden.
    bool Shown(const std::string& path) {
        GameObject* g = Object(path);
        return g && g->activeInHierarchy();
    }
    // Presses the button directly, without a raycast, so anything drawn on top of it goes
    // unnoticed; a test about covered buttons has to ask EventSystem::Raycast itself. The ASSERT
    // leaves only this function, and the calling test continues.
    void Tap(const std::string& path) {
        GameObject* g = Object(path);
        Button* b = g ? g->GetComponent<Button>() : nullptr;
        ASSERT_NE(b, nullptr) << path << " is no button";
        b->Press();
    }
    // From the first frame of the scene, in game seconds.
    void RunToSceneTime(double t) { RunUntil(firstFrame + t); }
    int GameManagers() { return static_cast<int>(FindObjectsOfType<GameManager>(true).size()); }
    // Looks for a source that both holds the glitter clip and is playing. The clip alone is not
    // enough, as a stopped source can still hold it, and empty entries in the list are skipped.
    bool GlitterPlaying() {
        for (auto& s : AudioManager::Instance->fxSources())
            if (s && s->clip() == SoundSynth::Clip(GameSound::GlitterLoop) && s->isPlaying()) return true;
        return false;
    }
};

// Each timed step is caught between two looks 0.02 s either side of it: 1.28 and 1.32 for the fade
// at 1.3 s, then 1.78 and 1.82 for the menu at 1.3 + 0.5 = 1.8 s. A change to either delay must
// move its pair.
TEST(MenuFlow, TheTitleStaysOnePointThreeSecondsThenFadesAndTheMenuFollowsHalfASecondLater) {
    Game g;
    EXPECT_TRUE(g.Shown("Canvas/Title"));
    EXPECT_TRUE(g.Shown("Canvas/Title/SafeArea/Play"));
    EXPECT_FALSE(g.Shown("Canvas/SelectionMenu"));
    EXPECT_FALSE(g.Shown("GameManager/Fade"));
    EXPECT_TRUE(g.GlitterPlaying());
    AudioSource* music = AudioManager::Instance->musicSource();
    EXPECT_TRUE(music->isPlaying());
    EXPECT_EQ(music->clip(), SoundSynth::Clip(GameSound::MenuMusic));

    g.RunToSceneTime(1.28);
    EXPECT_FALSE(g.Shown("GameManager/Fade"));
    EXPECT_FALSE(GameManager::Instance->fromFade) << "OpenGame at 0.5 s has already turned the title's transition off";
    g.RunToSceneTime(1.32);
    EXPECT_TRUE(g.Shown("GameManager/Fade"));
    // The fade has begun but the title stays active beneath it; title and menu change places only
    // half a second later, behind the overlay.
    EXPECT_TRUE(g.Shown("Canvas/Title"));
    g.RunToSceneTime(1.78);
    EXPECT_TRUE(g.Shown("Canvas/Title"));
    EXPECT_FALSE(g.Shown("Canvas/SelectionMenu"));
    g.RunToSceneTime(1.82);
    EXPECT_FALSE(g.Shown("Canvas/Title"));
    EXPECT_TRUE(g.Shown("Canvas/SelectionMenu"));
    EXPECT_TRUE(g.Shown(kCard0));

    // The overlay's animation hides it again at its end.
    g.RunToSceneTime(2.4);
    EXPECT_FALSE(g.Shown("GameManager/Fade"));
}

// The first title of a run, with the game's app-open ads: a fresh device's
// first launch shows no ad, so the cover stays its two seconds. Under it the
// title takes no taps, a tap on the screen lands on the cover, and the
// title's own steps wait; after it they run as ever, from there.
TEST(MenuFlow, TheFirstTitleWaitsUnderTheLaunchCoverAndThenGoesOnAsEver) {
    Game g({}, Launch::Covered);
    ASSERT_TRUE(g.Shown("LaunchCover/Cover"));
    EXPECT_TRUE(g.Shown("Canvas/Title/SafeArea/Play"));
    // The layout is brought up to date first, because the screen rectangle read below is used to
    // choose the point of the tap.
    Canvas::UpdateAll();
    GameObject* play = g.Object("Canvas/Title/SafeArea/Play");
    ASSERT_NE(play, nullptr);
    const std::optional<Rect> at = RectOf(*play)->ScreenRect();
    ASSERT_TRUE(at.has_value());
    // Aims at the middle of Play, where a finger would land. The button is active there, so the
    // test passes only if the cover is found ahead of it.
    const RaycastHit hit = EventSystem::Raycast({at->x + at->w / 2, at->y + at->h / 2});
    ASSERT_NE(hit.graphic, nullptr);
    EXPECT_EQ(hit.graphic->gameObject().Path(), "LaunchCover/Cover") << "the cover takes the tap";
    for (const char* path : {"Canvas/Title/SafeArea/Play", "Canvas/Title/SafeArea/Sound", "Canvas/Title/SafeArea/Parental"})
        EXPECT_FALSE(g.Object(path)->GetComponent<Button>()->interactable) << path;
    // Tap() goes past the raycast, so this checks the second barrier by itself: the button that is
    // not interactable has to ignore a press even when one reaches it.
    g.Tap("Canvas/Title/SafeArea/Parental");
    EXPECT_FALSE(g.Shown("ParentalGate")) << "a press meant for the title does nothing under the cover";

    // At 1.9 s an uncovered title would have been fading since 1.3 s, so a hidden fade here shows
    // that its steps are held back and not merely hidden by the cover.
    g.RunToSceneTime(1.9);
    EXPECT_TRUE(g.Shown("LaunchCover/Cover"));
    EXPECT_FALSE(g.Shown("GameManager/Fade")) << "the title's 1.3 s step has not begun";
    g.RunToSceneTime(2.05);
    EXPECT_FALSE(g.Shown("LaunchCover/Cover"));
    EXPECT_TRUE(g.Object("Canvas/Title/SafeArea/Play")->GetComponent<Button>()->interactable);
    // The title's delays now count from the release: no fade at 2.0 + 1.28 = 3.28 s, a fade by
    // 3.36 s and the menu by 3.86 s. The later looks leave 0.06 s instead of 0.02 s, so a slightly
    // late release still passes.
    const double released = 2.0;  // the cover's two seconds from the first frame
    g.RunToSceneTime(released + 1.28);
    EXPECT_FALSE(g.Shown("GameManager/Fade"));
    g.RunToSceneTime(released + 1.36);
    EXPECT_TRUE(g.Shown("GameManager/Fade"));
    g.RunToSceneTime(released + 1.86);
    EXPECT_FALSE(g.Shown("Canvas/Title"));
    EXPECT_TRUE(g.Shown("Canvas/SelectionMenu"));
}

// Without app-open ads, or without an ads manager at all, there is no cover:
// the title takes taps in its first frame and keeps its own timing.
TEST(MenuFlow, WithoutAppOpenAdsTheTitleTakesTapsFromItsFirstFrame) {
    // Each pass builds its own Game, and the previous one is destroyed at the end of its pass, so
    // the two variants share no fixture.
    for (Launch launch : {Launch::NoAppOpenAds, Launch::NoAdsManager}) {
        SCOPED_TRACE(launch == Launch::NoAdsManager ? "no ads manager" : "no app-open ads");
        Game g({}, launch);
        // The cover object must exist in both variants, even with the ads manager destroyed,
        // because Shown() reports a missing path as a failure.
        EXPECT_FALSE(g.Shown("LaunchCover/Cover"));
        EXPECT_TRUE(g.Object("Canvas/Title/SafeArea/Play")->GetComponent<Button>()->interactable);
        g.Tap("Canvas/Title/SafeArea/Parental");
        EXPECT_TRUE(g.Shown("ParentalGate"));
        g.RunToSceneTime(1.28);
        EXPECT_FALSE(g.Shown("GameManager/Fade"));
        g.RunToSceneTime(1.32);
        EXPECT_TRUE(g.Shown("GameManager/Fade")) << "the title's own 1.3 s step";
    }
}

TEST(MenuFlow, PlayTappedEarlyLeavesOnceAndTheTimedStepThenDoesNothing) {
    Game g;
    g.RunToSceneTime(0.2);
    // The tap at 0.2 s has to bring the fade between 0.98 and 1.02 s, about 0.8 s after it, and
    // the menu by 1.52 s, half a second after the fade. All of this differs from the untouched
    // schedule of 1.3 and 1.8 s.
    g.Tap("Canvas/Title/SafeArea/Play");
    g.RunToSceneTime(0.98);
    EXPECT_FALSE(g.Shown("GameManager/Fade"));
    g.RunToSceneTime(1.02);
    EXPECT_TRUE(g.Shown("GameManager/Fade"));
    g.RunToSceneTime(1.52);
    EXPECT_TRUE(g.Shown("Canvas/SelectionMenu"));
    EXPECT_FALSE(g.Shown("Canvas/Title"));
    // Nothing of the title's own schedule is left to run.
    g.RunToSceneTime(2.6);
    EXPECT_FALSE(g.Shown("GameManager/Fade"));
    EXPECT_TRUE(g.Shown("Canvas/SelectionMenu"));
}

// With the game's app-open ads: the first title is covered (its first two
// seconds), the menu it comes back to later in the run is not.
TEST(MenuFlow, ThePrincessGoesToTheDressingRoomAndBackSkipsTheTitleWithoutGlitter) {
    Game g({}, Launch::Covered);
    g.RunToSceneTime(2 + 4.2);  // after the cover, the row has come to rest on the first princess
    // Kept only to be compared after the scene loads: the same manager has to survive both trips,
    // and the copy built with the returning menu has to give way to it.
    GameManager* gm = GameManager::Instance.Get();
    g.Tap(kCard0Button);
    g.Run(0.2f);
    g.Tap(kCard0Button);  // children tap again: still one trip
    // This is 1.05 s after the first tap, enough for the trip to have happened. The further 0.3 s
    // below gives a load caused by the second tap time to show up in dressingRoomBuilds.
    g.Run(0.85f);
    ASSERT_EQ(SceneManager::ActiveScene()->name(), "PrincessGame");
    g.Run(0.3f);
    EXPECT_EQ(g.dressingRoomBuilds, 1);
    EXPECT_EQ(GameManager::Instance.Get(), gm);
    EXPECT_FALSE(g.GlitterPlaying());
    ASSERT_TRUE(SoundListGame::Instance);
    g.Run(0.5f);
    EXPECT_EQ(AudioManager::Instance->musicSource()->clip(), SoundSynth::Clip(GameSound::DressingMusic));

    g.Tap("MainCanvas/SafeArea/backButtonSeleccion");
    g.Tap("MainCanvas/SafeArea/backButtonSeleccion");  // a second tap during the fade is no second trip
    EXPECT_TRUE(g.Shown("GameManager/Fade"));
    // The way back is caught between two looks as well: still the dressing room 0.65 s after the
    // tap, the main menu at 0.75 s.
    g.Run(0.65f);
    ASSERT_EQ(SceneManager::ActiveScene()->name(), "PrincessGame");
    g.Run(0.1f);
    ASSERT_EQ(SceneManager::ActiveScene()->name(), "MainMenu");
    g.engine.Step(ShellWorld::kDt);  // the menu's first frame
    EXPECT_FALSE(g.Shown("Canvas/Title"));
    EXPECT_TRUE(g.Shown("Canvas/SelectionMenu"));
    EXPECT_FALSE(g.Shown("LaunchCover/Cover")) << "one cover a run";
    EXPECT_EQ(g.GameManagers(), 1) << "the scene's own copy destroyed itself";
    EXPECT_EQ(GameManager::Instance.Get(), gm);
    g.Run(1.f);
    EXPECT_FALSE(g.GlitterPlaying());
    EXPECT_EQ(AudioManager::Instance->musicSource()->clip(), SoundSynth::Clip(GameSound::MenuMusic));
    // Together with the second before it, this runs the returned menu for over four seconds, far
    // beyond the 1.8 s in which a first title completes its steps.
    g.Run(3.f);
    EXPECT_TRUE(g.Shown("Canvas/SelectionMenu")) << "the title does not come back by itself";
}

// The result follows the order of the row's children, so index 0 is the princess who comes to rest
// in the middle. A child without a UIBodyInfo gives a null entry, a missing row gives an empty
// list, and the pointers last only as long as the scene.
std::vector<UIBodyInfo*> Cards(Game& g) {
    std::vector<UIBodyInfo*> out;
    if (GameObject* row = g.Object(kRow))
        for (auto& card : row->children()) out.push_back(card->GetComponent<UIBodyInfo>());
    return out;
}

// Returns the highest sorting order at or below the object, or -1000 if nothing there has a higher
// one. The starting value must therefore stay below the orders in real use.
int MaxOrder(GameObject* object) {
    int most = -1000;
    for (auto* sr : object->GetComponentsInChildren<SpriteRenderer>(true)) most = std::max(most, sr->sortingOrder);
    return most;
}

TEST(MenuFlow, TheRowGlidesInAndRestsWithTheFirstPrincessInTheMiddleTakingTheTaps) {
    Game g;
    g.RunToSceneTime(1.82);
    ASSERT_TRUE(g.Shown("Canvas/SelectionMenu"));
    RectTransform* row = RectOf(*g.Object(kRow));
    EXPECT_LT(row->anchoredPosition.x, -3600.f) << "the glide has just begun";
    auto* scroll = g.Object("Canvas/SelectionMenu/Princesses")->GetComponent<ScrollRect>();
    // A zero offset means that the scroll view sees nothing to correct. Otherwise it would pull
    // the row back to its bounds while the glide is moving it.
    EXPECT_EQ(scroll->CalculateOffset({}), Vec2{}) << "the row starts inside the view's bounds: the view leaves it alone";

    g.RunToSceneTime(4.2);
    EXPECT_FALSE(MainMenuController::Instance->activateAutoScroll);
    // At rest the row may stop up to 10 units short on the left but must not pass 0, so the glide
    // may not overshoot.
    EXPECT_GT(row->anchoredPosition.x, -10.f);
    EXPECT_LE(row->anchoredPosition.x, 0.f);
    EXPECT_EQ(scroll->CalculateOffset({}), Vec2{});
    const auto cards = Cards(g);
    ASSERT_GE(cards.size(), 4u);
    GameObject* first = &cards[0]->gameObject();
    // Gathers the highest order found on the other cards, so that one comparison with the front
    // body covers all of them.
    int behind = -1000;
    for (size_t i = 0; i < cards.size(); ++i) {
        SCOPED_TRACE(::testing::Message() << "card " << i);
        // Only the middle card may take taps and carry an outline; a neighbour that also took taps
        // could start the wrong princess.
        EXPECT_EQ(cards[i]->button->raycastTarget, i == 0);
        EXPECT_EQ(cards[i]->bodyoutline->activeSelf(), i == 0);
        if (i > 0) behind = std::max(behind, MaxOrder(&cards[i]->gameObject()));
    }
    int frontBody = cards[0]->bodyPoint->children()[0]->GetComponent<SpriteRenderer>()->sortingOrder;
    EXPECT_GT(frontBody, behind) << "the centre princess is drawn over every other card";
    EXPECT_NEAR(first->transform().localScale().x, 0.9f, 0.01f);

    // Within the card, the dressing room's order: hair behind the body, the
    // head over the body, the hair's front over the dress.
    auto order = [&](GameObject* group, const char* child) {
        GameObject* shown = group->children()[UIBodyInfo::ActiveChildIndex(group)].get();
        for (auto& c : shown->children())
            if (c->name() == child) return c->GetComponent<SpriteRenderer>()->sortingOrder;
        return shown->GetComponent<SpriteRenderer>()->sortingOrder;
    };
    UIBodyInfo* c0 = cards[0];
    const int body = order(c0->bodyPoint.Get(), ""), head = order(c0->bodyPoint.Get(), "head");
    const int back = order(c0->hairPoint.Get(), "back"), front = order(c0->hairPoint.Get(), "front");
    const int dress = order(c0->dressPoint.Get(), ""), eyes = order(c0->eyePoint1.Get(), "");
    // The comparisons form the chain hair back, body, head, eyes, hair front. The dress is tied
    // only to the hair's front here; its place against the body is not tested.
    EXPECT_LT(back, body);
    EXPECT_LT(body, head);
    EXPECT_LT(head, eyes);
    EXPECT_LT(dress, front);
    EXPECT_LT(eyes, front);

    // Even the smallest card is a target for a small finger: 120 px at 1080p.
    Canvas::UpdateAll();
    // Scales the wanted size to this view's height: 120 * 720 / 1080 = 80 px. The shorter side of
    // the button is what has to reach it.
    const float minTarget = 120.f * 720 / 1080;  // the tests' 1280x720 view
    auto small = RectOf(cards[1]->button->gameObject())->ScreenRect();
    ASSERT_TRUE(small.has_value());
    EXPECT_GE(std::min(small->w, small->h), minTarget);
}

// The row need not be at rest for this, so the test looks as soon as the menu is up. It reads
// which child of each group is active and treats those indices as the princess's look.
TEST(MenuFlow, EveryCardIsADifferentPrincessHoldingTheDressingRoomsVariants) {
    Game g;
    g.RunToSceneTime(1.82);
    const auto cards = Cards(g);
    ASSERT_GE(cards.size(), 4u);
    const auto& colours = princess::Colours();
    std::set<std::tuple<int, int, int, int, int>> looks;
    std::set<int> skins, hair;
    for (size_t i = 0; i < cards.size(); ++i) {
        SCOPED_TRACE(::testing::Message() << "card " << i);
        UIBodyInfo* c = cards[i];
        // Pairs each group with the number of variants it must hold. The numbers come from the
        // shared palette and constants, so adding a colour or a dress there makes this test expect
        // it on each card.
        const std::pair<GameObject*, size_t> groups[] = {
            {c->bodyPoint.Get(), colours.skins.size()}, {c->eyePoint1.Get(), colours.irises.size()},
            {c->eyePoint2.Get(), colours.irises.size()}, {c->eyeBrowspoint.Get(), size_t(princess::kBrows)},
            {c->hairPoint.Get(), size_t(princess::kHairStyles)}, {c->dressPoint.Get(), size_t(princess::kDresses)}};
        for (auto [group, count] : groups) {
            ASSERT_NE(group, nullptr);
            EXPECT_EQ(group->children().size(), count) << group->name();
            // Adding up the active flags catches both mistakes: 0 would leave a part missing, and
            // 2 would draw two variants over each other.
            int shown = 0;
            for (auto& v : group->children()) shown += v->activeSelf();
            EXPECT_EQ(shown, 1) << group->name();
        }
        const int eye = UIBodyInfo::ActiveChildIndex(c->eyePoint1.Get());
        EXPECT_EQ(UIBodyInfo::ActiveChildIndex(c->eyePoint2.Get()), eye) << "both eyes alike";
        const int skin = UIBodyInfo::ActiveChildIndex(c->bodyPoint.Get());
        const int style = UIBodyInfo::ActiveChildIndex(c->hairPoint.Get());
        // Only one eye goes into the look, since both were just compared. A set drops duplicates,
        // so two equal princesses would leave fewer looks than cards.
        looks.insert({skin, eye, UIBodyInfo::ActiveChildIndex(c->eyeBrowspoint.Get()), style,
                      UIBodyInfo::ActiveChildIndex(c->dressPoint.Get())});
        skins.insert(skin);
        hair.insert(style);
    }
    EXPECT_EQ(looks.size(), cards.size()) << "no two princesses alike";
    // The first and the last skin of the palette must both appear in the row. The last index is
    // taken from the palette's size, so it moves with a longer list.
    EXPECT_TRUE(skins.count(0) && skins.count(static_cast<int>(colours.skins.size()) - 1)) << "light to dark";
    EXPECT_TRUE(hair.count(0) && hair.count(2) && hair.count(3)) << "straight, curly and coily hair";
}

// A return to the title differs from the first start: fromFade is set, and the title then has to
// stay until Play is pressed instead of leaving by its own steps.
TEST(MenuFlow, TheBackArrowReturnsToTheTitleAndPlayGlidesTheRowInAgain) {
    Game g;
    g.RunToSceneTime(4.2);
    g.Tap("Canvas/SelectionMenu/SafeArea/Back");
    EXPECT_TRUE(g.Shown("GameManager/Fade"));
    EXPECT_TRUE(GameManager::Instance->fromFade);
    g.Run(0.55f);
    EXPECT_TRUE(g.Shown("Canvas/Title"));
    EXPECT_FALSE(g.Shown("Canvas/SelectionMenu"));
    // Two seconds would be enough for both automatic steps at 1.3 and 1.8 s, so a title still on
    // screen proves that they did not run.
    g.Run(2.f);
    EXPECT_TRUE(g.Shown("Canvas/Title")) << "the title waits for Play this time";
    g.Tap("Canvas/Title/SafeArea/Play");
    // Play needs about 0.8 s to the fade and 0.5 s more to the menu, so 1.35 s looks at the row
    // some 0.05 s into its glide. That is later than the 0.02 s of the first glide's test, hence
    // the looser limit of -3000 instead of -3600.
    g.Run(1.35f);
    ASSERT_TRUE(g.Shown("Canvas/SelectionMenu"));
    EXPECT_LT(RectOf(*g.Object(kRow))->anchoredPosition.x, -3000.f) << "gliding in from the far left again";
    EXPECT_TRUE(MainMenuController::Instance->activateAutoScroll);
}

// The two scopes are two runs of the game on one settings file. The first Game is gone before the
// second is built, and the directory outlives both.
TEST(MenuFlow, SoundSwitchedOffStartsTheNextRunOnTheSoundOffFaceAndSilent) {
    TempDir dir;
    const std::string file = dir.File("settings.json");
    {
        Game g(file);
        EXPECT_TRUE(g.Shown("Canvas/Title/SafeArea/Sound/SoundOn"));
        EXPECT_FALSE(g.Shown("Canvas/Title/SafeArea/Sound/SoundOff"));
        g.Tap("Canvas/Title/SafeArea/Sound");
        EXPECT_FALSE(g.Shown("Canvas/Title/SafeArea/Sound/SoundOn"));
        EXPECT_TRUE(g.Shown("Canvas/Title/SafeArea/Sound/SoundOff"));
        EXPECT_EQ(AudioManager::Instance->musicSource()->volume(), 0.f);
    }
    {
        Game g(file);
        EXPECT_FALSE(g.Shown("Canvas/Title/SafeArea/Sound/SoundOn"));
        EXPECT_TRUE(g.Shown("Canvas/Title/SafeArea/Sound/SoundOff"));
        EXPECT_FALSE(AudioManager::Instance->GetVolume());
        EXPECT_EQ(AudioManager::Instance->musicSource()->volume(), 0.f);
        g.Tap("Canvas/Title/SafeArea/Parental");  // its click comes out silent
        // Every effect source is checked, including the one for the click made after the start, so
        // new sources have to pick up the stored switch too.
        for (auto& s : AudioManager::Instance->fxSources()) EXPECT_EQ(s->volume(), 0.f) << s->clip()->name();

        g.Tap("Canvas/Title/SafeArea/Sound");
        EXPECT_TRUE(g.Shown("Canvas/Title/SafeArea/Sound/SoundOn"));
        // The default of -1 keeps a missing entry from passing as sound on.
        EXPECT_EQ(Settings::GetInt("PP_SOUND", -1), 1);
    }
}

// The gate opens within the tap itself, while its closing is given 0.3 s before the test looks.
TEST(MenuFlow, TheGrownUpsButtonOpensTheGateAndItsCrossClosesIt) {
    Game g;
    EXPECT_FALSE(g.Shown("ParentalGate"));
    g.Tap("Canvas/Title/SafeArea/Parental");
    EXPECT_TRUE(g.Shown("ParentalGate"));
    EXPECT_TRUE(g.Shown("ParentalGate/Numeros"));
    g.Tap("ParentalGate/Numeros/Close");
    g.Run(0.3f);
    EXPECT_FALSE(g.Shown("ParentalGate"));
}

TEST(MenuFlow, ThePlayButtonSwellsGentlyWhileItWaits) {
    Game g;
    GameObject* play = g.Object("Canvas/Title/SafeArea/Play");
    ASSERT_NE(play, nullptr);
    // The starting values lie outside the expected range, so the first frame replaces both.
    // Sampling each of the 60 frames then finds the extremes without knowing where the swell
    // begins.
    float smallest = 2, largest = 0;
    for (int i = 0; i < 60; ++i) {
        g.engine.Step(ShellWorld::kDt);
        smallest = std::min(smallest, play->transform().localScale().x);
        largest = std::max(largest, play->transform().localScale().x);
    }
    EXPECT_LT(smallest, 1.01f);
    EXPECT_GT(largest, 1.04f);
    EXPECT_LE(largest, 1.07f) << "a swell, not a jump";
}

// Configures the device for one test and puts the defaults back after it.
struct DeviceScreen {
    DeviceScreen(int w, int h, std::optional<Rect> safe) {
        DeviceConfig c;
        c.screenWidth = w;
        c.screenHeight = h;
        c.headless = true;
        c.safeArea = safe;
        std::string error;
        // EXPECT is used because an ASSERT cannot return from a constructor. A refused
        // configuration is reported, and the test carries on.
        EXPECT_TRUE(Device::Configure(c, error)) << error;
    }
    ~DeviceScreen() {
        DeviceConfig c;
        c.headless = true;
        std::string error;
        Device::Configure(c, error);
    }
};

TEST(MenuFlow, CornerControlsStayInsideTheSafeAreaAndLargeEnoughForSmallFingers) {
    // The tests' game view is 1280x720 (no renderer): a notch takes 60 px on
    // the left and the right, and 40 px at the top.
    const Rect safe{60, 0, 1160, 680};
    DeviceScreen screen(1280, 720, safe);
    Game g;
    Canvas::UpdateAll();
    const float minTarget = 120.f * 720 / 1080;  // 120 px at 1080p
    for (const char* path : {"Canvas/Title/SafeArea/Sound", "Canvas/Title/SafeArea/Parental", "Canvas/Title/SafeArea/Play"}) {
        SCOPED_TRACE(path);
        GameObject* object = g.Object(path);
        ASSERT_NE(object, nullptr);
        std::optional<Rect> r = RectOf(*object)->ScreenRect();
        ASSERT_TRUE(r.has_value());
        EXPECT_GE(r->x, safe.x);
        // Half a pixel is allowed on the far edges, where position and size are added and rounding
        // can show.
        EXPECT_LE(r->x + r->w, safe.x + safe.w + 0.5f);
        EXPECT_GE(r->y, safe.y);
        EXPECT_LE(r->y + r->h, safe.y + safe.h + 0.5f);
        EXPECT_GE(std::min(r->w, r->h), minTarget - 0.5f);
    }
}

// Every shown button under `root` lies inside the device's safe area now.
void ExpectButtonsInsideTheSafeArea(Game& g, const std::string& root, size_t atLeast) {
    SCOPED_TRACE(root);
    Canvas::UpdateAll();
    const Rect safe = Device::SafeArea();
    GameObject* top = g.Object(root);
    ASSERT_NE(top, nullptr);
    size_t seen = 0;
    for (Button* b : top->GetComponentsInChildren<Button>()) {
        const std::optional<Rect> r = RectOf(b->gameObject())->ScreenRect();
        ASSERT_TRUE(r.has_value());
        ++seen;
        EXPECT_TRUE(r->x >= safe.x - 0.5f && r->y >= safe.y - 0.5f && r->x + r->w <= safe.x + safe.w + 0.5f &&
                    r->y + r->h <= safe.y + safe.h + 0.5f)
            << b->gameObject().Path();
    }
    EXPECT_GE(seen, atLeast);
}

// The phone turned the other way round while the game runs: the notch goes
// from the left to the right, and the controls follow in the next frame, on
// the title and in the dressing room.
TEST(MenuFlow, EdgeControlsFollowTheSafeAreaWhenItChangesWhileTheGameRuns) {
    // Both areas are 1160 px wide and leave 60 px free at the bottom; only the 120 px strip
    // changes sides.
    const Rect notchLeft{120, 60, 1160, 660}, notchRight{0, 60, 1160, 660};
    DeviceScreen screen(1280, 720, notchLeft);
    Game g;
    // Reconfigures the device under the running game and plays a single frame. That one frame is
    // all the controls get to move.
    auto turn = [&g](Rect safe) {
        DeviceConfig c;
        c.screenWidth = 1280;
        c.screenHeight = 720;
        c.headless = true;
        c.safeArea = safe;
        std::string error;
        ASSERT_TRUE(Device::Configure(c, error)) << error;
        g.engine.Step(ShellWorld::kDt);
    };
    ExpectButtonsInsideTheSafeArea(g, "Canvas/Title", 3);
    Canvas::UpdateAll();
    const float parentalAt = RectOf(*g.Object("Canvas/Title/SafeArea/Parental"))->ScreenRect()->x;
    turn(notchRight);
    ExpectButtonsInsideTheSafeArea(g, "Canvas/Title", 3);
    // Both edges of the area move left by 120 px, from 120 to 0 and from 1280 to 1160, so a
    // control tied to either edge has to shift by exactly that much. This catches one that stays
    // put yet still happens to lie inside.
    EXPECT_NEAR(RectOf(*g.Object("Canvas/Title/SafeArea/Parental"))->ScreenRect()->x, parentalAt - 120, 0.5f);

    // Goes straight to the dressing room, which is thus built with the notch on the right and then
    // turned back, so both the first layout and a later change are tested there.
    SceneManager::LoadScene("PrincessGame");
    g.engine.Step(ShellWorld::kDt);
    ExpectButtonsInsideTheSafeArea(g, "MainCanvas", 9);
    turn(notchLeft);
    ExpectButtonsInsideTheSafeArea(g, "MainCanvas", 9);
}

TEST(MenuFlow, EveryTapBouncesAtOnce) {
    Game g;
    GameObject* button = g.Object("Canvas/Title/SafeArea/Parental");
    ASSERT_NE(button, nullptr);
    const size_t sounds = AudioManager::Instance->fxSources().size();
    g.Tap("Canvas/Title/SafeArea/Parental");
    // No frame is played between the tap and this look, so the press itself has to add the sound's
    // source.
    EXPECT_EQ(AudioManager::Instance->fxSources().size(), sounds + 1) << "the click starts with the tap";
    g.Run(0.05f);
    EXPECT_GT(button->transform().localScale().x, 1.02f);
    g.Run(0.3f);
    // After 0.35 s in all, the scale must be back at 1 within float rounding. A bounce that only
    // came close would leave the button slightly off its size.
    EXPECT_FLOAT_EQ(button->transform().localScale().x, 1.f);
}

}  // namespace
