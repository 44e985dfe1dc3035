// The paint demo end to end at the design size: real input, the trigger
// pass for the nails, the scene's own art. Lipstick on the lips and polish on
// two nails stay exactly where they were painted and nowhere else.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>

#include "game/scenes/PaintDemoScene.h"
#include "game/scenes/PrincessPieces.h"
#include "makeover/DestroyBrushPartPf.h"
#include "makeover/MakeoverLinks.h"
#include "makeover/PrincessPaintController.h"
#include "makeover/ScrollRectMoveController.h"
#include "makeover/VestidorController.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Scene.h"
#include "platform/input/Input.h"
#include "platform/input/InputScript.h"
#include "platform/physics2d/Physics2D.h"
#include "platform/render/Display.h"
#include "platform/render/Renderer.h"
#include "platform/ui/EventSystem.h"

namespace rl::test {
namespace {

using K = DisplayEvent::Kind;
using BS = PrincessPaintController::BrushStatus;

class PaintDemo : public ::testing::Test {
protected:
    static constexpr int kW = 1920, kH = 1080;

    void SetUp() override {
        MakeoverLinks::Reset();
        VestidorController::cameraOpen = false;
        ScrollRectMoveController::OnScroll = false;
        if (const char* assets = std::getenv("ROSALUME_ASSETS")) Resources::SetRoot(assets);
        std::string error;
        display = CreateHeadlessDisplay(kW, kH, error);
        ASSERT_TRUE(display) << error;
        engine = std::make_unique<Engine>();
        Renderer::Install(*engine, *display);
        Physics2D::Install(*engine);
        Input::Install(*engine);
        EventSystem::Current().Reset();
        SceneManager::Register("paint-demo", BuildPaintDemoScene);
        SceneManager::LoadScene("paint-demo");
        Frames(2);
        paint = FindFirstObjectOfType<PrincessPaintController>();
        ASSERT_NE(paint, nullptr);
    }
    void TearDown() override {
        Input::Uninstall();
        Physics2D::Uninstall();
        Renderer::Uninstall();
        engine.reset();
        display.reset();
        EventSystem::Current().Reset();
    }

    // World point to screen pixels (bottom left origin) at the design size.
    static Vec2 Screen(Vec2 w) {
        using namespace princess;
        return {(w.x - kViewCentre.x) * kPixelsPerUnit + kW / 2.f, (w.y - kViewCentre.y) * kPixelsPerUnit + kH / 2.f};
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine->Step(1.f / 60);
    }
    void Feed(K kind, Vec2 world) {
        Vec2 s = Screen(world);
        Input::Feed(DisplayEvent{kind, s.x, s.y});
        Frames(1);
    }
    void Drag(std::initializer_list<Vec2> path, int framesPerLeg = 6) {
        const Vec2* prev = nullptr;
        for (const Vec2& p : path) {
            if (!prev) {
                Feed(K::PointerMove, p);
                Feed(K::PointerDown, p);
            } else {
                for (int i = 1; i <= framesPerLeg; ++i)
                    Feed(K::PointerMove, *prev + (p - *prev) * (static_cast<float>(i) / framesPerLeg));
            }
            prev = &p;
        }
        Feed(K::PointerUp, *prev);
        Frames(2);
    }
    void Tap(Vec2 world) { Drag({world}); }
    // Brush sparkles left at a lift fade within two seconds.
    void WaitForSparkles() {
        for (int i = 0; i < 300 && !FindObjectsOfType<DestroyBrushPartPf>().empty(); ++i) Frames(1);
    }
    TexturePtr View() {
        auto t = Texture::Create(kW, kH);
        RenderTexture::SetActive(nullptr);
        t->ReadPixels({0, 0, kW, kH}, 0, 0);
        return t;
    }
    static Color At(const TexturePtr& v, Vec2 w) {
        Vec2 s = Screen(w);
        return v->GetPixel(static_cast<int>(s.x), static_cast<int>(s.y));
    }
    static bool Close(Color a, Color b, float tol = 0.06f) {
        return std::abs(a.r - b.r) < tol && std::abs(a.g - b.g) < tol && std::abs(a.b - b.b) < tol;
    }
    void Shot(const char* name) {
        std::string error;
        auto dir = std::filesystem::path(ROSALUME_PAINT_DEMO_SHOTS);
        std::filesystem::create_directories(dir);
        EXPECT_TRUE(display->Screenshot((dir / name).string(), error)) << error;
    }
    // Tool row: eye shadow, mascara, blush, lipstick, polish pink, polish blue.
    static Vec2 ToolAt(int i) {
        using namespace princess;
        return {-50.f + 20.f * i, kViewCentre.y - kViewHalfHeight + 9};
    }
    static Vec2 Face(float drawingX, float drawingY) {
        return princess::kFaceCentre + Vec2{(drawingX - 250) / 10, (250 - drawingY) / 10};
    }

    std::unique_ptr<Display> display;
    std::unique_ptr<Engine> engine;
    PrincessPaintController* paint = nullptr;
};

TEST_F(PaintDemo, LipstickOnTheLipsAndPolishOnTwoNailsStayWhereTheyWerePainted) {
    EXPECT_EQ(paint->brushStatus, BS::LipsMakeUp) << "the demo opens with the lipstick armed";
    auto before = View();
    Shot("paint-demo-start.png");

    // Lips: across the lower lip and out past the corner onto the skin. The
    // brush tip sits 3 units above the finger.
    const Vec2 tip{0, 3};
    const Vec2 lipLeft = Face(215, 372), lipRight = Face(292, 372), cheek = Face(330, 372);
    Drag({lipLeft - tip, Face(250, 385) - tip, lipRight - tip, cheek - tip});
    WaitForSparkles();
    auto lips = View();
    const Color lipstick = Color::Rgb(princess::Colours().lipsticks[0]);
    EXPECT_TRUE(Close(At(lips, Face(250, 383)), lipstick, 0.12f)) << "paint on the lips";
    EXPECT_TRUE(Close(At(lips, cheek), At(before, cheek), 0.01f)) << "no paint on the skin past the lips";
    EXPECT_TRUE(Close(At(lips, Face(250, 300)), At(before, Face(250, 300)), 0.01f));

    // Nails: pink on the index finger's nail, blue on the middle one.
    const auto nails = princess::NailPlaces();
    const Vec2 index = princess::kHandCentre + nails[1].centre;
    const Vec2 middle = princess::kHandCentre + nails[2].centre;
    Tap(ToolAt(4));
    EXPECT_EQ(paint->brushStatus, BS::NailsMakeUp);
    Drag({index - tip + Vec2{0, -1.5f}, index - tip + Vec2{0, 1.5f}});
    EXPECT_EQ(paint->activeNailId, 1);
    Tap(ToolAt(5));
    Drag({middle - tip + Vec2{0, -1.5f}, middle - tip + Vec2{0, 1.5f}});
    EXPECT_EQ(paint->activeNailId, 2);
    WaitForSparkles();
    auto done = View();
    Shot("paint-demo-painted.png");

    const Color pink = Color::Rgb(princess::Colours().polishes[0]);
    const Color blue = Color::Rgb(princess::Colours().polishes[1]);
    EXPECT_TRUE(Close(At(done, index), pink, 0.12f)) << "pink polish on nail 1";
    EXPECT_TRUE(Close(At(done, middle), blue, 0.12f)) << "blue polish on nail 2";
    const Vec2 ring = princess::kHandCentre + nails[3].centre;
    EXPECT_TRUE(Close(At(done, ring), At(before, ring), 0.01f)) << "the ring finger's nail is bare";
    EXPECT_TRUE(Close(At(done, Face(250, 383)), lipstick, 0.12f)) << "the lips kept their paint";
    EXPECT_FALSE(paint->brushLips->activeSelf()) << "no brush is left behind on the tools";
}

TEST_F(PaintDemo, EyeShadowBlushAndMascaraLandOnTheirOwnParts) {
    auto before = View();
    const Vec2 tip{0, 3};
    // Eye shadow along the left lid, running down over the eye and the cheek.
    Tap(ToolAt(0));
    Drag({Face(150, 250) - tip, Face(185, 226) - tip, Face(220, 250) - tip, Face(200, 330) - tip});
    // Blush circles on the right cheek.
    Tap(ToolAt(2));
    Drag({Face(320, 330) - tip, Face(350, 340) - tip, Face(330, 360) - tip, Face(315, 345) - tip});
    // Mascara along the right eye's lashes.
    Tap(ToolAt(1));
    Drag({Face(275, 262) - tip, Face(315, 236) - tip, Face(355, 262) - tip});
    WaitForSparkles();
    auto after = View();
    Shot("paint-demo-face.png");

    const Color shadow = Color::Rgb(princess::Colours().eyeShadows[0]);
    EXPECT_FALSE(Close(At(after, Face(185, 226)), At(before, Face(185, 226)), 0.05f)) << "shadow on the lid";
    EXPECT_LT(std::abs(At(after, Face(185, 226)).b - shadow.b), 0.15f);
    EXPECT_TRUE(Close(At(after, Face(185, 270)), At(before, Face(185, 270)), 0.01f)) << "the eye stays clear";
    EXPECT_TRUE(Close(At(after, Face(205, 310)), At(before, Face(205, 310)), 0.01f)) << "no shadow on the cheek";
    EXPECT_FALSE(Close(At(after, Face(335, 342)), At(before, Face(335, 342)), 0.03f)) << "blush on the cheek";
    EXPECT_TRUE(Close(At(after, Face(300, 372)), At(before, Face(300, 372)), 0.01f));
    EXPECT_TRUE(paint->rederFaceVisible->sprite);

    // Lipstick last; then each bake holds its own feature's paint only.
    Tap(ToolAt(3));
    Drag({Face(215, 372) - tip, Face(290, 372) - tip});
    auto alpha = [](const TexturePtr& t, Vec2 drawing) {
        const float ppu = princess::kPixelsPerUnit;
        Vec2 w{(drawing.x - 250) / 10, (250 - drawing.y) / 10};
        return t->GetPixel(static_cast<int>(w.x * ppu + 256), static_cast<int>(w.y * ppu + 256)).a;
    };
    EXPECT_GT(alpha(paint->texLips, {250, 372}), 0.5f);
    EXPECT_EQ(alpha(paint->texLips, {165, 340}), 0) << "no cheeks in the lips' bake";
    EXPECT_EQ(alpha(paint->texLips, {185, 226}), 0) << "no eye shadow in the lips' bake";
    EXPECT_GT(alpha(paint->texEyes, {185, 226}), 0.5f);
    EXPECT_EQ(alpha(paint->texEyes, {315, 241}), 0) << "no mascara in the eye shadow's bake";
    EXPECT_GT(alpha(paint->texLashes, {315, 241}), 0.5f);
    EXPECT_EQ(alpha(paint->texLashes, {185, 226}), 0) << "no eye shadow in the mascara's bake";
}

// The demo's input script, played as the host plays it: its screenshots show
// the lipstick on the lips only, the same before and after the lift, and
// the two polishes on their nails.
TEST_F(PaintDemo, ScriptPaintsTheLipsAndTwoNails) {
    struct Host : ScriptHost {
        std::function<TexturePtr()> view;
        std::function<bool(const std::string&, std::string&)> save;
        std::map<std::string, TexturePtr> shots;
        bool quit = false;
        std::string failure;
        bool Screenshot(const std::string& path, std::string& error) override {
            shots[path] = view();
            return save(path, error);
        }
        void Quit() override { quit = true; }
        void LowMemory() override {}
        void Fail(const std::string& message) override { failure = message; }
    } host;
    host.view = [this] { return View(); };
    // Without the lipstick's sparkles the live and the baked lips can be
    // compared pixel for pixel.
    paint->particleLips = {};
    host.save = [this](const std::string& path, std::string& error) {
        auto dir = std::filesystem::path(ROSALUME_PAINT_DEMO_SHOTS);
        std::filesystem::create_directories(dir);
        return display->Screenshot((dir / path).string(), error);
    };
    auto before = View();
    std::string error;
    auto script = InputScript::Parse(ROSALUME_SOURCE_DIR "/tests/makeover/paint_demo.input", error);
    ASSERT_TRUE(script) << error;
    ScriptPlayer player(std::move(*script));
    player.Install(*engine, host);
    for (int i = 0; i < 600 && !host.quit; ++i) Frames(1);
    player.Uninstall();
    ASSERT_TRUE(host.quit) << host.failure;
    ASSERT_EQ(host.shots.size(), 3u);

    const Color lipstick = Color::Rgb(princess::Colours().lipsticks[0]);
    const Vec2 lip = Face(250, 384), pastCorner = Face(300, 372), chin = Face(250, 420);
    for (const char* name : {"paint-demo-lips-live.png", "paint-demo-lips.png", "paint-demo-nails.png"}) {
        SCOPED_TRACE(name);
        const TexturePtr& shot = host.shots[name];
        EXPECT_TRUE(Close(At(shot, lip), lipstick, 0.12f));
        // While the finger is down the brush's glow lies on its tip, there.
        if (std::string(name) != "paint-demo-lips-live.png") {
            EXPECT_TRUE(Close(At(shot, pastCorner), At(before, pastCorner), 0.01f));
        }
        EXPECT_TRUE(Close(At(shot, chin), At(before, chin), 0.01f));
    }
    // The lift changes nothing on the lips: the live stroke and the baked
    // paint are the same picture (the brush and its sparkles, right of the
    // mouth at the end of the stroke, are left out).
    int differing = 0, painted = 0;
    const TexturePtr& live = host.shots["paint-demo-lips-live.png"];
    const TexturePtr& baked = host.shots["paint-demo-lips.png"];
    for (float y = 340; y <= 405; y += 1)
        for (float x = 195; x <= 285; x += 1) {
            painted += Close(At(live, Face(x, y)), lipstick, 0.12f);
            differing += !Close(At(live, Face(x, y)), At(baked, Face(x, y)), 0.02f);
        }
    EXPECT_GT(painted, 500);
    // Only a pixel on a cap's very edge may round the other way in the
    // paint camera than in the main one.
    EXPECT_LE(differing, painted / 200) << painted << " painted";

    const auto nails = princess::NailPlaces();
    const TexturePtr& done = host.shots["paint-demo-nails.png"];
    EXPECT_TRUE(Close(At(done, princess::kHandCentre + nails[1].centre), Color::Rgb(princess::Colours().polishes[0]), 0.12f));
    EXPECT_TRUE(Close(At(done, princess::kHandCentre + nails[2].centre), Color::Rgb(princess::Colours().polishes[1]), 0.12f));
    for (int n : {0, 3, 4}) {
        const Vec2 bare = princess::kHandCentre + nails[n].centre;
        EXPECT_TRUE(Close(At(done, bare), At(before, bare), 0.01f)) << "nail " << n;
    }
}

}  // namespace
}  // namespace rl::test
