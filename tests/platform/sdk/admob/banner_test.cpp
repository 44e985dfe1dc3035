// Banner views: a filled view shows itself as a strip where it was placed,
// is seen once per filled ad (an impression and its paid event), reloads
// itself every refresh period, answers a tap on its strip with a click, and
// after Destroy says nothing more.
#include <gtest/gtest.h>

#include "platform/engine/Log.h"
#include "tests/platform/sdk/admob/AdmobFixture.h"

using namespace rl;
using namespace rl::testing;
using json = nlohmann::json;

namespace {

// Without a renderer the game view is 1280x720; at 160 dpi a dp is a pixel.
constexpr float kViewW = 1280, kViewH = 720;

class BannerTest : public AdmobTest {
protected:
    void SetUp() override {
        AdmobTest::SetUp();
        SetDevice(false, 160);
    }
    // Feeds a press and a lift at `p` (game-view pixels, origin bottom left).
    void Tap(Vec2 p) {
        Input::Feed({DisplayEvent{DisplayEvent::Kind::PointerDown, p.x, p.y},
                     DisplayEvent{DisplayEvent::Kind::PointerUp, p.x, p.y}});
        Step(3);  // the press, the lift, and the frame the game is told in
    }
};

TEST_F(BannerTest, AFilledViewIsSeenOnceAndReloadsEveryRefreshPeriod) {
    Configure({{"banner_refresh_s", 2}, {"load_after_s", 0.5}, {"paid_value_micros", 3400}, {"paid_currency", "EUR"}});
    Initialise();
    BannerView banner("unit/banner", AdSize::Banner(), AdPosition::Bottom);
    heard->Listen(banner);
    banner.LoadAd({});
    Step(3);
    EXPECT_EQ(AdmobStandIn::BannerStripRect(), std::nullopt) << "nothing on screen before it is filled";
    Step();
    EXPECT_EQ(heard->said(), (std::vector<std::string>{"loaded", "impression", "paid 3400 EUR"}))
        << "a new view shows itself once filled";
    ASSERT_TRUE(AdmobStandIn::BannerStripRect());
    Step(8);
    EXPECT_EQ(heard->said().size(), 3u) << "seen once, not once a frame";

    // After the refresh period the SDK reloads it: filled again, seen again.
    heard->clear();
    StepUntil([&] { return heard->said().size() >= 3; }, 40);
    EXPECT_EQ(heard->said(), (std::vector<std::string>{"loaded", "impression", "paid 3400 EUR"}));
    EXPECT_TRUE(heard->offThread().empty());
    auto loads = Records("load");
    ASSERT_EQ(loads.size(), 2u);
    EXPECT_FALSE(loads[0].contains("refresh"));
    EXPECT_EQ(loads[1]["refresh"], true);
    auto paid = Records("paid");
    ASSERT_EQ(paid.size(), 2u);
    EXPECT_EQ(paid[0], (json{{"network", "admob"}, {"call", "paid"}, {"format", "banner"}, {"unit", "unit/banner"},
                             {"value_micros", 3400}, {"currency", "EUR"}, {"precision", "precise"}}));
    EXPECT_EQ(Records("impression").size(), 2u);
}

TEST_F(BannerTest, WithoutARefreshPeriodAViewLoadsOnlyWhenAsked) {
    Configure({{"banner_refresh_s", 0}});
    Initialise();
    BannerView banner("unit/banner", AdSize::Banner(), AdPosition::Top);
    heard->Listen(banner);
    banner.LoadAd({});
    Step(200);  // 25 s
    EXPECT_EQ(heard->count("loaded"), 1u);
    EXPECT_EQ(Records("load").size(), 1u);
}

TEST_F(BannerTest, AFailedRefreshKeepsTheAdOnScreenAndTriesAgain) {
    Configure({{"banner_refresh_s", 1}, {"load_after_s", 0}});
    Initialise();
    BannerView banner("unit/banner", AdSize::Banner(), AdPosition::Top);
    heard->Listen(banner);
    banner.LoadAd({});
    Step(2);
    ASSERT_EQ(heard->count("loaded"), 1u);
    Configure({{"banner_refresh_s", 1}, {"load_after_s", 0}, {"fill_rate", 0}});
    Step(9);
    EXPECT_EQ(heard->count("load failed 3 No fill."), 1u);
    EXPECT_TRUE(AdmobStandIn::BannerStripRect()) << "the ad before it stays";
    Step(8);
    EXPECT_EQ(heard->count("load failed 3 No fill."), 2u) << "the next period tries again";
    EXPECT_EQ(heard->count("impression"), 1u);
}

TEST_F(BannerTest, TheStripLiesWhereTheViewWasPlaced) {
    Initialise();
    const float h = 50;  // a 320x50 banner at 160 dpi
    struct Case {
        AdPosition position;
        AdSize size;
        Rect strip;
    } cases[] = {
        {AdPosition::Top, AdSize::Banner(), {0, kViewH - h, kViewW, h}},
        {AdPosition::Bottom, AdSize::Banner(), {0, 0, kViewW, h}},
        {AdPosition::TopLeft, AdSize::Banner(), {0, kViewH - h, 320, h}},
        {AdPosition::TopRight, AdSize::Banner(), {kViewW - 320, kViewH - h, 320, h}},
        {AdPosition::BottomLeft, AdSize::Banner(), {0, 0, 320, h}},
        {AdPosition::BottomRight, AdSize::Banner(), {kViewW - 320, 0, 320, h}},
        {AdPosition::Center, AdSize::Banner(), {480, 335, 320, h}},
        {AdPosition::Bottom, AdSize::Leaderboard(), {0, 0, kViewW, 90}},
        {AdPosition::TopRight, AdSize::Leaderboard(), {kViewW - 728, kViewH - 90, 728, 90}},
        {AdPosition::Bottom, AdSize{AdSize::FullWidth, 50, false}, {0, 0, kViewW, h}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.position));
        BannerView banner("unit/banner", c.size, c.position);
        banner.LoadAd({});
        StepUntil([] { return AdmobStandIn::BannerStripRect().has_value(); }, 20);
        auto strip = AdmobStandIn::BannerStripRect();
        ASSERT_TRUE(strip);
        EXPECT_EQ(*strip, c.strip);
        EXPECT_EQ(AdmobStandIn::BannerStripYRange(), std::make_pair(c.strip.y, c.strip.y + c.strip.h));
        banner.Destroy();
        EXPECT_EQ(AdmobStandIn::BannerStripRect(), std::nullopt);
    }
}

TEST_F(BannerTest, TheStripFollowsTheScreensDensityAndAnAdaptiveOneStaysLow) {
    struct Case {
        float dpi;
        bool adaptive;
        float height;
    } cases[] = {
        {320, false, 100},  // 50 dp at twice the density
        {96, false, 30},
        {160, true, 90},
        {320, true, 108},  // 90 dp would be 180 px: held to 15% of the 720 px view
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dpi);
        AdmobStandIn::Reset();
        SetDevice(false, c.dpi);
        Initialise();
        // The adaptive size is asked at this density.
        AdSize size = c.adaptive ? AdSize::GetCurrentOrientationAnchoredAdaptiveBannerAdSizeWithWidth(AdSize::FullWidth)
                                 : AdSize::Banner();
        if (c.adaptive) {
            EXPECT_LE(size.height * c.dpi / 160, kViewH * 0.15f + 1);
        }
        BannerView banner("unit/banner", size, AdPosition::Top);
        banner.LoadAd({});
        StepUntil([] { return AdmobStandIn::BannerStripRect().has_value(); }, 20);
        ASSERT_TRUE(AdmobStandIn::BannerStripRect());
        EXPECT_EQ(AdmobStandIn::BannerStripRect()->h, c.height);
        EXPECT_EQ(AdmobStandIn::BannerStripRect()->y, kViewH - c.height);
    }
}

TEST_F(BannerTest, HideShowAndDestroy) {
    Configure({{"banner_refresh_s", 1}});
    Initialise();
    BannerView banner("unit/banner", AdSize::Banner(), AdPosition::Bottom);
    heard->Listen(banner);
    banner.Hide();  // hidden before it is filled: not seen
    banner.LoadAd({});
    Step(4);
    EXPECT_EQ(heard->said(), (std::vector<std::string>{"loaded"}));
    EXPECT_EQ(AdmobStandIn::BannerStripRect(), std::nullopt);
    EXPECT_FALSE(AdmobStandIn::ClickBanner());

    banner.Show();
    EXPECT_TRUE(AdmobStandIn::BannerStripRect());
    EXPECT_EQ(heard->count("impression"), 0u) << "never inside the call";
    Step();
    EXPECT_EQ(heard->said(), (std::vector<std::string>{"loaded", "impression", "paid 1200 USD"}));
    banner.Hide();
    EXPECT_EQ(AdmobStandIn::BannerStripRect(), std::nullopt);
    banner.Show();
    Step();
    EXPECT_EQ(heard->count("impression"), 1u) << "the same ad is not seen twice";

    // A reload on its way when the view is destroyed: nothing more is told.
    Step(4);
    heard->clear();
    banner.Destroy();
    EXPECT_EQ(AdmobStandIn::BannerStripRect(), std::nullopt);
    Step(40);
    EXPECT_TRUE(heard->said().empty());
    LogCapture log;
    banner.Show();
    banner.LoadAd({});
    Step(10);
    EXPECT_EQ(AdmobStandIn::BannerStripRect(), std::nullopt) << "destroyed for good";
    EXPECT_TRUE(heard->said().empty());
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "BannerView::Show on banner view unit/banner after it was destroyed"));
    EXPECT_EQ(Records("destroy").size(), 1u);
}

TEST_F(BannerTest, ATapOnTheStripIsAClick) {
    Initialise();
    BannerView banner("unit/banner", AdSize::Banner(), AdPosition::Top);
    heard->Listen(banner);
    banner.LoadAd({});
    StepUntil([] { return AdmobStandIn::BannerStripRect().has_value(); }, 20);
    heard->clear();

    Tap({640, 360});  // the middle of the game
    EXPECT_EQ(heard->count("clicked"), 0u);
    Tap(AdmobStandIn::BannerStripRect()->Center());
    EXPECT_EQ(heard->said(), (std::vector<std::string>{"clicked"}));
    EXPECT_TRUE(AdmobStandIn::ClickBanner());
    Step();
    EXPECT_EQ(heard->count("clicked"), 2u);
    EXPECT_EQ(Records("click").size(), 2u);
    EXPECT_TRUE(heard->offThread().empty());

    // Of two views on the same spot the one shown last takes the tap.
    BannerView other("unit/other", AdSize::Banner(), AdPosition::Top);
    other.OnAdClicked = [this] { heard->Add("other clicked"); };
    other.LoadAd({});
    Step(5);
    Tap(AdmobStandIn::BannerStripRect()->Center());
    EXPECT_EQ(heard->count("other clicked"), 1u);
    EXPECT_EQ(heard->count("clicked"), 2u);
}

}  // namespace
