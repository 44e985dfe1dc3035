// The AdMob stand-in on screen: a shown banner is a strip across the top or
// the bottom of the game, where it was placed, and nowhere else; a shown
// full-screen ad covers the game with its page until it closes; an engine
// that goes under a shown ad takes the page's drawing with it.
#include <gtest/gtest.h>

#include <string>

#include "platform/render/Camera.h"
#include "platform/render/Display.h"
#include "platform/render/Png.h"
#include "platform/render/Renderer.h"
#include "platform/sdk/admob/AdScreens.h"
#include "tests/platform/device/TempDir.h"
#include "tests/platform/sdk/PictureKit.h"
#include "tests/platform/sdk/admob/AdmobFixture.h"

using namespace rl;
using namespace rl::testing;

namespace {

const Color kGame = kPictureGame;  // behind the faces

class AdmobPictureTest : public AdmobTest {
protected:
    void SetUp() override {
        std::string error;
        display = CreateHeadlessDisplay(1280, 720, error);
        ASSERT_TRUE(display) << "cannot create a headless GL context (EGL on Mesa): " << error;
        AdmobTest::SetUp();
        SetDevice(false, 160);
        Renderer::Install(*engine, *display);
        AddPictureCamera();
        Initialise();
    }
    void TearDown() override {
        Renderer::Uninstall();
        AdmobTest::TearDown();
        display.reset();
    }
    // The last frame, through a PNG as a player's screenshot is taken; kept
    // at `keep` too when given (a look for people).
    TexturePtr Screenshot(const std::string& name, const char* keep = nullptr) {
        std::string path = folder / name, error;
        EXPECT_TRUE(display->Screenshot(path, error)) << error;
        if (keep) {
            EXPECT_TRUE(display->Screenshot(keep, error)) << error;
        }
        TexturePtr shot = LoadPngFile(path, error);
        EXPECT_TRUE(shot) << error;
        return shot;
    }
    // A loaded picture's pixels count from the bottom left, as rectangles do.
    static Color At(const TexturePtr& shot, float x, float y) {
        return shot->GetPixel(static_cast<int>(x), static_cast<int>(y));
    }
    static int DarkPixels(const TexturePtr& shot, Rect r, float below = 1.5f) {
        int n = 0;
        for (int y = static_cast<int>(r.y); y < r.y + r.h; ++y)
            for (int x = static_cast<int>(r.x); x < r.x + r.w; ++x) {
                Color c = At(shot, static_cast<float>(x), static_cast<float>(y));
                if (c.r + c.g + c.b < below) ++n;
            }
        return n;
    }

    std::unique_ptr<Display> display;
    TempDir folder;
};

TEST_F(AdmobPictureTest, ABannerIsAStripWhereItWasPlaced) {
    struct Case {
        AdPosition position;
        float stripY;  // bottom edge, bottom-up
        const char* keep;
    } cases[] = {
#ifdef ROSALUME_ADMOB_BANNER_SHOT
        {AdPosition::Top, 670, ROSALUME_ADMOB_BANNER_SHOT},
#else
        {AdPosition::Top, 670, nullptr},
#endif
        {AdPosition::Bottom, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stripY);
        BannerView banner("unit/banner", AdSize::Banner(), c.position);
        banner.LoadAd({});
        StepUntil([] { return AdmobStandIn::BannerStripRect().has_value(); }, 20);
        Step();
        TexturePtr shot = Screenshot("banner.png", c.keep);
        ASSERT_TRUE(shot);
        const Rect strip = *AdmobStandIn::BannerStripRect();
        EXPECT_EQ(strip, (Rect{0, c.stripY, 1280, 50}));
        // The strip's fill near both ends, its label in the middle.
        EXPECT_COLOR(At(shot, 30, c.stripY + 25), sdk::admob::BannerStrip::kFill);
        EXPECT_COLOR(At(shot, 1250, c.stripY + 25), sdk::admob::BannerStrip::kFill);
        EXPECT_GT(DarkPixels(shot, {440, c.stripY + 5, 400, 40}), 150) << "the label";
        // The game around it, and at the other edge of the view.
        const float beside = c.stripY > 0 ? c.stripY - 10 : 60;
        EXPECT_COLOR(At(shot, 640, beside), kGame);
        EXPECT_COLOR(At(shot, 640, c.stripY > 0 ? 10 : 710), kGame);

        banner.Hide();
        Step();
        TexturePtr hidden = Screenshot("hidden.png");
        ASSERT_TRUE(hidden);
        EXPECT_COLOR(At(hidden, 30, c.stripY + 25), kGame);
        banner.Show();
        Step();
        EXPECT_COLOR(At(Screenshot("again.png"), 30, c.stripY + 25), sdk::admob::BannerStrip::kFill);
        banner.Destroy();
        Step();
        EXPECT_COLOR(At(Screenshot("gone.png"), 30, c.stripY + 25), kGame);
    }
}

TEST_F(AdmobPictureTest, AFullScreenAdCoversTheGameUntilItCloses) {
    struct Case {
        const char* format;
        const char* keep;
    } cases[] = {
#ifdef ROSALUME_ADMOB_FULLSCREEN_SHOT
        {"interstitial", ROSALUME_ADMOB_FULLSCREEN_SHOT},
        {"rewarded", ROSALUME_ADMOB_REWARDED_SHOT},
#else
        {"interstitial", nullptr},
        {"rewarded", nullptr},
#endif
    };
    BannerView banner("unit/banner", AdSize::Banner(), AdPosition::Bottom);
    banner.LoadAd({});
    StepUntil([] { return AdmobStandIn::BannerStripRect().has_value(); }, 20);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        std::shared_ptr<FullScreenAd> ad;
        if (std::string(c.format) == "interstitial") {
            auto a = LoadAndWait<InterstitialAd>();
            a->Show();
            ad = a;
        } else {
            auto a = LoadAndWait<RewardedAd>();
            a->Show([](const Reward&) {});
            ad = a;
        }
        Step(2);
        TexturePtr shot = Screenshot("page.png", c.keep);
        ASSERT_TRUE(shot);
        // The page over everything, the banner strip included.
        EXPECT_COLOR(At(shot, 4, 4), sdk::admob::AdPage::kPage);
        EXPECT_COLOR(At(shot, 30, 25), sdk::admob::AdPage::kPage);
        EXPECT_COLOR(At(shot, 1275, 715), sdk::admob::AdPage::kPage);
        const Rect body = *AdmobStandIn::FullScreenBodyRect();
        EXPECT_GT(body.w * body.h, 1280 * 720 / 2) << "a big picture";
        EXPECT_COLOR(At(shot, body.x + 30, body.y + 30), sdk::admob::AdPage::kBodyFill);
        EXPECT_GT(DarkPixels(shot, body), 2000) << "the format named on the picture";
        // The close button's mark (or, while it waits, the seconds left) on
        // its light fill.
        const Rect close = *AdmobStandIn::FullScreenCloseRect();
        const Rect inside{close.x + close.w / 4, close.y + close.h / 4, close.w / 2, close.h / 2};
        EXPECT_GT(DarkPixels(shot, inside, 2.4f), 50) << "the close button's mark";

        EXPECT_TRUE(AdmobStandIn::CloseFullScreen() || (Step(40), AdmobStandIn::CloseFullScreen()));
        Step();
        TexturePtr after = Screenshot("after.png");
        ASSERT_TRUE(after);
        EXPECT_COLOR(At(after, 640, 360), kGame);
        EXPECT_COLOR(At(after, 30, 25), sdk::admob::BannerStrip::kFill) << "the banner again";
    }
}

TEST_F(AdmobPictureTest, AnEngineThatGoesUnderAShownAdTakesItsDrawingAlong) {
    auto ad = LoadAndWait<AppOpenAd>();
    ad->Show();
    Step();
    Renderer* renderer = Renderer::Current();
    renderer->RenderOverlays();
    EXPECT_GT(renderer->drawList().stats().quads, 0u) << "the page is drawn";
    heard.reset();
    engine.reset();
    EXPECT_FALSE(Input::captured());
    renderer->RenderOverlays();
    EXPECT_EQ(renderer->drawList().stats().quads, 0u) << "nothing is left to draw";
    engine = std::make_unique<Engine>();  // for the fixture to take down
}

}  // namespace
