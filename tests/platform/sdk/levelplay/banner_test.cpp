// The banner: it shows itself once loaded, reloads while on screen, is
// replaced by a second load and gone after DestroyBanner with nothing after
// it; its strip is sized by the size table at the screen's density and takes
// the taps that land on it, as the AdMob strip does, so the game's button
// under it is not pressed.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/input/SceneDump.h"
#include "platform/sdk/admob/MobileAds.h"
#include "platform/sdk/levelplay/LevelPlaySession.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "tests/platform/sdk/levelplay/LevelPlayFixture.h"

using namespace rl;
using namespace rl::testing;
using json = nlohmann::json;

namespace {

// Without a renderer the game view is 1280x720.
constexpr float kViewW = 1280, kViewH = 720;

class LevelPlayBannerTest : public LevelPlayTest {
protected:
    // At 160 dpi one dp is one pixel, so a 320x50 banner is 320x50 on screen. The settings come
    // before Init, which starts the first rewarded video's load; that load is waited out so that
    // its events and records do not mix with the banner's. A frame is 1/8 s, so the 0.25 s load
    // takes 2 frames and the 2 s refresh 16.
    void SetUp() override {
        LevelPlayTest::SetUp();
        SetDevice(false, 160);
        Configure({{"load_after_s", 0.25}, {"banner_refresh_s", 2}});
        Initialise();
        StepUntil([] { return LevelPlay::IsRewardedVideoAvailable(); });
        raised->clear();
        // Before `::` a name is looked up among types and namespaces only, so this is the Records
        // class and not the fixture's function Records().
        Records::Clear();
    }
    // Returns in the frame the strip appears, one frame before "banner loaded" and the impression
    // are raised. A test that wants those out of the way steps once more before it clears
    // `raised`.
    void LoadAndWait(BannerSize size = BannerSize::Banner, BannerPosition position = BannerPosition::Bottom) {
        LevelPlay::LoadBanner(size, position);
        StepUntil([] { return LevelPlayStandIn::BannerStripRect().has_value(); }, 20);
        ASSERT_TRUE(LevelPlayStandIn::BannerStripRect());
    }
};

TEST_F(LevelPlayBannerTest, ALoadedBannerShowsItselfAndReloadsWhileOnScreen) {
    LevelPlay::LoadBanner(BannerSize::Banner, BannerPosition::Bottom);
    // Half of the 0.25 s load has passed after this frame, all of it after the next.
    Step();
    EXPECT_EQ(LevelPlayStandIn::BannerStripRect(), std::nullopt) << "nothing on screen before it has loaded";
    Step();
    EXPECT_EQ(LevelPlayStandIn::BannerStripRect(), (Rect{480, 0, 320, 50})) << "on screen at once";
    EXPECT_TRUE(raised->said().empty()) << "its events in the next frame";
    Step();
    EXPECT_EQ(raised->said(), (std::vector<std::string>{"banner loaded", "impression banner"}));

    // Every 2 s the SDK reloads it: loaded again, seen again.
    raised->clear();
    // The strip appeared one frame before its events, so these 15 frames bring it to 16, which is
    // 2 s: the reload is due but has not loaded. Two more frames load it and a third raises its
    // events.
    Step(15);
    EXPECT_TRUE(raised->said().empty());
    Step(3);
    EXPECT_EQ(raised->said(), (std::vector<std::string>{"banner loaded", "impression banner"}));
    auto loads = Records("load");
    ASSERT_EQ(loads.size(), 2u);
    // The whole object is compared, so the load the game asked for has no `refresh` key; the
    // reload is told apart by it.
    EXPECT_EQ(loads[0], (json{{"network", "levelplay"}, {"call", "load"}, {"format", "banner"}, {"size", "banner"},
                              {"position", "bottom"}}));
    EXPECT_EQ(loads[1]["refresh"], true);

    // A failed reload leaves the ad there and tells the game nothing.
    raised->clear();
    // The new settings hold for the banner that is already up. 40 frames are 5 s, room for two
    // periods of 2 s with 0.25 s of load each.
    Configure({{"load_after_s", 0.25}, {"banner_refresh_s", 2}, {"fill_rate", 0}});
    Step(40);
    EXPECT_TRUE(raised->said().empty());
    EXPECT_TRUE(LevelPlayStandIn::BannerStripRect());
    EXPECT_GE(Records("load_failed").size(), 2u) << "each period tries again";
    EXPECT_EQ(Records("load_failed")[0]["refresh"], true);
}

TEST_F(LevelPlayBannerTest, WithoutARefreshPeriodTheBannerLoadsOnlyWhenAsked) {
    Configure({{"load_after_s", 0.25}, {"banner_refresh_s", 0}});
    LoadAndWait();
    // 25 s, more than twelve of the 2 s periods used elsewhere: a period of 0 turns reloading off
    // and does not mean reloading in every frame.
    Step(200);
    EXPECT_EQ(raised->count("banner loaded"), 1u);
    EXPECT_EQ(Records("load").size(), 1u);
}

TEST_F(LevelPlayBannerTest, NothingComesAfterDestroyBanner) {
    // Destroyed while loading, once its events are decided, and while a
    // reload is on its way: nothing comes in any of them.
    for (int loadedFrames : {1, 2, 17}) {
        SCOPED_TRACE(loadedFrames);
        raised->clear();
        LevelPlay::LoadBanner(BannerSize::Large, BannerPosition::Top);
        // One frame is half way through the load. After 2 the strip is up but its events wait for
        // the next frame. After 17 the first load's events have been raised.
        Step(loadedFrames);
        // Kept for comparison in place of an empty list: after 17 frames "banner loaded" and its
        // impression are rightly there, and just what follows the destroy counts.
        const std::vector<std::string> before = raised->said();
        LevelPlay::DestroyBanner();
        EXPECT_EQ(LevelPlayStandIn::BannerStripRect(), std::nullopt);
        EXPECT_FALSE(LevelPlayStandIn::ClickBanner());
        // 7.5 s, more than three refresh periods, so a reload that went on running would be
        // noticed.
        Step(60);
        EXPECT_EQ(raised->said(), before) << "nothing after the destroy";
        EXPECT_EQ(LevelPlayStandIn::BannerStripRect(), std::nullopt);
    }
    // One record for each round, also for the one in which no strip had appeared yet.
    EXPECT_EQ(Records("destroy").size(), 3u);
}

TEST_F(LevelPlayBannerTest, ASecondLoadReplacesTheBanner) {
    LoadAndWait(BannerSize::Banner, BannerPosition::Bottom);
    // Lets the first banner's events out, so that the clear below removes them.
    Step();
    raised->clear();
    Records::Clear();
    LevelPlay::LoadBanner(BannerSize::Rectangle, BannerPosition::Top);
    EXPECT_EQ(LevelPlayStandIn::BannerStripRect(), std::nullopt) << "the old one goes";
    StepUntil([] { return LevelPlayStandIn::BannerStripRect().has_value(); }, 20);
    EXPECT_EQ(LevelPlayStandIn::BannerStripRect(), (Rect{490, kViewH - 250, 300, 250}));
    // The old banner appeared 3 frames before the new one and would now reach 17 frames, beyond
    // its 16; the new one reaches 14. A timer still running for the old banner would thus show up
    // as a second load.
    Step(14);  // past the old banner's refresh time, before the new one's
    EXPECT_EQ(raised->count("banner loaded"), 1u) << "only the new banner's";
    EXPECT_EQ(Records("load").size(), 1u);
}

TEST_F(LevelPlayBannerTest, LoadsBeforeInitOrUnfilledFailAndShowNothing) {
    struct Case {
        const char* name;
        bool initialised;
        json section;
        std::string error;
    } cases[] = {
        {"before Init", false, json::object(), "code: 1, description: the SDK is not initialised"},
        {"unfilled", true, {{"fill_rate", 0}}, "code: 509, description: No ads to show"},
        {"unfilled, the network down", true, {{"fill_rate", 0}, {"fail_code", 2}, {"fail_message", "down"}},
         "code: 2, description: down"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // SetUp has already called Init; the reset takes that back, so that the first case really
        // loads before it.
        LevelPlayStandIn::Reset();
        Configure(c.section);
        if (c.initialised) Initialise();
        raised->clear();
        Records::Clear();
        std::vector<std::string> errors;
        // The vector's address serves as the key. The lambda refers to that local vector, so the
        // listener is removed before the ASSERT further down, which can leave the function.
        LevelPlayBannerEvents::OnAdLoadFailed.Add(&errors, [&](const LevelPlayError& e) { errors.push_back(e.ToString()); });
        LevelPlay::LoadBanner(BannerSize::Banner, BannerPosition::Top);
        EXPECT_TRUE(errors.empty());
        Step(10);
        LevelPlayBannerEvents::OnAdLoadFailed.Remove(&errors);
        ASSERT_EQ(errors.size(), 1u);
        // Just the beginning is compared, so the description may go on after naming the cause.
        EXPECT_EQ(errors[0].substr(0, c.error.size()), c.error);
        EXPECT_EQ(LevelPlayStandIn::BannerStripRect(), std::nullopt);
        EXPECT_EQ(Records("load_failed", "banner").size(), 1u);
        Step(40);
        EXPECT_EQ(Records("load", "banner").size(), 1u) << "a banner that never showed does not reload";
    }
}

// BannerStripFor is called directly with a size, a position, a view and a density, so this test
// needs no fixture and can use views other than the 1280x720 one.
TEST(LevelPlayBannerSizeTest, TheStripFollowsTheSizeTheDensityAndTheView) {
    // Used as a density in the last row: the rounded ratio is expected to be 0 there, which makes
    // any view a tall one, and the infinite height is cut to the view's 720.
    const float inf = std::numeric_limits<float>::infinity();
    // A strip is its size in dp times dpi/160, centred and cut to the view. At 480 dpi a rectangle
    // of 300x250 would be 900x750: the height is cut to 720 and x is (1280 - 900) / 2 = 190. y
    // counts from the bottom, so a 50 px banner at the top of a 720 px view starts at 670.
    struct Case {
        const char* name;
        BannerSize size;
        // For a smart banner the ratio is rounded for the limit but not for the height. 400 dpi is
        // 2.5, rounded to 2, limit 1440: a view 1441 high gets 90 * 2.5 = 225. 560 dpi is 3.5,
        // rounded to 4, limit 2880: a view 2600 high gets 50 * 3.5 = 175.
        float dpi;
        Vec2 view;
        BannerPosition position;
        Rect strip;
    } cases[] = {
        {"banner", BannerSize::Banner, 160, {1280, 720}, BannerPosition::Bottom, {480, 0, 320, 50}},
        {"banner at the top", BannerSize::Banner, 160, {1280, 720}, BannerPosition::Top, {480, 670, 320, 50}},
        {"large", BannerSize::Large, 160, {1280, 720}, BannerPosition::Bottom, {480, 0, 320, 90}},
        {"rectangle", BannerSize::Rectangle, 160, {1280, 720}, BannerPosition::Top, {490, 470, 300, 250}},
        {"banner at twice the density", BannerSize::Banner, 320, {1280, 720}, BannerPosition::Bottom, {320, 0, 640, 100}},
        {"banner at 1.5 times", BannerSize::Banner, 240, {1280, 720}, BannerPosition::Bottom, {400, 0, 480, 75}},
        {"banner at 200 dpi: 62.5 px", BannerSize::Banner, 200, {1280, 720}, BannerPosition::Bottom, {440, 0, 400, 63}},
        {"rectangle taller than the view", BannerSize::Rectangle, 480, {1280, 720}, BannerPosition::Bottom,
         {190, 0, 900, 720}},
        {"a banner wider than the view", BannerSize::Banner, 640, {1000, 720}, BannerPosition::Bottom, {0, 0, 1000, 200}},
        // smart: 90 dp when the view is taller than 720 px times dpi/160 rounded half to even
        {"smart, 720 high at r 1", BannerSize::Smart, 160, {1280, 720}, BannerPosition::Bottom, {0, 0, 1280, 50}},
        {"smart, 721 high at r 1", BannerSize::Smart, 160, {1280, 721}, BannerPosition::Bottom, {0, 0, 1280, 90}},
        {"smart at 1.5: r 2, 1440 high", BannerSize::Smart, 240, {2560, 1440}, BannerPosition::Bottom, {0, 0, 2560, 75}},
        {"smart at 1.5: r 2, 1441 high", BannerSize::Smart, 240, {2560, 1441}, BannerPosition::Top,
         {0, 1441 - 135, 2560, 135}},
        {"smart at 2.5: r 2, 1441 high", BannerSize::Smart, 400, {2560, 1441}, BannerPosition::Bottom, {0, 0, 2560, 225}},
        {"smart at 3.5: r 4, 2600 high", BannerSize::Smart, 560, {1600, 2600}, BannerPosition::Bottom, {0, 0, 1600, 175}},
        {"smart at 3.4: r 3, 2600 high", BannerSize::Smart, 544, {1600, 2600}, BannerPosition::Bottom, {0, 0, 1600, 306}},
        {"smart at 0.5: r 0, any view", BannerSize::Smart, 80, {640, 300}, BannerPosition::Bottom, {0, 0, 640, 45}},
        {"smart at an infinite density: r 0", BannerSize::Smart, inf, {1280, 720}, BannerPosition::Bottom,
         {0, 0, 1280, 720}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(BannerStripFor(c.size, c.position, c.view, c.dpi), c.strip);
    }
}

TEST_F(LevelPlayBannerTest, TheStripOnScreenIsTheOneTheTableGives) {
    // 1.5 px to the dp. The ratio rounds to 2 and the limit is 1440, so the 720 px view takes the
    // 50 dp strip, 75 px high.
    SetDevice(false, 240);
    LoadAndWait(BannerSize::Smart, BannerPosition::Top);
    EXPECT_EQ(LevelPlayStandIn::BannerStripRect(), (Rect{0, kViewH - 75, kViewW, 75}));
    // A scene dump shows it in image pixels, from the top left.
    const json dump = json::parse(DumpScene());
    // The same strip has y 645 when counted from the bottom and 0 when counted from the top.
    EXPECT_EQ(dump["overlays"]["levelplay"], (json{{"banner", {{"x", 0}, {"y", 0}, {"w", 1280}, {"h", 75}}}}));
    LevelPlay::DestroyBanner();
    EXPECT_FALSE(json::parse(DumpScene())["overlays"].contains("levelplay")) << "nothing to say";
}

// The game under a strip: a button where the strip lies, and world input
// read from the pointer, as the dressing room's tray and the makeup brush do.
struct WorldTouches : Component {
    int presses = 0, lifts = 0;
    void Awake() override { UseUpdate(); }
    void Update() override {
        presses += Input::GetPointerDown();
        lifts += Input::GetPointerUp();
    }
};

class StripTapTest : public LevelPlayBannerTest {
protected:
    void SetUp() override {
        LevelPlayBannerTest::SetUp();
        auto* canvas = CreateUiObject("Canvas", nullptr)->AddComponent<Canvas>();
        GameObject* tray = CreateUiObject("TrayButton", &canvas->gameObject());
        auto* rt = RectOf(*tray);
        // With anchors and pivot in the bottom left corner the button covers x 0 to 1280 and y 0
        // to 60: all of a 50 px strip at the bottom, and the free ground on both sides of it.
        rt->anchorMin = rt->anchorMax = rt->pivot = {0, 0};
        rt->sizeDelta = {kViewW, 60};
        rt->SetAnchoredPosition({0, 0});
        tray->AddComponent<Image>();
        tray->AddComponent<Button>()->onClick.Add(this, [this] { ++trayClicks; });
        world = GameObject::Create("World")->AddComponent<WorldTouches>();
        Step();
    }
    void TearDown() override {
        // The base was given LevelPlay's reset alone, and this fixture's test starts AdMob too.
        sdk::admob::AdmobStandIn::Reset();
        LevelPlayBannerTest::TearDown();
    }
    int trayClicks = 0;
    WorldTouches* world = nullptr;
};

TEST_F(StripTapTest, ATapOnEitherNetworksStripIsTheStripsAndNotTheGames) {
    // The tray's button works where no strip lies.
    Tap({640, 30});
    ASSERT_EQ(trayClicks, 1);
    // The world sees this press although a button took it as well, so a count that stays the same
    // later on is the strip's doing.
    ASSERT_EQ(world->presses, 1);

    struct Case {
        const char* network;
        // What differs between the networks sits behind these functions, so that one loop body
        // makes the same demands on both.
        std::function<void()> show;
        std::function<std::optional<Rect>()> strip;
        std::function<size_t()> clicks;
    };
    sdk::admob::AdmobStandIn::Reset();
    // Atomic, so that the count holds on whatever thread the handler is called.
    std::atomic<int> admobClicks{0};
    // Declared outside the lambda that fills it, because the strip has to last through the checks
    // and until the Destroy at the end.
    std::unique_ptr<sdk::admob::BannerView> admobBanner;
    Case cases[] = {
        {"levelplay", [this] { LoadAndWait(BannerSize::Banner, BannerPosition::Bottom); },
         [] { return LevelPlayStandIn::BannerStripRect(); }, [this] { return raised->count("banner clicked"); }},
        {"admob",
         [&] {
             std::atomic<bool> started{false};
             sdk::admob::MobileAds::Initialize([&](const sdk::admob::InitializationStatus&) { started = true; });
             // The callback writes to a local of this lambda, so the answer is waited for before
             // going on.
             StepUntil([&] { return started.load(); });
             admobBanner = std::make_unique<sdk::admob::BannerView>("ca-app-pub-test/2", sdk::admob::AdSize::Banner(),
                                                                    sdk::admob::AdPosition::Bottom);
             admobBanner->OnAdClicked = [&] { ++admobClicks; };
             admobBanner->LoadAd({});
             StepUntil([] { return sdk::admob::AdmobStandIn::BannerStripRect().has_value(); });
         },
         [] { return sdk::admob::AdmobStandIn::BannerStripRect(); }, [&] { return static_cast<size_t>(admobClicks.load()); }},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.network);
        // Nothing is destroyed between the cases, so LevelPlay's strip is still up at the bottom
        // while AdMob's is tested.
        c.show();
        const auto strip = c.strip();
        ASSERT_TRUE(strip);
        // The game's counts run on through both cases, so each case compares with its own start.
        // The click counts belong to one network each and can be compared with 1.
        const int trayBefore = trayClicks, pressesBefore = world->presses, liftsBefore = world->lifts;
        EXPECT_FALSE(EventSystem::IsPointerOverUi(strip->Center())) << "the UI is not found under the strip";
        // The check above would also hold over empty ground; this one says that something does lie
        // over the point.
        EXPECT_TRUE(Input::Covered(strip->Center()));

        Tap(strip->Center());
        Step();
        EXPECT_EQ(c.clicks(), 1u) << "the strip's click";
        EXPECT_EQ(trayClicks, trayBefore) << "the tray's button under the strip is not pressed";
        EXPECT_EQ(world->presses, pressesBefore) << "the game's pointer saw no press";
        EXPECT_EQ(world->lifts, liftsBefore);

        // A press that begins on the strip and lifts on the game is the strip's
        // all the same: neither a click nor a press of the game's.
        Input::Feed({DisplayEvent{DisplayEvent::Kind::PointerDown, strip->Center().x, strip->Center().y},
                     DisplayEvent{DisplayEvent::Kind::PointerMove, 640, 400},
                     DisplayEvent{DisplayEvent::Kind::PointerUp, 640, 400}});
        // Frames for the three events, fed as one batch, to be worked through.
        Step(4);
        EXPECT_EQ(c.clicks(), 1u);
        EXPECT_EQ(world->presses, pressesBefore);
        EXPECT_EQ(trayClicks, trayBefore);

        // Beside the strip, the game has its taps.
        Tap({640, 300});
        EXPECT_EQ(world->presses, pressesBefore + 1);
        // A strip over the full width leaves no room beside it. For one that starts at x 480 the
        // tap goes to (240, 25), on the tray and clear of the strip.
        if (strip->x > 1) {
            Tap({strip->x / 2, strip->Center().y});
            EXPECT_EQ(trayClicks, trayBefore + 1) << "the tray's button beside a narrow strip";
        }
    }

    // Once the strips are gone, the tray takes the taps where they were.
    LevelPlay::DestroyBanner();
    admobBanner->Destroy();
    Step();
    const int trayBefore = trayClicks;
    // y 25 is the middle of where a 50 px strip stood and within the tray's 60.
    Tap({640, 25});
    EXPECT_EQ(trayClicks, trayBefore + 1);
    EXPECT_FALSE(Input::Covered({640, 25}));
}

TEST_F(LevelPlayBannerTest, ATapOnTheStripIsAClickThatLeavesTheApplication) {
    LoadAndWait(BannerSize::Large, BannerPosition::Top);
    Step();
    // The whole list is compared below, so the events of the load have to go first.
    raised->clear();
    // Tap steps the engine itself, so the events are out when it returns. ClickBanner below does
    // not, hence the Step after it.
    Tap(LevelPlayStandIn::BannerStripRect()->Center());
    EXPECT_EQ(raised->said(),
              (std::vector<std::string>{"banner clicked", "banner screen presented", "banner left application"}));
    EXPECT_TRUE(LevelPlayStandIn::ClickBanner());
    Step();
    EXPECT_EQ(raised->count("banner clicked"), 2u);
    EXPECT_EQ(Records("click").size(), 2u);
}

}  // namespace
