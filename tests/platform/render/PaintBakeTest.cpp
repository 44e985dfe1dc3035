// The makeup technique end to end: stroke pieces (masks) reveal a colour
// layer, a paint camera renders it into a 1024x1024 render texture, the bake
// reads it back into a sprite of 10.24 pixels a unit that becomes the
// accumulated mask, and after the pieces are gone the paint is still exactly
// where it was.
#include "platform/render/SvgArt.h"
#include "tests/platform/render/RenderFixture.h"

namespace rl::test {
namespace {

constexpr int kPaintLayer = 8;

class PaintBake : public RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        if (HasFatalFailure()) return;
        rt = RenderTexture::Create(1024, 1024);
        auto* cam = GameObject::Create("Paint camera")->AddComponent<Camera>();
        cam->orthographicSize = 50;  // 100 units over 1024 pixels: 10.24 a unit
        cam->targetTexture = rt;
        cam->backgroundColor = Color::Clear();
        cam->cullingMask = 1u << kPaintLayer;
        dot = SvgArt::MakeSprite("art/demo/dot.svg", 1.f, 64.f);
    }

    SpriteRenderer* Layer(Color c, int group) {
        auto white = Texture::Create(4, 4);
        white->Fill(Color::White());
        auto* sr = MakeSprite("Colour layer", Sprite::Create(white, {0.5f, 0.5f}, 0.04f), {0, 0}, c);  // 100 units
        sr->gameObject().SetLayer(kPaintLayer);
        sr->maskInteraction = MaskInteraction::VisibleInsideMask;
        sr->maskGroup = group;
        return sr;
    }
    SpriteMask* Piece(Vec2 at, float radius, int group) {
        auto* m = MakeMask("start", dot, at, group, {radius, radius});
        m->gameObject().SetLayer(kPaintLayer);
        return m;
    }
    TexturePtr Bake() {
        auto tex = Texture::Create(1024, 1024);
        RenderTexture::SetActive(rt.get());
        tex->ReadPixels({0, 0, 1024, 1024}, 0, 0);
        tex->Apply();
        RenderTexture::SetActive(nullptr);
        return tex;
    }

    RenderTexturePtr rt;
    SpritePtr dot;
};

TEST_F(PaintBake, BakedPaintStaysExactlyWhereTheStrokeWas) {
    Layer(Color(0.9f, 0.2f, 0.3f), 1);
    auto* accumulated = MakeMask("Accumulated", nullptr, {0, 0}, 1);
    accumulated->gameObject().SetLayer(kPaintLayer);
    std::vector<SpriteMask*> pieces = {Piece({10, 10}, 6, 1), Piece({14, 12}, 6, 1), Piece({-30, -20}, 3, 1)};
    Frame();
    TexturePtr first = Bake();
    EXPECT_COLOR_NEAR(first->GetPixel(512 + 102, 512 + 102), Color(0.9f, 0.2f, 0.3f));  // world (10, 10)
    EXPECT_COLOR_NEAR(first->GetPixel(512, 512), Color::Clear());

    accumulated->sprite = Sprite::Create(first, {0.5f, 0.5f}, 10.24f);
    for (auto* p : pieces) DestroyImmediate(&p->gameObject());
    Frame();
    TexturePtr second = Bake();
    int differing = 0;
    for (int y = 0; y < 1024; y += 2)
        for (int x = 0; x < 1024; x += 2)
            if (!Near(first->GetPixel(x, y), second->GetPixel(x, y))) ++differing;
    EXPECT_EQ(differing, 0);

    // A later stroke adds to the earlier paint.
    Piece({-10, 30}, 4, 1);
    Frame();
    TexturePtr third = Bake();
    EXPECT_COLOR_NEAR(third->GetPixel(512 + 102, 512 + 102), Color(0.9f, 0.2f, 0.3f));
    EXPECT_COLOR_NEAR(third->GetPixel(512 - 102, 512 + 307), Color(0.9f, 0.2f, 0.3f));
}

TEST_F(PaintBake, OneFeaturesPaintNeverRevealsAnothersColour) {
    Layer(Color(1, 0, 0), 1);  // lipstick
    Layer(Color(0, 0, 1), 2);  // eye shadow
    auto* lips = MakeMask("Lips accumulated", nullptr, {0, 0}, 1);
    lips->gameObject().SetLayer(kPaintLayer);
    Piece({-20, 0}, 8, 1);
    Piece({20, 0}, 8, 2);
    Frame();
    TexturePtr paint = Bake();
    EXPECT_COLOR_NEAR(paint->GetPixel(512 - 205, 512), Color(1, 0, 0));
    EXPECT_COLOR_NEAR(paint->GetPixel(512 + 205, 512), Color(0, 0, 1));
    // The lip paint baked into the lip group's mask reveals red only.
    lips->sprite = Sprite::Create(paint, {0.5f, 0.5f}, 10.24f);
    for (auto* m : SpriteMask::all())
        if (m->gameObject().name() == "start") m->gameObject().SetActive(false);
    Frame();
    TexturePtr after = Bake();
    EXPECT_COLOR_NEAR(after->GetPixel(512 - 205, 512), Color(1, 0, 0));
    // The group 1 mask also covers the blue stroke's pixels (its alpha is
    // there), but the blue layer is group 2: it stays hidden, and red shows.
    EXPECT_COLOR_NEAR(after->GetPixel(512 + 205, 512), Color(1, 0, 0));
}

}  // namespace
}  // namespace rl::test
