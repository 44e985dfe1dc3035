// Screenshots, the window's letterbox, and the demo scene end to end.
#include <filesystem>
#include <fstream>
#include <set>

#include "game/scenes/RenderDemoScene.h"
#include "platform/engine/Scene.h"
#include "platform/render/Letterbox.h"
#include "platform/render/Png.h"
#include "platform/render/SvgArt.h"
#include "tests/platform/render/RenderFixture.h"

namespace rl::test {
namespace {

namespace fs = std::filesystem;

// Covers screenshots written to PNG, the demo scene from its recipe to its pixels, and the fitting
// of a 16:9 view into a window. Screens adds a scratch folder per process to the render fixture:
// Dir creates it on demand and TearDown deletes it before the base class takes the engine and
// display down. The large demo picture sets up its own display and engine, while the letterbox
// tests are plain arithmetic and need neither.
class Screens : public RenderFixture {
protected:
    fs::path Dir() {
        auto d = fs::temp_directory_path() / ("rl-shots-" + std::to_string(::getpid()));
        fs::create_directories(d);
        return d;
    }
    void TearDown() override {
        fs::remove_all(Dir());
        RenderFixture::TearDown();
    }
};

TEST_F(Screens, ScreenshotWritesThePictureTopDownAndLeavesNoTemporaryFile) {
    MakeCamera("Main Camera", Color(0, 0, 1));
    // The pivot is the sprite's top-left corner, placed on the view's top-left corner. One unit is
    // 10 pixels, so it covers columns 0 to 9 and rows 80 to 89, and the pixel sampled at (2, 87)
    // lies inside.
    MakeSprite("Red top-left", Square(10, 10, {0, 1}), {-8, 4.5f}, Color(1, 0, 0));
    Frame();
    std::string error;
    fs::path file = Dir() / "shot.png";
    ASSERT_TRUE(display->Screenshot(file.string(), error)) << error;
    auto back = LoadPngFile(file.string(), error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->width(), kWidth);
    EXPECT_EQ(back->height(), kHeight);
    // Texture rows run bottom up, so the top-left corner is (0, height - 1).
    EXPECT_COLOR_NEAR(back->GetPixel(2, kHeight - 3), Color(1, 0, 0));
    // The opposite corner must show the background; a picture flipped or saved upside down would
    // fail one of the two checks.
    EXPECT_COLOR_NEAR(back->GetPixel(kWidth - 3, 2), Color(0, 0, 1));
    for (auto& entry : fs::directory_iterator(Dir())) EXPECT_EQ(entry.path().filename(), "shot.png");
}

TEST_F(Screens, ScreenshotFailuresSayWhy) {
    Frame();
    std::string error;
    EXPECT_FALSE(display->Screenshot("", error));
    EXPECT_FALSE(error.empty());
    error.clear();
    // The temporary stream closes at the end of the statement, so the file exists before the
    // screenshot is tried.
    std::ofstream(Dir() / "plain-file") << "x";
    fs::path nowhere = Dir() / "plain-file" / "shot.png";  // a file stands where a folder should
    EXPECT_FALSE(display->Screenshot(nowhere.string(), error));
    EXPECT_NE(error.find("shot.png"), std::string::npos) << error;
    EXPECT_FALSE(fs::exists(nowhere));
}

TEST_F(Screens, DemoSceneDrawsItsParts) {
    engine->RegisterScene("render-demo", SceneRecipe{BuildRenderDemoScene, {}});
    engine->LoadScene("render-demo");
    for (int i = 0; i < 30; ++i) Frame();
    auto view = ReadView();
    // Not one flat colour: the art, labels and particles are there.
    std::set<int> buckets;
    for (int y = 0; y < kHeight; y += 2)
        for (int x = 0; x < kWidth; x += 2) {
            Color c = view->GetPixel(x, y);
            // Each channel is cut to 0..7 and the three are packed as base-8 digits: (1, 0.5, 0)
            // gives 7 * 64 + 3 * 8 + 0 = 472. Small shade differences mostly fall into one bucket.
            buckets.insert(int(c.r * 7) * 64 + int(c.g * 7) * 8 + int(c.b * 7));
        }
    EXPECT_GT(buckets.size(), 12u);
    for (auto* r : Renderable::all()) {
        auto* sr = dynamic_cast<SpriteRenderer*>(r);
        // Other kinds of renderable cast to null and are passed over, as are sprite renderers with
        // no sprite.
        if (sr && sr->sprite) {
            EXPECT_FALSE(SvgArt::IsPlaceholder(*sr->sprite->texture())) << sr->gameObject().name();
        }
    }
}

// A full-size picture of the demo for people to look at.
TEST(DemoShot, RendersTheDemoAt1280x720) {
    std::string error;
    auto display = CreateHeadlessDisplay(1280, 720, error);
    ASSERT_TRUE(display) << "cannot create a headless GL context (EGL on Mesa): " << error;
    {
        // The inner block ends the engine before the display it draws on, and Uninstall runs while
        // both are alive.
        Engine engine;
        Renderer::Install(engine, *display);
        engine.RegisterScene("render-demo", SceneRecipe{BuildRenderDemoScene, {}});
        engine.LoadScene("render-demo");
        engine.RunFrames(30, 1.f / 60);
        ASSERT_TRUE(display->Screenshot(ROSALUME_RENDER_DEMO_SHOT, error)) << error;
        Renderer::Uninstall();
    }
    EXPECT_TRUE(fs::exists(ROSALUME_RENDER_DEMO_SHOT));
}

TEST(Letterboxes, FitCentresA16By9View) {
    struct Case {
        int w, h;
        Letterbox expected;
    };
    // The spare space is split evenly: 1280 wide needs 720 rows, so 1024 leaves (1024 - 720) / 2 =
    // 152 on each side. For 801 the one spare column halves to 0 in whole pixels.
    const Case cases[] = {
        {1280, 720, {0, 0, 1280, 720}},
        {1280, 1024, {0, 152, 1280, 720}},   // bars above and below
        {2000, 720, {360, 0, 1280, 720}},    // bars left and right
        {801, 450, {0, 0, 800, 450}},
        {0, 0, {0, 0, 16, 9}},               // never empty
    };
    for (const auto& c : cases) {
        Letterbox b = Letterbox::Fit(c.w, c.h);
        EXPECT_EQ(b.x, c.expected.x) << c.w << "x" << c.h;
        EXPECT_EQ(b.y, c.expected.y) << c.w << "x" << c.h;
        EXPECT_EQ(b.width, c.expected.width) << c.w << "x" << c.h;
        EXPECT_EQ(b.height, c.expected.height) << c.w << "x" << c.h;
    }
}

TEST(Letterboxes, WindowPointsBecomeViewPixelsFromTheBottomLeft) {
    Letterbox b = Letterbox::Fit(1280, 1024);  // view at y 152..872
    // Window y counts from the top. Point 152 is 1024 - 152 = 872 from the bottom, and less the
    // 152 bar that is 720, the view's top edge.
    Vec2 topLeft = b.WindowToView(0, 1024 - 872, 1024, 1);
    EXPECT_FLOAT_EQ(topLeft.x, 0);
    EXPECT_FLOAT_EQ(topLeft.y, 720);
    // Point 1000 is only 24 pixels above the window's bottom, inside the 152-pixel bar, so its
    // view y is negative.
    Vec2 inBar = b.WindowToView(10, 1000, 1024, 1);
    EXPECT_FALSE(b.Contains(inBar));
    // HiDPI: window points are half the drawable pixels.
    Letterbox hi = Letterbox::Fit(2560, 1440);
    // The height is given in drawable pixels and the points are scaled by 2: x = 640 * 2 = 1280, y
    // = 1440 - 360 * 2 = 720.
    Vec2 centre = hi.WindowToView(640, 360, 1440, 2);
    EXPECT_FLOAT_EQ(centre.x, 1280);
    EXPECT_FLOAT_EQ(centre.y, 720);
}

}  // namespace
}  // namespace rl::test
