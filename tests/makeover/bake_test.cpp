// Pixels: paint shows under the finger at once, only inside its feature's
// area, looks the same after the bake, and a wipe removes it.
#include "tests/makeover/PaintFixture.h"

namespace rl::test {
namespace {

class Bake : public PaintFixture {
protected:
    // A zig-zag over the lips that also runs past their top edge.
    void PaintLips() {
        Press({1, -1.5f});
        Move({2, -1.5f});
        Move({3, -0.5f});
        Move({3, 1.0f});  // out of the lips area
        Move({1.5f, -0.5f});
    }
    static int Differing(const TexturePtr& a, const TexturePtr& b) {
        int n = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                if (!Near(a->GetPixel(x, y), b->GetPixel(x, y), 4.f / 255)) ++n;
        return n;
    }
    static int Counting(const TexturePtr& view, Color c) {
        int n = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) n += Near(view->GetPixel(x, y), c, 4.f / 255);
        return n;
    }
};

TEST_F(Bake, PaintAppearsUnderTheFingerAtOnceAndOnlyInsideTheFeature) {
    Arm(BS::LipsMakeUp);
    Press({1, -1.5f});
    Move({2, -1.5f});
    auto view = ReadView();
    EXPECT_COLOR(PixelAt(view, {1.5f, -1.5f}), kLipsColour);   // under the stroke, before any bake
    EXPECT_COLOR(PixelAt(view, {1.5f, -0.5f}), kBackground);   // lips, but not painted
    Move({3, -0.5f});
    Move({3, 1.0f});  // a turn: the new segment from (2, -1.5) follows the finger
    view = ReadView();
    EXPECT_COLOR(PixelAt(view, {2.4f, -0.5f}), kLipsColour);
    EXPECT_COLOR(PixelAt(view, {3, 0.6f}), kBackground);       // the stroke left the lips
    // Nothing of the paint falls outside the lips' rectangle.
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            Vec3 w = mainCamera->ScreenToWorldPoint({x + 0.5f, y + 0.5f, 0});
            if (!Near(view->GetPixel(x, y), kBackground)) {
                EXPECT_TRUE(kLipsArea.Contains(w.xy())) << "paint at " << w.x << ", " << w.y;
            }
        }
}

TEST_F(Bake, PaintLooksTheSameAfterTheLift) {
    Arm(BS::LipsMakeUp);
    PaintLips();
    auto before = ReadView();
    const int painted = Counting(before, kLipsColour);
    ASSERT_GT(painted, 40);
    Lift();
    Frame();
    EXPECT_TRUE(Names(c->maskLipsPoint.Get()).empty());
    ASSERT_TRUE(c->renderMaskLips->sprite);
    auto after = ReadView();
    // Texel for pixel the same picture.
    EXPECT_EQ(Differing(before, after), 0) << painted << " painted pixels";
    EXPECT_COLOR(PixelAt(after, {2, -1.5f}), kLipsColour);
    EXPECT_COLOR(PixelAt(after, {2.4f, -0.5f}), kLipsColour);

    // A second stroke adds to the first: both stay after its bake.
    Press({1, -0.4f});
    Move({1.2f, -0.4f});
    Lift();
    Frame();
    after = ReadView();
    EXPECT_COLOR(PixelAt(after, {2, -1.5f}), kLipsColour);
    EXPECT_COLOR(PixelAt(after, {1.1f, -0.4f}), kLipsColour);
    // The baked sprite is 10.24 texels a unit over the common size, centred.
    EXPECT_FLOAT_EQ(c->renderMaskLips->sprite->pixelsPerUnit(), 10.24f);
    EXPECT_EQ(c->renderMaskLips->sprite->texture(), c->texLips);
    EXPECT_EQ(c->texLips->width(), kRt);
}

TEST_F(Bake, WipeRemovesTheFeaturesPaint) {
    struct Case {
        BS status;
        Vec2 at;
        Color colour;
        void (*wipe)(PrincessPaintController&);
    };
    const Case cases[] = {
        {BS::LipsMakeUp, {2, -1}, kLipsColour, [](PrincessPaintController& p) { p.CleanLipsMasks(); }},
        {BS::EyeMakeUp, {-3, 1.75f}, kEyeColour, [](PrincessPaintController& p) { p.CleanEyeMasks(); }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(ToString(k.status));
        Arm(k.status);
        Press(k.at);
        Move(k.at + Vec2{0.6f, 0});
        Lift();
        Frame();
        EXPECT_COLOR(PixelAt(ReadView(), k.at + Vec2{0.3f, 0}), k.colour);
        k.wipe(*c);
        Frame();
        EXPECT_COLOR(PixelAt(ReadView(), k.at + Vec2{0.3f, 0}), kBackground);
    }
    // The other feature's paint is not touched by a wipe.
    Arm(BS::LipsMakeUp);
    Press({2, -1});
    Move({2.6f, -1});
    Lift();
    Frame();
    c->CleanEyeMasks();
    Frame();
    EXPECT_COLOR(PixelAt(ReadView(), {2.3f, -1}), kLipsColour);
}

TEST_F(Bake, EyeShadowNeverShowsOnTheLips) {
    Arm(BS::EyeMakeUp);
    Press({-3, 1.75f});
    Move({-1, 0});
    Move({2, -1});   // across the lips
    Move({3, -1.5f});
    auto live = ReadView();
    Lift();
    Frame();
    auto baked = ReadView();
    for (const auto& view : {live, baked}) {
        EXPECT_COLOR(PixelAt(view, {-2.8f, 1.6f}), kEyeColour);
        EXPECT_COLOR(PixelAt(view, {2, -1}), kBackground);
        EXPECT_COLOR(PixelAt(view, {3, -1.5f}), kBackground);
    }
}

TEST_F(Bake, OldFaceMakeupStaysVisibleUntilTheNextBake) {
    c->makeUpId = 0;  // chosen in the tray
    Arm(BS::FaceMakeUp);
    Press({-3, -3});
    Move({-2.8f, -3});
    auto live = ReadView();
    EXPECT_COLOR(PixelAt(live, {-2.8f, -3}), kBlush);  // the trail, at once
    Lift();
    Frame();
    ASSERT_TRUE(c->rederFaceVisible->sprite);
    EXPECT_EQ(c->renderFace->sprite, c->rederFaceVisible->sprite);
    EXPECT_FALSE(c->texFace->hasAlpha());
    EXPECT_COLOR(PixelAt(ReadView(), {-2.8f, -3}), kBlush);

    c->makeUpId = 0;
    c->CleanFaceMasks();  // a new blush colour was chosen
    Frame();
    EXPECT_FALSE(c->renderFace->sprite);
    EXPECT_COLOR(PixelAt(ReadView(), {-2.8f, -3}), kBlush);

    Press({3, 3});
    Move({3.2f, 3});
    Lift();
    Frame();
    auto after = ReadView();
    EXPECT_COLOR(PixelAt(after, {3.2f, 3}), kBlush);
    EXPECT_FALSE(Near(PixelAt(after, {-2.8f, -3}), kBlush)) << "the old blush went with the new bake";
}

TEST_F(Bake, ArmingSwitchesPaintCameraTargetsAndRenderers) {
    struct Case {
        BS status;
        RenderTexturePtr target;
        bool eyes, face, lips;
    };
    const Case cases[] = {
        {BS::EyeMakeUp, rtEyes, true, false, false},
        {BS::RimelMakeUp, rtRimel, false, false, false},
        {BS::FaceMakeUp, rtFace, false, true, false},
        {BS::LipsMakeUp, rtLips, false, false, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(ToString(k.status));
        Arm(k.status);
        EXPECT_TRUE(paintCamera->enabled());
        EXPECT_FALSE(nailCamera->enabled());
        EXPECT_EQ(paintCamera->targetTexture, k.target);
        EXPECT_EQ(c->renderEyes->enabled(), k.eyes);
        EXPECT_EQ(c->renderFace->enabled(), k.face);
        EXPECT_EQ(c->renderLips->enabled(), k.lips);
    }
    EXPECT_TRUE(c->renderRimel->enabled()) << "mascara's renderer stays once shown";

    Arm(BS::NailsMakeUp, 1);
    EXPECT_FALSE(paintCamera->enabled());
    EXPECT_TRUE(nailCamera->enabled());
    EXPECT_EQ(nailCamera->targetTexture, rtNails);
    EXPECT_EQ(c->activeNailType, 1);
    EXPECT_EQ(c->brushTransform, c->brushNails);

    c->SetUpBrush(BS::None, 0);
    EXPECT_TRUE(paintCamera->enabled());
    EXPECT_FALSE(nailCamera->enabled());
    EXPECT_FALSE(c->brushNails->activeSelf());
    EXPECT_FLOAT_EQ(c->brushNails->transform().position().y, 20);
    for (auto& r : c->renderNails) EXPECT_FALSE(r->enabled());
}

TEST_F(Bake, PaintCameraMissingBakesAtTheFallbackPixelsPerUnitAndSaysSoOnce) {
    struct Case {
        BS status;
        Vec2 at;
        Ref<Camera> PrincessPaintController::*camera;
        const char* message;
    };
    const Case cases[] = {
        {BS::EyeMakeUp, {-3, 1.75f}, &PrincessPaintController::mainOrtho,
         "EyeMakeUp bake has no paint camera (mainOrtho is not set)"},
        {BS::NailsMakeUp, NailCentre(1), &PrincessPaintController::mainOrthoNails,
         "NailsMakeUp bake has no paint camera (mainOrthoNails is not set)"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(ToString(k.status));
        LogCapture log;
        Arm(k.status);
        (c->*k.camera).Reset(nullptr);  // the camera set up by the arming goes on rendering
        if (k.status == BS::NailsMakeUp) c->activeNailId = 1;
        for (int i = 0; i < 2; ++i) {
            Press(k.at);
            Move(k.at + Vec2{0.3f, 0});
            Lift();
            Frame();
        }
        EXPECT_EQ(log.Count(k.message), 1);
        const SpritePtr baked =
            k.status == BS::NailsMakeUp ? c->renderMaskNails[1]->sprite : c->renderMaskEyes->sprite;
        ASSERT_TRUE(baked);
        EXPECT_FLOAT_EQ(baked->pixelsPerUnit(), PrincessPaintController::kBakePixelsPerUnit);
    }
}

// Paint textures finer than the screen, with the face and the hand cameras
// seeing areas of different sizes: each bake takes its texels a unit from
// the camera that filled the texture, so the baked paint lies where the
// live stroke was.
class SharpBake : public Bake {
protected:
    SharpBake() {
        rtSize = 256;
        paintView = 5;  // 10 units high: 25.6 texels a unit
        nailView = 8;   // 16 units high: 16 texels a unit
    }
    // Pixels of the view that show a colour, and those of them that the
    // other view shows too.
    static std::pair<int, int> Overlap(const TexturePtr& a, const TexturePtr& b, Color colour) {
        int n = 0, both = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                if (Near(a->GetPixel(x, y), colour, 4.f / 255)) {
                    ++n;
                    both += Near(b->GetPixel(x, y), colour, 4.f / 255);
                }
        return {n, both};
    }
};

TEST_F(SharpBake, FaceFeatureBakeLiesWhereTheStrokeWas) {
    Arm(BS::LipsMakeUp);
    PaintLips();
    auto live = ReadView();
    Lift();
    Frame();
    ASSERT_TRUE(c->renderMaskLips->sprite);
    EXPECT_FLOAT_EQ(c->renderMaskLips->sprite->pixelsPerUnit(), 25.6f);
    EXPECT_EQ(c->texLips->height(), 256);
    EXPECT_COLOR(Texel(c->texLips, {2, -1.5f}), kLipsColour);
    auto baked = ReadView();
    const auto [painted, kept] = Overlap(live, baked, kLipsColour);
    const auto [bakedPainted, shownLive] = Overlap(baked, live, kLipsColour);
    ASSERT_GT(painted, 40);
    // Only the edges of the stroke may fall on other screen pixels.
    EXPECT_GE(kept, painted * 9 / 10);
    EXPECT_GE(shownLive, bakedPainted * 9 / 10);
    for (Vec2 w : {Vec2{2, -1.5f}, Vec2{2.4f, -0.5f}}) EXPECT_COLOR(PixelAt(baked, w), kLipsColour);
    EXPECT_COLOR(PixelAt(baked, {1.5f, -1.9f}), kBackground);
}

TEST_F(SharpBake, NailBakeTakesTheNailCamerasTexelsAUnit) {
    Arm(BS::NailsMakeUp, 0);
    const Vec2 one = NailCentre(1);
    Press(one + Vec2{-0.2f, -0.5f});
    nails[1]->Touch();
    Frame();
    Move(one + Vec2{0.2f, 0.5f});
    auto live = ReadView();
    Lift();
    Frame();
    ASSERT_TRUE(c->renderMaskNails[1]->sprite);
    EXPECT_FLOAT_EQ(c->renderMaskNails[1]->sprite->pixelsPerUnit(), 16.f);
    EXPECT_COLOR(Texel(c->texNails[1], one), kPolish[0]);
    auto baked = ReadView();
    const auto [painted, kept] = Overlap(live, baked, kPolish[0]);
    const auto [bakedPainted, shownLive] = Overlap(baked, live, kPolish[0]);
    ASSERT_GT(painted, 10);
    EXPECT_GE(kept, painted * 9 / 10);
    EXPECT_GE(shownLive, bakedPainted * 9 / 10);
    EXPECT_COLOR(PixelAt(baked, one), kPolish[0]);
    EXPECT_COLOR(PixelAt(baked, one + Vec2{0.45f, -0.6f}), kBackground);
}

}  // namespace
}  // namespace rl::test
