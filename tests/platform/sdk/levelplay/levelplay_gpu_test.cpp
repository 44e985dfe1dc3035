// The LevelPlay stand-in on screen: a banner strip centred at the bottom of
// the game, as wide as its size, with the game beside it; an interstitial's
// page over everything, the strip included, until it closes.
#include <gtest/gtest.h>

#include <string>

#include "platform/render/Display.h"
#include "platform/render/Png.h"
#include "platform/render/Renderer.h"
#include "platform/sdk/AdScreens.h"
#include "tests/platform/device/TempDir.h"
#include "tests/platform/sdk/PictureKit.h"
#include "tests/platform/sdk/levelplay/LevelPlayFixture.h"

using namespace rl;
using namespace rl::testing;

namespace {

class LevelPlayPictureTest : public LevelPlayTest {
protected:
    void SetUp() override {
        std::string error;
        // Made before the engine because Renderer::Install below needs both.
        display = CreateHeadlessDisplay(1280, 720, error);
        ASSERT_TRUE(display) << "cannot create a headless GL context (EGL on Mesa): " << error;
        LevelPlayTest::SetUp();
        SetDevice(false, 160);
        Configure({{"load_after_s", 0}});
        Renderer::Install(*engine, *display);
        AddPictureCamera();
        Initialise();
    }
    void TearDown() override {
        // The reverse of SetUp: the renderer lets go while engine and display still exist, and the
        // display goes last.
        Renderer::Uninstall();
        LevelPlayTest::TearDown();
        display.reset();
    }
    // The last frame as a player's screenshot has it; kept at `keep` too when given.
    TexturePtr Shot(const char* keep = nullptr) {
        // Without `keep`, every shot writes over the same file.
        std::string path = folder / "shot.png", error;
        // EXPECT, since gtest's ASSERT cannot be used in a function that returns a value; callers
        // assert the returned picture instead.
        EXPECT_TRUE(display->Screenshot(keep ? std::string(keep) : path, error)) << error;
        TexturePtr shot = LoadPngFile(keep ? std::string(keep) : path, error);
        EXPECT_TRUE(shot) << error;
        return shot;
    }
    static Color At(const TexturePtr& shot, float x, float y) {
        return shot->GetPixel(static_cast<int>(x), static_cast<int>(y));
    }

    std::unique_ptr<Display> display;
    TempDir folder;
};

TEST_F(LevelPlayPictureTest, TheStripLiesCentredAndAPageCoversItAll) {
#ifdef ROSALUME_LEVELPLAY_BANNER_SHOT
    // Only the banner macro is tested, so a build that defines it must define the interstitial one
    // too.
    const char* bannerShot = ROSALUME_LEVELPLAY_BANNER_SHOT;
    const char* pageShot = ROSALUME_LEVELPLAY_INTERSTITIAL_SHOT;
#else
    const char* bannerShot = nullptr;
    const char* pageShot = nullptr;
#endif
    LevelPlay::LoadBanner(BannerSize::Banner, BannerPosition::Bottom);
    StepUntil([] { return LevelPlayStandIn::BannerStripRect().has_value(); }, 20);
    Step();
    TexturePtr shot = Shot(bannerShot);
    ASSERT_TRUE(shot);
    // (1280 - 320) / 2 = 480, so the strip spans x 480 to 800 and y 0 to 50. The points below lie
    // 10 pixels inside or outside its edges.
    ASSERT_EQ(*LevelPlayStandIn::BannerStripRect(), (Rect{480, 0, 320, 50}));
    EXPECT_COLOR(At(shot, 490, 25), sdk::BannerStrip::kFill);
    EXPECT_COLOR(At(shot, 790, 25), sdk::BannerStrip::kFill);
    EXPECT_COLOR(At(shot, 470, 25), kPictureGame) << "the game beside the strip";
    EXPECT_COLOR(At(shot, 810, 25), kPictureGame);
    EXPECT_COLOR(At(shot, 640, 60), kPictureGame) << "and above it";

    LevelPlay::LoadInterstitial();
    StepUntil([] { return LevelPlay::IsInterstitialReady(); }, 20);
    LevelPlay::ShowInterstitial();
    Step(2);
    TexturePtr page = Shot(pageShot);
    ASSERT_TRUE(page);
    EXPECT_COLOR(At(page, 4, 4), sdk::AdPage::kPage);
    // This point is inside the strip's rectangle and would show the strip's colour if the page lay
    // under it.
    EXPECT_COLOR(At(page, 640, 10), sdk::AdPage::kPage) << "over the strip";
    const Rect body = *LevelPlayStandIn::FullScreenBodyRect();
    EXPECT_COLOR(At(page, body.x + 30, body.y + 30), sdk::AdPage::kBodyFill);

    // At 0.125 s a frame, 20 frames are 2.5 s.
    Step(20);  // the close button takes taps after 2 s of run time
    ASSERT_TRUE(LevelPlayStandIn::CloseFullScreen());
    Step();
    TexturePtr after = Shot();
    ASSERT_TRUE(after);
    EXPECT_COLOR(At(after, 640, 360), kPictureGame);
    // No second LoadBanner was made: the strip outlives the page.
    EXPECT_COLOR(At(after, 490, 25), sdk::BannerStrip::kFill) << "the strip again";
}

}  // namespace
