// Sprite masks: a colour layer shows only inside its own group's masks, the
// alpha cut-off decides which mask pixels count.
#include <vector>

#include "tests/platform/render/RenderFixture.h"

namespace rl::test {
namespace {

class Masks : public RenderFixture {};

SpriteRenderer* ColourLayer(RenderFixture* f, const char* name, Color c, int group, MaskInteraction mi) {
    auto t = Texture::Create(16, 9);
    t->Fill(Color::White());
    auto* go = GameObject::Create(name);
    auto* sr = go->AddComponent<SpriteRenderer>();
    sr->sprite = Sprite::Create(t, {0.5f, 0.5f}, 1);  // covers the whole view
    sr->color = c;
    sr->maskGroup = group;
    sr->maskInteraction = mi;
    return sr;
}

TEST_F(Masks, ColourLayerShowsOnlyInsideItsOwnGroupsMasks) {
    MakeCamera();
    // Group 0 masks the left square, group 1 the right one.
    MakeMask("Left mask", Square(), {-4, 0}, 0);
    MakeMask("Right mask", Square(), {4, 0}, 1);
    ColourLayer(this, "Red layer", Color(1, 0, 0), 0, MaskInteraction::VisibleInsideMask);
    ColourLayer(this, "Blue layer", Color(0, 0, 1), 1, MaskInteraction::VisibleInsideMask)->sortingOrder = 1;
    Frame();
    auto view = ReadView();
    EXPECT_COLOR_NEAR(view->GetPixel(40, 45), Color(1, 0, 0));    // only red inside group 0
    EXPECT_COLOR_NEAR(view->GetPixel(120, 45), Color(0, 0, 1));   // only blue inside group 1
    EXPECT_COLOR_NEAR(view->GetPixel(80, 45), Color::Black());    // outside every mask
    EXPECT_COLOR_NEAR(view->GetPixel(40, 52), Color::Black());    // just above the left mask
}

TEST_F(Masks, OverlappingMasksOfTwoGroupsRevealBothLayersOnlyWhereEachIs) {
    MakeCamera();
    MakeMask("Wide group 0", Square(), {0, 0}, 0, {4, 1});   // x in [-2, 2]
    MakeMask("Tall group 2", Square(), {1.5f, 0}, 2, {1, 4});  // x in [1, 2], y in [-2, 2]
    ColourLayer(this, "Green", Color(0, 1, 0), 0, MaskInteraction::VisibleInsideMask);
    ColourLayer(this, "Magenta", Color(1, 0, 1), 2, MaskInteraction::VisibleInsideMask)->sortingOrder = 1;
    Frame();
    auto view = ReadView();
    EXPECT_COLOR_NEAR(view->GetPixel(70, 45), Color(0, 1, 0));    // group 0 only
    EXPECT_COLOR_NEAR(view->GetPixel(95, 45), Color(1, 0, 1));    // both: magenta drawn later
    EXPECT_COLOR_NEAR(view->GetPixel(95, 60), Color(1, 0, 1));    // group 2 only
    EXPECT_COLOR_NEAR(view->GetPixel(70, 60), Color::Black());    // neither
}

TEST_F(Masks, VisibleOutsideAndNoneIgnoreOrInvertTheMask) {
    MakeCamera();
    MakeMask("Hole", Square(), {0, 0}, 3);
    ColourLayer(this, "Outside", Color(0, 1, 1), 3, MaskInteraction::VisibleOutsideMask);
    Frame();
    auto view = ReadView();
    EXPECT_COLOR_NEAR(view->GetPixel(80, 45), Color::Black());
    EXPECT_COLOR_NEAR(view->GetPixel(20, 20), Color(0, 1, 1));
}

TEST_F(Masks, AlphaCutoffDecidesWhichMaskPixelsCount) {
    MakeCamera();
    // Alpha rises left to right over 10 columns: 0.05, 0.15, ... 0.95.
    auto ramp = Texture::Create(10, 10);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) ramp->SetPixel(x, y, Color(1, 1, 1, (x + 0.5f) / 10));
    ramp->SetFilterLinear(false);
    struct Case {
        float cutoff;
        int firstShownColumn;
    };
    for (Case c : {Case{0.5f, 5}, Case{0.2f, 2}, Case{0.9f, 9}}) {
        SCOPED_TRACE(c.cutoff);
        // 2 pixels a unit: the ramp covers view pixels 55..104, 5 per column.
        auto* m = MakeMask("Ramp", Sprite::Create(ramp, {0, 0}, 2), {-2.5f, 0}, 0);
        m->alphaCutoff = c.cutoff;
        auto* layer = ColourLayer(this, "Layer", Color(1, 1, 0), 0, MaskInteraction::VisibleInsideMask);
        Frame();
        auto view = ReadView();
        for (int col = 0; col < 10; ++col) {
            bool shown = Near(view->GetPixel(55 + col * 5 + 2, 50), Color(1, 1, 0));
            EXPECT_EQ(shown, col >= c.firstShownColumn) << "column " << col;
        }
        DestroyImmediate(&m->gameObject());
        DestroyImmediate(&layer->gameObject());
    }
}

TEST_F(Masks, MasksOfOneCameraDoNotLeakIntoTheNext) {
    auto* first = MakeCamera("First");
    first->cullingMask = 1u << 1;
    first->depth = 0;
    auto* second = MakeCamera("Second");
    second->clearFlags = CameraClear::Nothing;
    second->cullingMask = 1u << 2;
    second->depth = 1;
    MakeMask("Seen by the first camera", Square(), {0, 0}, 0)->gameObject().SetLayer(1);
    ColourLayer(this, "Seen by the second", Color(1, 0, 0), 0, MaskInteraction::VisibleInsideMask)
        ->gameObject()
        .SetLayer(2);
    Frame();
    EXPECT_COLOR_NEAR(Pixel(80, 45), Color::Black());
}

// Masks whose texture is opaque everywhere skip the cut-off test: they must
// cover exactly the pixels the tested way covers, turned and scaled too.
TEST_F(Masks, OpaqueMasksCoverTheSamePixelsAsCutOffTestedOnes) {
    MakeCamera();
    auto opaque = Texture::Create(8, 4);
    opaque->Fill(Color::White());
    auto nearlyOpaque = Texture::Create(8, 4);
    nearlyOpaque->Fill(Color::White());
    nearlyOpaque->SetPixel(0, 0, Color(1, 1, 1, 0.99f));  // passes any cut-off below 0.99
    ColourLayer(this, "Layer", Color(1, 0, 0), 5, MaskInteraction::VisibleInsideMask);
    std::vector<TexturePtr> views;
    for (const TexturePtr& t : {opaque, nearlyOpaque}) {
        std::vector<SpriteMask*> masks;
        for (int i = 0; i < 6; ++i) {
            auto* m = MakeMask("Bar", Sprite::Create(t, {0.5f, 0.5f}, 4), {-6.f + 2.3f * i, 0.4f * i - 1}, 5,
                               {0.7f + 0.45f * i, 1.3f});
            m->transform().SetRotation(17.f * i + 3);
            masks.push_back(m);
        }
        Frame();
        views.push_back(ReadView());
        for (auto* m : masks) DestroyImmediate(&m->gameObject());
    }
    int shown = 0, differing = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            shown += Near(views[0]->GetPixel(x, y), Color(1, 0, 0));
            differing += !Near(views[0]->GetPixel(x, y), views[1]->GetPixel(x, y), 0);
        }
    EXPECT_GT(shown, 300);
    EXPECT_EQ(differing, 0);
}

// A texture that was opaque once and has holes now: the holes count as
// outside, whether the CPU or the GPU made them.
TEST_F(Masks, HolesMadeInAnOnceOpaqueMaskTextureAreOutside) {
    MakeCamera();
    ColourLayer(this, "Layer", Color(0, 1, 0), 6, MaskInteraction::VisibleInsideMask);
    auto t = Texture::Create(20, 20);
    t->Fill(Color::White());
    auto* m = MakeMask("Mask", Sprite::Create(t, {0.5f, 0.5f}, 10), {0, 0}, 6);  // 2 x 2 units, centred
    Frame();
    EXPECT_COLOR_NEAR(Pixel(75, 45), Color(0, 1, 0));
    EXPECT_COLOR_NEAR(Pixel(85, 45), Color(0, 1, 0));

    // The CPU clears the right half.
    for (int y = 0; y < 20; ++y)
        for (int x = 10; x < 20; ++x) t->SetPixel(x, y, Color::Clear());
    t->Apply();
    Frame();
    EXPECT_COLOR_NEAR(Pixel(75, 45), Color(0, 1, 0));
    EXPECT_COLOR_NEAR(Pixel(85, 45), Color::Black());

    // The GPU writes a transparent picture over an opaque one.
    t->Fill(Color::White());
    t->Apply();
    Frame();
    EXPECT_COLOR_NEAR(Pixel(85, 45), Color(0, 1, 0));
    auto clearTarget = RenderTexture::Create(20, 20);
    clearTarget->Clear(Color::Clear());
    RenderTexture::SetActive(clearTarget.get());
    t->ReadPixels({0, 0, 20, 20}, 0, 0);
    RenderTexture::SetActive(nullptr);
    Frame();
    EXPECT_COLOR_NEAR(Pixel(75, 45), Color::Black());
    EXPECT_COLOR_NEAR(Pixel(85, 45), Color::Black());
    DestroyImmediate(&m->gameObject());
}

// Masks are left out where no renderer of their group can show anything; a
// grid of small masks must reveal exactly what one mask over the whole view
// does, up to the filtered rim of the layer's opaque texels, flipped, turned
// and with texels changed on the CPU since the last frame.
TEST_F(Masks, SmallMasksRevealWhatOneWholeViewMaskReveals) {
    MakeCamera();
    auto picture = Texture::Create(16, 9);  // clear, with an opaque block
    for (int y = 5; y < 8; ++y)
        for (int x = 4; x < 8; ++x) picture->SetPixel(x, y, Color(1, 1, 1, 1));
    auto* layer = ColourLayer(this, "Layer", Color(1, 0, 1), 4, MaskInteraction::VisibleInsideMask);
    layer->sprite = Sprite::Create(picture, {0.5f, 0.5f}, 1);
    struct Case {
        const char* what;
        bool flipX, flipY;
        float degrees;
        bool moveBlock;
    };
    for (Case c : {Case{"plain", false, false, 0, false}, Case{"flipped", true, true, 0, false},
                   Case{"turned", false, false, 33, false}, Case{"texels changed", true, false, 0, true}}) {
        SCOPED_TRACE(c.what);
        layer->flipX = c.flipX;
        layer->flipY = c.flipY;
        layer->transform().SetRotation(c.degrees);
        std::vector<TexturePtr> views;
        for (bool grid : {false, true}) {
            if (c.moveBlock) {
                if (grid) {  // GL holds the block where it was before
                    picture->Fill(Color::Clear());
                    for (int y = 5; y < 8; ++y)
                        for (int x = 4; x < 8; ++x) picture->SetPixel(x, y, Color(1, 1, 1, 1));
                    Frame();
                }
                // CPU edits, not applied: the next draw sends them.
                picture->Fill(Color::Clear());
                for (int y = 1; y < 4; ++y)
                    for (int x = 10; x < 13; ++x) picture->SetPixel(x, y, Color(1, 1, 1, 1));
            }
            std::vector<SpriteMask*> masks;
            if (grid) {
                // Tiles 0.4 units across whose edges miss the pixel centres
                // and the texel edges, so some start inside a filtered rim.
                for (int y = 0; y < 25; ++y)
                    for (int x = 0; x < 42; ++x)
                        masks.push_back(MakeMask("Tile", Square(4), {-8.02f + 0.4f * x, -4.52f + 0.4f * y}, 4));
            } else {
                masks.push_back(MakeMask("Whole", Square(), {0, 0}, 4, {16, 10}));
            }
            Frame();
            views.push_back(ReadView());
            for (auto* m : masks) DestroyImmediate(&m->gameObject());
        }
        int shown = 0, differing = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                shown += views[0]->GetPixel(x, y).r > 0;
                differing += !Near(views[0]->GetPixel(x, y), views[1]->GetPixel(x, y), 0);
            }
        EXPECT_GT(shown, 80);
        EXPECT_EQ(differing, 0);
    }
}

}  // namespace
}  // namespace rl::test
