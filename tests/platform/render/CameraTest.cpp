// Cameras: conversions between screen pixels and world units, and which
// camera is the main one.
#include "platform/engine/Log.h"
#include "platform/render/ScreenBounds.h"
#include "tests/platform/render/RenderFixture.h"

namespace rl::test {
namespace {

class Cameras : public RenderFixture {};

TEST_F(Cameras, ScreenAndWorldPointsRoundTrip) {
    auto* cam = MakeCamera();
    cam->transform().SetPosition({3, -2, -10});
    cam->orthographicSize = 9;  // 18 units tall over 90 pixels: 5 pixels a unit
    struct Case {
        Vec3 screen;
        Vec3 world;
    };
    const Case cases[] = {
        {{0, 0, 10}, {3 - 16, -2 - 9, 0}},   // bottom-left corner
        {{160, 90, 10}, {3 + 16, -2 + 9, 0}},  // top-right corner
        {{80, 45, 10}, {3, -2, 0}},            // centre
        {{85, 40, 0}, {4, -3, -10}},
    };
    for (const auto& c : cases) {
        Vec3 w = cam->ScreenToWorldPoint(c.screen);
        EXPECT_NEAR(w.x, c.world.x, 1e-4);
        EXPECT_NEAR(w.y, c.world.y, 1e-4);
        EXPECT_NEAR(w.z, c.world.z, 1e-4);
        Vec3 s = cam->WorldToScreenPoint(w);
        EXPECT_NEAR(s.x, c.screen.x, 1e-3);
        EXPECT_NEAR(s.y, c.screen.y, 1e-3);
        EXPECT_NEAR(s.z, c.screen.z, 1e-4);
    }
}

TEST_F(Cameras, ConversionsUseTheTargetTextureSize) {
    auto* cam = MakeCamera();
    cam->targetTexture = RenderTexture::Create(200, 100);
    cam->orthographicSize = 10;  // 20 tall, 40 wide
    EXPECT_FLOAT_EQ(cam->aspect(), 2.f);
    Vec3 w = cam->ScreenToWorldPoint({200, 100, 0});
    EXPECT_NEAR(w.x, 20, 1e-4);
    EXPECT_NEAR(w.y, 10, 1e-4);
}

TEST_F(Cameras, WorldToScreenMatchesWhereTheSpriteIsDrawn) {
    auto* cam = MakeCamera();
    cam->transform().SetPosition({1.5f, 0.5f, 0});
    MakeSprite("Dot", Square(2, 10), {4, -2}, Color(1, 0, 0));
    Frame();
    Vec3 s = cam->WorldToScreenPoint({4, -2, 0});
    EXPECT_COLOR_NEAR(Pixel(static_cast<int>(s.x), static_cast<int>(s.y)), Color(1, 0, 0));
}

TEST_F(Cameras, MainIsTheFirstTaggedEnabledCameraElseTheFirstScreenCamera) {
    auto* target = GameObject::Create("Target")->AddComponent<Camera>();
    target->targetTexture = RenderTexture::Create(8, 8);
    EXPECT_EQ(Camera::main(), nullptr);
    auto* untagged = GameObject::Create("Untagged")->AddComponent<Camera>();
    EXPECT_EQ(Camera::main(), untagged);
    auto* tagged = MakeCamera("Tagged");
    EXPECT_EQ(Camera::main(), tagged);
    tagged->SetEnabled(false);
    EXPECT_EQ(Camera::main(), untagged);
    tagged->SetEnabled(true);
    DestroyImmediate(&tagged->gameObject());
    EXPECT_EQ(Camera::main(), untagged);
}

TEST_F(Cameras, ACameraOfNoSizeDrawsNothingAndSaysSoOnce) {
    MakeCamera("Good", Color(0, 0, 1));
    auto* bad = MakeCamera("Flat", Color(1, 0, 0));
    bad->orthographicSize = 0;
    bad->depth = 5;
    LogCapture log;
    Frame();
    Frame();
    EXPECT_COLOR_NEAR(Pixel(10, 10), Color(0, 0, 1));
    EXPECT_EQ(log.Count("orthographic size 0"), 1);
}


TEST_F(Cameras, SpriteScreenRectFollowsTheCameraThatShowsTheObject) {
    auto* back = MakeCamera("Back");
    back->depth = 0;
    auto* ui = MakeCamera("UI camera");
    ui->depth = 1;
    ui->cullingMask = 1u << 5;
    ui->orthographicSize = 9;  // 5 pixels a unit
    auto* s = MakeSprite("Card", Square(20, 10), {2, 1}, Color::White());  // 2 x 2 units
    auto r = SpriteScreenRect(s->gameObject());
    ASSERT_TRUE(r);
    EXPECT_NEAR(r->x, 80 + 10, 1e-3);  // through the back camera: 10 pixels a unit
    EXPECT_NEAR(r->y, 45 + 0, 1e-3);
    EXPECT_NEAR(r->w, 20, 1e-3);
    s->gameObject().SetLayer(5);
    r = SpriteScreenRect(s->gameObject());
    ASSERT_TRUE(r);
    EXPECT_NEAR(r->x, 80 + 5, 1e-3);
    EXPECT_NEAR(r->w, 10, 1e-3);
    s->gameObject().SetLayer(7);  // nobody sees layer 7 but the back camera
    EXPECT_EQ(ScreenCameraFor(7), back);
    s->gameObject().SetActive(false);
    EXPECT_FALSE(SpriteScreenRect(s->gameObject()));
}

}  // namespace
}  // namespace rl::test
