// Placing ad-related UI: the native-ad element's place in its menu by the
// remote settings, and a panel kept inside the screen's safe area.
#include <gtest/gtest.h>

#include "ads/NativeAdDisplay.h"
#include "ads/SafeAreaResizer.h"
#include "platform/device/Device.h"
#include "platform/engine/Log.h"
#include "tests/ads/AdsTestKit.h"

using namespace Vesperlin;
using namespace Vesperlin::adstest;

namespace {

TEST(NativeAdMenuOrder, TheRemoteOrderElseTheFallbackPlacesTheElement) {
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
            rl::BuildBatch batch;
            slot = element->AddComponent<NativeAdDisplay>();
            auto* order = menu->AddComponent<NativeAdRemoteMenuOrder>();
            order->m_nativeAdDisplay = slot;
            order->m_nativeAdMenuElementGO = element;
            order->m_menuOrder = c.fallback;
        }
        EXPECT_EQ(element->transform().GetSiblingIndex(), 5) << "nothing moves before an ad";
        slot->OnNativeAdInitialized.Raise();
        EXPECT_EQ(element->transform().GetSiblingIndex(), c.index);
    }
}

struct SafeAreaWorld {
    rl::Engine engine;
    explicit SafeAreaWorld(std::optional<rl::Rect> safe) {
        rl::DeviceConfig d;
        d.screenWidth = 2400;
        d.screenHeight = 1080;
        d.headless = true;
        d.safeArea = safe;
        std::string error;
        EXPECT_TRUE(rl::Device::Configure(d, error)) << error;
    }
    ~SafeAreaWorld() { rl::Device::Reset(); }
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
    EXPECT_EQ(r->LastSafeArea.w, 1080);
    EXPECT_EQ(r->Panel->anchorMax, (rl::Vec2{1, 1}));
}

TEST(SafeArea, APanelWithoutARectangleSaysSoAndGoes) {
    SafeAreaWorld w(std::nullopt);
    rl::LogCapture log;
    rl::GameObject* plain = rl::GameObject::Create("Plain");
    rl::Ref<rl::GameObject> handle(plain);
    plain->AddComponent<SafeAreaResizer>();
    w.engine.Step(0.016f);
    w.engine.Step(0.016f);
    EXPECT_EQ(log.Count("Cannot apply safe area - no RectTransform found on Plain"), 1);
    EXPECT_FALSE(handle) << "its object is removed";
}

}  // namespace
