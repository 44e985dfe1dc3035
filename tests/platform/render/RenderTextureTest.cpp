// Render textures: a camera draws into one, the whole area is read back into
// a texture, and a sprite made from that texture lines up with the camera.
#include <cstring>

#include "tests/platform/render/RenderFixture.h"

namespace rl::test {
namespace {

class RenderTextures : public RenderFixture {
protected:
    // A paint camera over world x, y in [-50, 50] into a 128x128 texture,
    // with a few coloured squares on layer 8 (which the main camera skips).
    Camera* PaintCamera(const RenderTexturePtr& rt) {
        auto* go = GameObject::Create("Paint camera");
        auto* cam = go->AddComponent<Camera>();
        cam->orthographicSize = 50;
        cam->targetTexture = rt;
        cam->backgroundColor = Color::Clear();
        cam->cullingMask = 1u << 8;
        return cam;
    }
    void Paint(Vec2 at, Color c, float units) {
        auto* s = MakeSprite("Paint", Square(10, 10.f / units), at, c);
        s->gameObject().SetLayer(8);
    }
};

TEST_F(RenderTextures, ReadBackEqualsWhatTheCameraDrew) {
    auto rt = RenderTexture::Create(128, 128);
    PaintCamera(rt);
    Paint({-25, -25}, Color(1, 0, 0), 20);
    Paint({25, 25}, Color(0, 0, 1, 0.5f), 20);
    Frame();

    auto rgba = Texture::Create(128, 128, TextureFormat::RGBA32);
    auto rgb = Texture::Create(128, 128, TextureFormat::RGB24);
    RenderTexture::SetActive(rt.get());
    rgba->ReadPixels({0, 0, 128, 128}, 0, 0);
    rgba->Apply();
    rgb->ReadPixels({0, 0, 128, 128}, 0, 0);
    rgb->Apply();
    RenderTexture::SetActive(nullptr);

    // World (-25, -25) is pixel (32, 32): 1.28 pixels a unit.
    EXPECT_COLOR_NEAR(rgba->GetPixel(32, 32), Color(1, 0, 0, 1));
    // Blended over the clear background: colour and coverage both halved.
    EXPECT_COLOR_NEAR(rgba->GetPixel(96, 96), Color(0, 0, 0.5f, 0.5f));
    EXPECT_COLOR_NEAR(rgba->GetPixel(64, 64), Color::Clear());
    EXPECT_COLOR_NEAR(rgb->GetPixel(32, 32), Color(1, 0, 0, 1));
    EXPECT_COLOR_NEAR(rgb->GetPixel(64, 64), Color(0, 0, 0, 1));  // no alpha: opaque black

    // Every pixel of the read-back equals the render texture's own content.
    const uint8_t* a = rgba->data();
    const uint8_t* b = rt->colorTexture()->data();
    EXPECT_EQ(0, std::memcmp(a, b, 128 * 128 * 4));
}

TEST_F(RenderTextures, SpriteMadeFromReadBackCoversTheCameraViewExactly) {
    auto rt = RenderTexture::Create(128, 128);
    PaintCamera(rt);
    Paint({-40, 30}, Color(1, 0, 0), 12);
    Paint({10, -20}, Color(0, 1, 0), 30);
    Paint({45, 45}, Color(0, 0, 1), 8);
    Frame();
    auto baked = Texture::Create(128, 128);
    RenderTexture::SetActive(rt.get());
    baked->ReadPixels({0, 0, 128, 128}, 0, 0);
    baked->Apply();
    RenderTexture::SetActive(nullptr);

    // Hide the paint, show the baked sprite (128 px at 1.28 ppu = 100 units)
    // to a second camera with the same view, and compare the two pictures.
    for (auto* r : Renderable::all())
        if (r->gameObject().name() == "Paint") r->gameObject().SetActive(false);
    auto rt2 = RenderTexture::Create(128, 128);
    PaintCamera(rt2);
    auto* shown = MakeSprite("Baked", Sprite::Create(baked, {0.5f, 0.5f}, 1.28f), {0, 0}, Color::White());
    shown->gameObject().SetLayer(8);
    Frame();

    auto again = Texture::Create(128, 128);
    RenderTexture::SetActive(rt2.get());
    again->ReadPixels({0, 0, 128, 128}, 0, 0);
    RenderTexture::SetActive(nullptr);
    int differing = 0;
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x)
            if (!Near(baked->GetPixel(x, y), again->GetPixel(x, y), 3.f / 255)) ++differing;
    EXPECT_EQ(differing, 0);
}

TEST_F(RenderTextures, ReadPixelsClipsToBothTexturesAndKeepsUnappliedEdits) {
    auto rt = RenderTexture::Create(32, 32);
    rt->Clear(Color(0, 1, 0, 1));
    auto t = Texture::Create(16, 16);
    t->SetPixel(0, 15, Color(1, 0, 0, 1));  // CPU edit not yet applied
    RenderTexture::SetActive(rt.get());
    t->ReadPixels({0, 0, 32, 32}, 8, 0);  // only 8 columns fit
    RenderTexture::SetActive(nullptr);
    EXPECT_COLOR_NEAR(t->GetPixel(0, 15), Color(1, 0, 0, 1));
    EXPECT_COLOR_NEAR(t->GetPixel(7, 0), Color::Clear());
    EXPECT_COLOR_NEAR(t->GetPixel(8, 0), Color(0, 1, 0, 1));
    EXPECT_COLOR_NEAR(t->GetPixel(15, 15), Color(0, 1, 0, 1));
}

TEST_F(RenderTextures, ReadingWithoutActiveTextureReadsTheGameView) {
    MakeCamera("Main Camera", Color(0.2f, 0.4f, 0.6f));
    Frame();
    EXPECT_COLOR_NEAR(Pixel(3, 3), Color(0.2f, 0.4f, 0.6f));
}

TEST_F(RenderTextures, TargetCamerasRenderBeforeScreenCamerasThatShowTheirTexture) {
    auto rt = RenderTexture::Create(128, 128);
    PaintCamera(rt)->depth = 10;  // depth orders within the target cameras only
    Paint({0, 0}, Color(1, 0, 1), 100);
    auto* screen = MakeCamera();
    screen->depth = -10;
    screen->cullingMask = 1u << 0;
    // The screen camera shows the render texture itself, drawn this frame.
    MakeSprite("Monitor", Sprite::Create(rt->colorTexture(), {0.5f, 0.5f}, 128.f / 4), {0, 0}, Color::White());
    Frame();
    EXPECT_COLOR_NEAR(Pixel(80, 45), Color(1, 0, 1));
}

}  // namespace
}  // namespace rl::test
