// Sprites on screen: drawing order, placement by pivot and pixels per unit,
// rotation, and which renderers a camera leaves out.
#include "tests/platform/render/RenderFixture.h"

namespace rl::test {
namespace {

// Draws plain squares and bars through the fixture's camera and checks single pixels of the view.
// With that camera, world (x, y) falls on pixel (80 + 10x, 45 + 10y), and the expected positions
// below follow from this. Tests that loop over cases destroy their sprites at the end of each
// pass, so that nothing is left over for the next one.
class SpriteDraw : public RenderFixture {};

struct SortCase {
    const char* name;
    int layerA, orderA, layerB, orderB;
    bool bOnTop;  // B was created after A
};

TEST_F(SpriteDraw, SortsByLayerThenOrderThenCreation) {
    // The layer is compared first, then the order, then creation: in the fourth row A is on top
    // with order -10 against 100, because its layer is 1 against 0.
    const SortCase cases[] = {
        {"same layer and order: later creation on top", 0, 0, 0, 0, true},
        {"higher order on top", 0, 5, 0, 1, false},
        {"higher order on top (created later)", 0, 1, 0, 5, true},
        {"layer beats order", 1, -10, 0, 100, false},
        {"negative orders", 0, -1, 0, -2, false},
    };
    MakeCamera();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* a = MakeSprite("A", Square(), {0, 0}, Color(1, 0, 0));
        a->sortingLayer = c.layerA;
        a->sortingOrder = c.orderA;
        auto* b = MakeSprite("B", Square(), {0, 0}, Color(0, 0, 1));
        b->sortingLayer = c.layerB;
        b->sortingOrder = c.orderB;
        Frame();
        // Both squares cover the same area, so the centre pixel shows only the upper one.
        EXPECT_COLOR_NEAR(Pixel(80, 45), c.bOnTop ? Color(0, 0, 1) : Color(1, 0, 0));
        DestroyImmediate(&a->gameObject());
        DestroyImmediate(&b->gameObject());
    }
}

TEST_F(SpriteDraw, PivotAndPixelsPerUnitPlaceTheSprite) {
    struct Case {
        const char* name;
        int pixels;
        float ppu;
        Vec2 pivot;
        int left, bottom, size;  // expected covered view pixels
    };
    // World origin is view pixel (80, 45); 10 view pixels per unit.
    const Case cases[] = {
        {"centre pivot, 10 ppu: 1 unit", 10, 10, {0.5f, 0.5f}, 75, 40, 10},
        {"bottom-left pivot", 10, 10, {0, 0}, 80, 45, 10},
        {"top-right pivot", 10, 10, {1, 1}, 70, 35, 10},
        {"5 ppu doubles the size", 10, 5, {0, 0}, 80, 45, 20},
        {"40 pixels at 20 ppu: 2 units", 40, 20, {0.5f, 0.5f}, 70, 35, 20},
    };
    MakeCamera();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* s = MakeSprite("S", Square(c.pixels, c.ppu, c.pivot), {0, 0}, Color(0, 1, 0));
        Frame();
        auto view = ReadView();
        auto covered = [&](int x, int y) { return Near(view->GetPixel(x, y), Color(0, 1, 0)); };
        // Inside at both inner corners, outside one pixel beyond each edge.
        EXPECT_TRUE(covered(c.left, c.bottom));
        // The far corner is the last covered pixel: left 75 and size 10 end at 84, and 85 must
        // already be outside.
        EXPECT_TRUE(covered(c.left + c.size - 1, c.bottom + c.size - 1));
        // The outside checks sit at the middle of each edge, so a shift or a wrong size in either
        // direction is caught.
        EXPECT_FALSE(covered(c.left - 1, c.bottom + c.size / 2));
        EXPECT_FALSE(covered(c.left + c.size, c.bottom + c.size / 2));
        EXPECT_FALSE(covered(c.left + c.size / 2, c.bottom - 1));
        EXPECT_FALSE(covered(c.left + c.size / 2, c.bottom + c.size));
        DestroyImmediate(&s->gameObject());
    }
}

TEST_F(SpriteDraw, RotationScaleAndParentTransformApply) {
    MakeCamera();
    // A 4x1 unit bar turned 90 degrees stands upright.
    auto bar = Texture::Create(40, 10);
    bar->Fill(Color::White());
    auto* parent = GameObject::Create("Parent");
    parent->transform().SetPosition({2, 0, 0});
    auto* s = MakeSprite("Bar", Sprite::Create(bar, {0.5f, 0.5f}, 10), {0, 0}, Color(1, 1, 0));
    // With false the bar keeps its local position (0, 0) under the new parent, which puts its
    // centre at the parent's (2, 0).
    s->transform().SetParent(&parent->transform(), false);
    s->transform().SetLocalRotation(90);
    Frame();
    auto view = ReadView();
    // Centre at world (2, 0) = pixel (100, 45); upright: 1 unit wide, 4 tall.
    EXPECT_COLOR_NEAR(view->GetPixel(100, 45 + 18), Color(1, 1, 0));
    // The bar reaches 20 pixels up and down from its centre, so 18 is still inside; sideways it
    // reaches only 5, so 8 is outside.
    EXPECT_COLOR_NEAR(view->GetPixel(100, 45 - 18), Color(1, 1, 0));
    EXPECT_COLOR_NEAR(view->GetPixel(100 + 8, 45), Color::Black());

    // The bar sits at the parent's origin, so scaling the parent leaves its centre in place. Its
    // reach becomes 10 pixels sideways and 40 up and down, which brings 8 and 38 inside.
    parent->transform().SetLocalScale({2, 2, 1});
    Frame();
    view = ReadView();
    EXPECT_COLOR_NEAR(view->GetPixel(100 + 8, 45), Color(1, 1, 0));  // 2 units wide now
    EXPECT_COLOR_NEAR(view->GetPixel(100, 45 + 38), Color(1, 1, 0));
}

TEST_F(SpriteDraw, ColourTintsAndAlphaBlends) {
    MakeCamera("Main Camera", Color(0, 0, 1));
    MakeSprite("Half red", Square(20), {0, 0}, Color(1, 0, 0, 0.5f));
    Frame();
    Color c = Pixel(80, 45);
    EXPECT_NEAR(c.r, 0.5f, 0.02f);
    EXPECT_NEAR(c.b, 0.5f, 0.02f);
    // Half red over opaque blue leaves half of each colour, but coverage adds up to 0.5 + 0.5 * 1
    // = 1.
    EXPECT_NEAR(c.a, 1.0f, 0.02f);
}

TEST_F(SpriteDraw, SkipsWhatTheCameraShouldNotShow) {
    auto* cam = MakeCamera();
    auto* culled = MakeSprite("Culled", Square(), {-4, 0}, Color(1, 0, 0));
    culled->gameObject().SetLayer(5);
    auto* disabled = MakeSprite("Disabled", Square(), {0, 0}, Color(0, 1, 0));
    disabled->SetEnabled(false);
    auto* inactive = MakeSprite("Inactive", Square(), {4, 0}, Color(0, 0, 1));
    inactive->gameObject().SetActive(false);
    // Shares its place with the disabled sprite; anything drawn for it would turn the centre pixel
    // white.
    MakeSprite("No sprite", nullptr, {0, 0}, Color(1, 1, 1));
    // Every layer bit is set except bit 5, the culled sprite's layer.
    cam->cullingMask = ~(1u << 5);
    Frame();
    auto view = ReadView();
    EXPECT_COLOR_NEAR(view->GetPixel(40, 45), Color::Black());
    EXPECT_COLOR_NEAR(view->GetPixel(80, 45), Color::Black());
    EXPECT_COLOR_NEAR(view->GetPixel(120, 45), Color::Black());

    // Lifting each exclusion shows the same pixels coloured, which proves that the black ones came
    // from the exclusions and not from misplaced sprites.
    cam->cullingMask = ~0u;
    disabled->SetEnabled(true);
    inactive->gameObject().SetActive(true);
    Frame();
    view = ReadView();
    EXPECT_COLOR_NEAR(view->GetPixel(40, 45), Color(1, 0, 0));
    EXPECT_COLOR_NEAR(view->GetPixel(80, 45), Color(0, 1, 0));
    EXPECT_COLOR_NEAR(view->GetPixel(120, 45), Color(0, 0, 1));
}

TEST_F(SpriteDraw, ScreenCamerasStackByDepthAndNoClearKeepsWhatIsBelow) {
    auto* back = MakeCamera("Back", Color(0, 0.5f, 0));
    back->depth = 0;
    back->cullingMask = 1u << 0;
    auto* front = MakeCamera("Front", Color(1, 0, 0));
    front->depth = 1;
    front->clearFlags = CameraClear::Nothing;
    // Only the front camera sees layer 3, so the white square can come from no other camera.
    front->cullingMask = 1u << 3;
    auto* s = MakeSprite("Front only", Square(), {0, 0}, Color(1, 1, 1));
    s->gameObject().SetLayer(3);
    Frame();
    auto view = ReadView();
    EXPECT_COLOR_NEAR(view->GetPixel(10, 10), Color(0, 0.5f, 0));  // background of the back camera kept
    EXPECT_COLOR_NEAR(view->GetPixel(80, 45), Color(1, 1, 1));

    // Swapping depths: the clearing camera now comes last and wipes the sprite.
    front->depth = -1;
    Frame();
    // The back camera clears and does not draw layer 3 itself, so nothing brings the square back.
    EXPECT_COLOR_NEAR(Pixel(80, 45), Color(0, 0.5f, 0));
}

TEST_F(SpriteDraw, NoCameraShowsBlack) {
    MakeSprite("Lonely", Square(), {0, 0}, Color(1, 1, 1));
    Frame();
    EXPECT_COLOR_NEAR(Pixel(80, 45), Color::Black());
}

}  // namespace
}  // namespace rl::test
