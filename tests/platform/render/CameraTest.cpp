// Cameras: conversions between screen pixels and world units, which camera
// is the main one, and cameras that draw into their target only on request.
#include <functional>
#include <optional>

#include "platform/engine/Log.h"
#include "platform/engine/Routine.h"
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

// A camera drawing into a 16 x 16 texture over world [-1, 1]: one sprite
// fills its whole view, so the target's colour says what the camera last
// drew.
class OnDemandCameras : public RenderFixture {
protected:
    static constexpr int kLayer = 8;  // the screen camera does not see it

    void SetUp() override {
        RenderFixture::SetUp();
        if (HasFatalFailure()) return;
        MakeCamera("Screen")->cullingMask = 1u << 0;
        fill = MakeSprite("Fill", Square(10, 4), {0, 0}, Color(1, 0, 0));  // 2.5 units across
        fill->gameObject().SetLayer(kLayer);
    }
    Camera* TargetCamera(const std::string& name, bool onDemand) {
        auto* cam = GameObject::Create(name)->AddComponent<Camera>();
        cam->orthographicSize = 1;
        cam->backgroundColor = Color::Clear();
        cam->cullingMask = 1u << kLayer;
        cam->targetTexture = RenderTexture::Create(16, 16);
        cam->onDemand = onDemand;
        return cam;
    }
    static Color Target(const Camera& cam) {
        auto t = Texture::Create(16, 16);
        RenderTexture::SetActive(cam.targetTexture.get());
        t->ReadPixels({0, 0, 16, 16}, 0, 0);
        RenderTexture::SetActive(nullptr);
        return t->GetPixel(8, 8);
    }
    // A texture drawn by a camera of its own, so it holds a known colour
    // before the camera under test ever draws into it.
    void Prefill(Camera& cam, Color c) {
        fill->color = c;
        auto* painter = TargetCamera("Prefill", false);
        painter->targetTexture = cam.targetTexture;
        painter->depth = cam.depth - 1;
        Frame();
        DestroyImmediate(&painter->gameObject());
    }

    SpriteRenderer* fill = nullptr;
};

TEST_F(OnDemandCameras, DrawOnlyInTheFrameAfterARequestAndKeepTheirLastDrawing) {
    auto* cam = TargetCamera("Paint", true);
    Prefill(*cam, Color(0, 0, 1));
    fill->color = Color(1, 0, 0);
    Frame();
    EXPECT_COLOR_NEAR(Target(*cam), Color(0, 0, 1)) << "no request: not drawn, and not cleared";

    cam->RenderThisFrame();
    Frame();
    EXPECT_COLOR_NEAR(Target(*cam), Color(1, 0, 0)) << "drawn in the frame after the request";

    fill->color = Color(0, 1, 0);
    Frame();
    Frame();
    EXPECT_COLOR_NEAR(Target(*cam), Color(1, 0, 0)) << "the request was taken by one frame";

    // Two requests before one frame are one drawing.
    cam->RenderThisFrame();
    cam->RenderThisFrame();
    Frame();
    EXPECT_COLOR_NEAR(Target(*cam), Color(0, 1, 0));
    fill->color = Color(1, 1, 0);
    Frame();
    EXPECT_COLOR_NEAR(Target(*cam), Color(0, 1, 0));
}

// The bake's way: a component asks during the frame's update and reads the
// target after that frame's drawing.
class AskAndRead : public Component {
public:
    Camera* cam = nullptr;
    bool ask = false;
    std::function<void()> read;
    AskAndRead() { UseUpdate(); }
    void Update() override {
        if (!ask) return;
        ask = false;
        cam->RenderThisFrame();
        StartCoroutine(ReadAtEnd());
    }
    Routine ReadAtEnd() {
        co_await WaitForEndOfFrame();
        read();
    }
};

TEST_F(OnDemandCameras, ARequestMadeInAFramesUpdateIsDrawnByThatFrame) {
    auto* cam = TargetCamera("Paint", true);
    Prefill(*cam, Color(0, 0, 1));
    fill->color = Color(1, 0, 0);
    auto* asker = GameObject::Create("Asker")->AddComponent<AskAndRead>();
    asker->cam = cam;
    std::optional<Color> seen;
    asker->read = [&] { seen = Target(*cam); };
    Frame();  // the asker starts
    ASSERT_FALSE(seen);
    asker->ask = true;
    Frame();
    ASSERT_TRUE(seen);
    EXPECT_COLOR_NEAR(*seen, Color(1, 0, 0));
}

TEST_F(OnDemandCameras, ADisabledCamerasRequestDrawsNothing) {
    auto* cam = TargetCamera("Paint", true);
    Prefill(*cam, Color(0, 0, 1));
    fill->color = Color(1, 0, 0);
    cam->SetEnabled(false);
    cam->RenderThisFrame();
    Frame();
    Frame();
    EXPECT_COLOR_NEAR(Target(*cam), Color(0, 0, 1));
    // Nor on an inactive object.
    cam->SetEnabled(true);
    cam->gameObject().SetActive(false);
    cam->RenderThisFrame();
    Frame();
    EXPECT_COLOR_NEAR(Target(*cam), Color(0, 0, 1));
}

TEST_F(OnDemandCameras, AnOrdinaryCameraDrawsEveryFrame) {
    auto* cam = TargetCamera("Ordinary", false);
    auto* paint = TargetCamera("Paint", true);
    for (Color c : {Color(1, 0, 0), Color(0, 1, 0), Color(0, 0, 1)}) {
        fill->color = c;
        Frame();
        EXPECT_COLOR_NEAR(Target(*cam), c);
    }
    // Its own request changes nothing: it still draws the next frames too.
    cam->RenderThisFrame();
    Frame();
    fill->color = Color(1, 1, 0);
    Frame();
    EXPECT_COLOR_NEAR(Target(*cam), Color(1, 1, 0));
    // An on-demand camera beside it never asked: it never drew.
    EXPECT_COLOR_NEAR(Target(*paint), Color::Clear());
}

}  // namespace
}  // namespace rl::test
