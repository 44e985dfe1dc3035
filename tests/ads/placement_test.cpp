// Placing ad-related UI: the native-ad element's place in its menu by the
// remote settings, a panel kept inside the screen's safe area, and one kept
// clear of a shown banner.
#include <gtest/gtest.h>

#include "ads/BannerClearance.h"
#include "ads/NativeAdDisplay.h"
#include "ads/SafeAreaResizer.h"
#include "platform/device/Device.h"
#include "platform/engine/Log.h"
#include "platform/ui/Canvas.h"
#include "tests/ads/AdsTestKit.h"

using namespace Vesperlin;
using namespace Vesperlin::adstest;

namespace {

// Six children stand in the menu, so indexes run from 0 to 5. A remote order of zero or more wins,
// a negative one hands over to the fallback, and when both are negative the element stays where it
// was created.
TEST(NativeAdMenuOrder, TheRemoteOrderElseTheFallbackPlacesTheElement) {
    // Zero counts as a real order: {0, 4} ends at 0, not at the fallback's 4. An order of 9 lies
    // past the last sibling, and the element ends last, at 5.
    struct Case {
        int remote, fallback;
        int index;  // where the element ends (it starts last, at 5)
    } cases[] = {{2, -1, 2}, {-1, 4, 4}, {-1, -1, 5}, {0, 4, 0}, {9, -1, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.remote) + " / " + std::to_string(c.fallback));
        AdsFixture f;
        AdsManagerTestAccess::SetNativeAdOrder(*f.manager, c.remote);
        rl::GameObject* menu = rl::GameObject::Create("Menu");
        for (int i = 0; i < 5; ++i) rl::GameObject::Create("Item " + std::to_string(i), menu);
        rl::GameObject* element = rl::GameObject::Create("NativeAd", menu);
        NativeAdDisplay* slot;
        {
            // The batch's scope closes only after all three fields are assigned, so the ordering
            // component is fully wired before the first check.
            rl::BuildBatch batch;
            slot = element->AddComponent<NativeAdDisplay>();
            auto* order = menu->AddComponent<NativeAdRemoteMenuOrder>();
            order->m_nativeAdDisplay = slot;
            order->m_nativeAdMenuElementGO = element;
            order->m_menuOrder = c.fallback;
        }
        EXPECT_EQ(element->transform().GetSiblingIndex(), 5) << "nothing moves before an ad";
        // No frame is stepped between this call and the check, so the move has to happen inside
        // Raise itself.
        slot->OnNativeAdInitialized.Raise();
        EXPECT_EQ(element->transform().GetSiblingIndex(), c.index);
    }
}

// The engine is a member, so it exists before the constructor body configures the device, and it
// is destroyed only after the destructor body has reset it.
struct SafeAreaWorld {
    rl::Engine engine;
    explicit SafeAreaWorld(std::optional<rl::Rect> safe) {
        rl::DeviceConfig d;
        d.screenWidth = 2400;
        d.screenHeight = 1080;
        d.headless = true;
        d.safeArea = safe;
        std::string error;
        // gtest's ASSERT macros cannot be used in a constructor, so a refused configuration is
        // recorded as a failure and the test runs on.
        EXPECT_TRUE(rl::Device::Configure(d, error)) << error;
    }
    // The device is set through static calls; without the reset its screen size and safe area
    // would outlive this test.
    ~SafeAreaWorld() { rl::Device::Reset(); }
    // No batch is open here, and the first test reads the anchors straight after this call, so the
    // panel must already be fitted when AddComponent returns.
    SafeAreaResizer* AddPanel() {
        rl::GameObject* panel = rl::CreateUiObject("Panel", nullptr);
        return panel->AddComponent<SafeAreaResizer>();
    }
};

TEST(SafeArea, ThePanelTakesTheSafeAreasShareOfTheScreen) {
    {
        SafeAreaWorld w(std::nullopt);  // the whole screen
        SafeAreaResizer* r = w.AddPanel();
        EXPECT_EQ(r->Panel->anchorMin, (rl::Vec2{0, 0}));
        EXPECT_EQ(r->Panel->anchorMax, (rl::Vec2{1, 1}));
    }
    {
        // A notch on the left and a bar at the bottom.
        SafeAreaWorld w(rl::Rect{120, 54, 2160, 1026});
        // Anchors are fractions of the screen: left 120 / 2400 = 0.05, bottom 54 / 1080 = 0.05,
        // right (120 + 2160) / 2400 = 0.95, top (54 + 1026) / 1080 = 1. LastSafeArea stays in
        // pixels.
        SafeAreaResizer* r = w.AddPanel();
        EXPECT_FLOAT_EQ(r->Panel->anchorMin.x, 120.f / 2400);
        EXPECT_FLOAT_EQ(r->Panel->anchorMin.y, 54.f / 1080);
        EXPECT_FLOAT_EQ(r->Panel->anchorMax.x, 2280.f / 2400);
        EXPECT_FLOAT_EQ(r->Panel->anchorMax.y, 1.f);
        EXPECT_EQ(r->LastSafeArea.x, 120);
    }
}

TEST(SafeArea, AChangeOfTheSafeAreaIsFittedInTheNextFrame) {
    SafeAreaWorld w(std::nullopt);
    SafeAreaResizer* r = w.AddPanel();
    rl::Device::SetScreen(1080, 2400);  // turned: the safe area follows the screen
    w.engine.Step(0.016f);
    // The safe area is the whole screen before and after the turn, so the anchors are the same
    // both times; only the remembered width, 2400 before and 1080 now, shows that the change was
    // noticed.
    EXPECT_EQ(r->LastSafeArea.w, 1080);
    EXPECT_EQ(r->Panel->anchorMax, (rl::Vec2{1, 1}));
}

TEST(SafeArea, APanelWithoutARectangleSaysSoAndGoes) {
    SafeAreaWorld w(std::nullopt);
    // Opened before the component is added, so that a line logged as early as AddComponent is
    // counted too.
    rl::LogCapture log;
    rl::GameObject* plain = rl::GameObject::Create("Plain");
    // The raw pointer would dangle once the object is removed; the handle can still be asked and
    // then turns false.
    rl::Ref<rl::GameObject> handle(plain);
    plain->AddComponent<SafeAreaResizer>();
    w.engine.Step(0.016f);
    // The second frame gives a repeated message the chance to show up; the count must still be 1.
    w.engine.Step(0.016f);
    EXPECT_EQ(log.Count("Cannot apply safe area - no RectTransform found on Plain"), 1);
    EXPECT_FALSE(handle) << "its object is removed";
}


// ---- a panel kept clear of the banner ----

namespace banner {

// An adapter whose banner shows or not, and takes the share of the screen
// the test says.
class BannerAdapter : public FakeAdsSystem {
public:
    using FakeAdsSystem::FakeAdsSystem;
    bool showing = true;
    // A fraction of the screen's height: 0.1 of 720 pixels is a band of 72. Both overrides read
    // these fields at every call, so a test can change them between frames.
    float share = 0.1f;
    bool IsBannerShowing() const override { return showing; }
    float GetBannerHeight() const override { return share; }
};

// The manager with that adapter, a 1280 x 720 screen and a canvas laid out
// at 1920 x 1080 (two canvas units for three pixels), holding a full-screen
// panel with a safe-area fit and the banner clearance, and a button
// anchored at the panel's bottom.
struct World {
    AdsFixture f;
    BannerAdapter* adapter = nullptr;
    rl::RectTransform* panel = nullptr;
    rl::RectTransform* button = nullptr;
    BannerClearance* clearance = nullptr;

    World(AdNetwork network, std::optional<rl::Rect> safe) {
        f.engine.SetRealtimeFromSteps(true);
        rl::DeviceConfig d;
        d.screenWidth = 1280;
        d.screenHeight = 720;
        d.headless = true;
        d.safeArea = safe;
        std::string error;
        EXPECT_TRUE(rl::Device::Configure(d, error)) << error;
        adapter = f.managerObject->AddComponent<BannerAdapter>(network, f.journal);
        AdsManagerTestAccess::SetAdapter(*f.manager, adapter);
        rl::BuildBatch batch;
        rl::GameObject* root = rl::CreateUiObject("Canvas", nullptr);
        auto* canvas = root->AddComponent<rl::Canvas>();
        canvas->scaleMode = rl::CanvasScaleMode::ScaleWithScreenSize;
        canvas->referenceResolution = {1920, 1080};
        // With 1 the height alone sets the scale: 720 / 1080, so one canvas unit is two thirds of
        // a pixel.
        canvas->matchWidthOrHeight = 1;
        rl::GameObject* p = rl::CreateUiObject("Panel", root);
        rl::RectOf(*p)->Stretch();
        p->AddComponent<SafeAreaResizer>();
        clearance = p->AddComponent<BannerClearance>();
        panel = rl::RectOf(*p);
        rl::GameObject* b = rl::CreateUiObject("Button", p);
        button = rl::RectOf(*b);
        button->SetAnchorsAndPivot({0.5f, 0});
        button->SetSizeDelta({150, 150});
        // 12 units above the panel's bottom edge are 8 pixels, so with a 72 pixel band the
        // button's lower edge lies at 80.
        button->SetAnchoredPosition({0, 12});
    }
    ~World() { rl::Device::Reset(); }
    // The step lets the components react, then the canvases are laid out, so the rectangle
    // returned belongs to this frame. If there is none, the negative values match no expected edge
    // and the check fails instead of throwing.
    rl::Rect Frame() {
        f.engine.Step(1.f / 60);
        rl::Canvas::UpdateAll();
        return panel->ScreenRect().value_or(rl::Rect{-1, -1, -1, -1});
    }
};

using AdmobAt = rl::sdk::admob::AdPosition;
using LevelPlayAt = rl::sdk::levelplay::BannerPosition;

// Each row gives the two networks opposite edges, so reading the wrong network's position would
// put the band on the wrong side and fail.
TEST(BannerClearance, ThePanelsEdgeLeavesTheBannersBandAtTheManagersPosition) {
    struct Case {
        const char* name;
        AdNetwork network;
        AdmobAt admob;
        LevelPlayAt levelPlay;
        float share;
        std::optional<rl::Rect> safe;
        // The band is share times 720, rounded up: 0.0751 gives 54.07 and so 55. The float 0.075f
        // lies slightly above 0.075, its product a hair over 54, and a plain round up would
        // wrongly give 55. Band and safe area are not added; the larger one counts: 40 against 72
        // gives 72, 100 against 72 gives 100.
        float bottom, top;  // the panel's edges on the screen, pixels from the bottom
    } cases[] = {
        {"AdMob at the bottom", AdNetwork::ADMOB, AdmobAt::Bottom, LevelPlayAt::Top, 0.1f, {}, 72, 720},
        {"AdMob at the top", AdNetwork::ADMOB, AdmobAt::Top, LevelPlayAt::Bottom, 0.1f, {}, 0, 648},
        {"AdMob at a bottom corner", AdNetwork::ADMOB, AdmobAt::BottomLeft, LevelPlayAt::Top, 0.1f, {}, 72, 720},
        {"AdMob at a top corner", AdNetwork::ADMOB, AdmobAt::TopRight, LevelPlayAt::Bottom, 0.1f, {}, 0, 648},
        {"LevelPlay at the top: its own position counts", AdNetwork::LEVELPLAY, AdmobAt::Bottom, LevelPlayAt::Top, 0.1f,
         {}, 0, 648},
        {"LevelPlay at the bottom", AdNetwork::LEVELPLAY, AdmobAt::Top, LevelPlayAt::Bottom, 0.1f, {}, 72, 720},
        {"a band over a thinner bar at the bottom", AdNetwork::ADMOB, AdmobAt::Bottom, LevelPlayAt::Top, 0.1f,
         rl::Rect{0, 40, 1280, 680}, 72, 720},
        {"a bar taller than the band: the safe area's edge stays", AdNetwork::ADMOB, AdmobAt::Bottom, LevelPlayAt::Top,
         0.1f, rl::Rect{0, 100, 1280, 620}, 100, 720},
        {"a part of a pixel is a whole one", AdNetwork::ADMOB, AdmobAt::Bottom, LevelPlayAt::Top, 0.0751f, {}, 55, 720},
        {"float rounding alone is no pixel", AdNetwork::ADMOB, AdmobAt::Bottom, LevelPlayAt::Top, 0.075f, {}, 54, 720},
        {"no banners: no band", AdNetwork::ADMOB, AdmobAt::Bottom, LevelPlayAt::Top, 0, {}, 0, 720},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w(c.network, c.safe);
        // Position and share are set after the world is built, so the clearance has to read them
        // no earlier than the first frame.
        w.f.manager->m_admobBannerPosition = c.admob;
        w.f.manager->m_levelPlayBannerPosition = c.levelPlay;
        w.adapter->share = c.share;
        const rl::Rect r = w.Frame();
        EXPECT_NEAR(r.y, c.bottom, 0.01f);
        EXPECT_NEAR(r.y + r.h, c.top, 0.01f);
        const rl::Rect b = w.button->ScreenRect().value();
        EXPECT_NEAR(b.y, c.bottom + 12 * 720.f / 1080, 0.01f) << "what stands on the panel moves with it";
    }
}

TEST(BannerClearance, TheLayoutComesBackWhenTheBannerGoesAndMovesAgainWhenItReturns) {
    World w(AdNetwork::ADMOB, std::nullopt);
    // Starting without a banner records the untouched layout that the later checks compare with.
    w.adapter->showing = false;
    const rl::Rect before = w.Frame();
    const rl::Rect buttonBefore = w.button->ScreenRect().value();
    EXPECT_EQ(w.clearance->BottomClearance(), 0.f);

    w.adapter->showing = true;
    rl::Rect r = w.Frame();
    EXPECT_NEAR(r.y, 72, 0.01f) << "in the frame the banner shows";
    // 72 pixels at two thirds of a pixel per unit are 108 units.
    EXPECT_NEAR(w.clearance->BottomClearance(), 72 * 1080.f / 720, 0.01f) << "in canvas units";

    w.adapter->showing = false;
    r = w.Frame();
    // Compared exactly, without a tolerance: a small remainder left behind at each hide would add
    // up over many banners.
    EXPECT_EQ(r.y, before.y);
    EXPECT_EQ(r.h, before.h);
    const rl::Rect buttonAfter = w.button->ScreenRect().value();
    EXPECT_EQ(buttonAfter.y, buttonBefore.y);
    // The offsets themselves must be zero again, not merely cancel each other out in the final
    // rectangle.
    EXPECT_EQ(w.panel->sizeDelta.y, 0.f);
    EXPECT_EQ(w.panel->anchoredPosition.y, 0.f);

    // Without a manager there is nothing to keep clear of.
    w.adapter->showing = true;
    w.f.managerObject->SetActive(false);
    // The adapter is a component of this object and goes with it, so w.adapter must not be used
    // from here on.
    rl::DestroyImmediate(w.f.managerObject);
    w.f.managerObject = nullptr;
    EXPECT_EQ(AdsManager::Instance(), nullptr);
    // The banner was still switched on when the manager went, yet the panel has to return to its
    // first position.
    r = w.Frame();
    EXPECT_EQ(r.y, before.y);
}

// The banner is showing with its default share, which at an edge would take 72 pixels; only the
// centre position keeps the panel full size. The second frame proves that the message is not
// repeated.
TEST(BannerClearance, ABannerInTheMiddleMovesNothingAndIsSaidOnce) {
    World w(AdNetwork::ADMOB, std::nullopt);
    w.f.manager->m_admobBannerPosition = AdmobAt::Center;
    rl::LogCapture log;
    const rl::Rect r = w.Frame();
    w.Frame();
    EXPECT_EQ(r.y, 0.f);
    EXPECT_EQ(r.h, 720.f);
    EXPECT_EQ(log.Count("BannerClearance: the banner is not at an edge of the screen; Panel is not moved"), 1);
}

}  // namespace banner

}  // namespace
