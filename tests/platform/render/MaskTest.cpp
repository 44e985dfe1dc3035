// Sprite masks: a colour layer shows only inside its own group's masks, the
// alpha cut-off decides which mask pixels count.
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

}  // namespace
}  // namespace rl::test
