// The renderer's cheaper paths draw exactly what the plain ones would:
// opaque art unblended only where every texel it can sample is opaque, a
// masked layer only around its group's masks, baked paint only where it
// was painted.
#include <cstring>

#include "tests/platform/render/RenderFixture.h"

namespace rl::test {
namespace {

class Fill : public RenderFixture {};

// 8x8 opaque red with one translucent texel at (6, 1).
TexturePtr RedWithOneClearTexel() {
    auto t = Texture::Create(8, 8);
    t->Fill(Color(1, 0, 0));
    t->SetPixel(6, 1, Color(1, 0, 0, 0.5f));
    t->Apply();
    return t;
}

TEST_F(Fill, OpacityIsKnownPerRectangleOfTexelsFromTheUpload) {
    auto t = RedWithOneClearTexel();
    struct Case {
        Rect texels;
        bool opaque;
    } cases[] = {
        {{0, 0, 6, 8}, true},   // stops just short of column 6
        {{0, 2, 8, 6}, true},   // above row 1
        {{0, 0, 7, 8}, false},  // takes column 6
        {{6, 1, 1, 1}, false},  // the texel itself
        {{0, 0, 8, 8}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(t->OpaqueWithin(c.texels), c.opaque) << c.texels.x << "," << c.texels.y << " " << c.texels.w << "x"
                                                        << c.texels.h;
    EXPECT_FALSE(t->glOpaque());
    // Once the GPU writes it, nothing is known any more.
    t->MarkGpuWritten();
    EXPECT_FALSE(t->OpaqueWithin({0, 0, 1, 1}));
}

TEST_F(Fill, OpaqueArtIsUnblendedButAQuadThatCanSampleATranslucentTexelStaysBlended) {
    MakeCamera("Main Camera", Color(0, 0, 1));
    auto t = RedWithOneClearTexel();
    // The left half (columns 0..3) is more than a texel from column 6; the
    // right half's filtering reaches it.
    MakeSprite("Left", Sprite::Create(t, {0, 0, 4, 8}, {0.5f, 0.5f}, 1), {-4, 0}, Color::White());
    Frame();
    const double opaqueLeft = Renderer::Current()->lastFrameStats().opaquePixels;
    EXPECT_NEAR(opaqueLeft, 4 * 10 * 8 * 10, 1) << "the left half is drawn without blending";
    EXPECT_COLOR_NEAR(Pixel(40, 45), Color(1, 0, 0));

    auto* right = MakeSprite("Right", Sprite::Create(t, {4, 0, 4, 8}, {0.5f, 0.5f}, 1), {4, 0}, Color::White());
    Frame();
    EXPECT_NEAR(Renderer::Current()->lastFrameStats().opaquePixels, opaqueLeft, 1) << "the right half blends";
    // The half-transparent texel shows the blue background through it.
    const Color c = Pixel(125, 20);
    EXPECT_GT(c.b, 0.2f);
    EXPECT_GT(c.r, 0.4f);

    // A tint below full alpha blends whatever the texture.
    right->gameObject().SetActive(false);
    MakeSprite("Faint", Sprite::Create(t, {0, 0, 4, 8}, {0.5f, 0.5f}, 1), {4, 0}, Color(1, 1, 1, 0.5f));
    Frame();
    EXPECT_NEAR(Renderer::Current()->lastFrameStats().opaquePixels, opaqueLeft, 1);
    EXPECT_COLOR_NEAR(Pixel(120, 45), Color(0.5f, 0, 0.5f));
}

SpriteRenderer* WholeViewLayer(const char* name, Color c, int group) {
    auto t = Texture::Create(16, 9);
    t->Fill(Color::White());
    auto* sr = GameObject::Create(name)->AddComponent<SpriteRenderer>();
    sr->sprite = Sprite::Create(t, {0.5f, 0.5f}, 1);
    sr->color = c;
    sr->maskGroup = group;
    sr->maskInteraction = MaskInteraction::VisibleInsideMask;
    return sr;
}

TEST_F(Fill, AMaskedLayerIsDrawnOnlyAroundItsGroupsMasksAndNotAtAllWithoutThem) {
    MakeCamera();
    // A small round mask (soft edge) and a rotated square in group 0.
    auto dot = Sprite::Create(Texture::Radial(16, [](float r) { return 1.5f - 1.5f * r; }, "dot"), {0.5f, 0.5f}, 8);
    MakeMask("Dot", dot, {-5, 0}, 0);
    MakeMask("Turned", Square(), {3, 1}, 0)->transform().SetLocalRotation(30);
    WholeViewLayer("Red", Color(1, 0, 0), 0);
    WholeViewLayer("Green, no masks", Color(0, 1, 0), 1)->sortingOrder = 1;
    Frame();
    const DrawList::Stats s = Renderer::Current()->lastFrameStats();
    // The masks (2 quads) and the red layer, clipped: the green one is left out.
    EXPECT_EQ(s.quads, 3);
    // The clip is the rectangle around both masks (about 110 x 30 pixels).
    EXPECT_LT(s.visiblePixels, 0.3 * kWidth * kHeight) << "the red layer drawn only around the masks";
    auto view = ReadView();
    EXPECT_COLOR_NEAR(view->GetPixel(30, 45), Color(1, 0, 0));   // the dot's centre
    EXPECT_COLOR_NEAR(view->GetPixel(110, 55), Color(1, 0, 0));  // the square's centre
    EXPECT_COLOR_NEAR(view->GetPixel(80, 45), Color::Black());   // between them
    // Every corner of the turned square reaches past its unturned outline
    // (by up to 1.8 pixels): the clip must not cut them.
    int red = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 90; x < kWidth; ++x) red += view->GetPixel(x, y).r > 0.5f;
    EXPECT_NEAR(red, 100, 6) << "the square shows whole";
}

TEST_F(Fill, BakedPaintKnowsWhereItWasPaintedAndDrawsTheSamePixels) {
    // A paint camera over the whole view, clearing to transparent, draws a
    // small masked piece into its texture; the texture is read back.
    auto rt = RenderTexture::Create(kWidth, kHeight);
    auto* cam = MakeCamera("Paint camera", Color::Clear());
    cam->gameObject().SetTag("Untagged");
    cam->targetTexture = rt;
    cam->gameObject().SetLayer(0);
    MakeMask("Piece", Square(10, 10), {2, 1}, 2);
    WholeViewLayer("Paint", Color(1, 0, 1), 2);
    Frame();
    const Rect drawn = rt->colorTexture()->glCoverage();
    EXPECT_LE(drawn.w, 14);
    EXPECT_LE(drawn.h, 14);
    EXPECT_LE(drawn.x, 95);
    EXPECT_GE(drawn.x + drawn.w, 105);

    auto baked = Texture::Create(kWidth, kHeight);
    RenderTexture::SetActive(rt.get());
    baked->ReadPixels({0, 0, kWidth, kHeight}, 0, 0);
    RenderTexture::SetActive(nullptr);
    const Rect kept = baked->glCoverage();
    EXPECT_EQ(kept.x, drawn.x);
    EXPECT_EQ(kept.w, drawn.w);

    // Shown by a screen camera, the baked sprite (clipped to that corner)
    // puts the piece where it was and nothing elsewhere.
    cam->gameObject().SetActive(false);
    for (auto* o : {"Piece", "Paint"}) GameObject::Find(o)->SetActive(false);
    MakeCamera("Screen", Color(0, 0, 0));
    MakeSprite("Baked", Sprite::Create(baked, {0.5f, 0.5f}, 10), {0, 0}, Color::White());
    Frame();
    auto view = ReadView();
    EXPECT_COLOR_NEAR(view->GetPixel(100, 55), Color(1, 0, 1));
    EXPECT_COLOR_NEAR(view->GetPixel(93, 55), Color::Black());
    EXPECT_COLOR_NEAR(view->GetPixel(40, 20), Color::Black());
    EXPECT_LT(Renderer::Current()->lastFrameStats().visiblePixels, 0.1 * kWidth * kHeight);
}

}  // namespace
}  // namespace rl::test
