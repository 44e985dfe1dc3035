/*
 * Places UI elements on a 1280x720 view and compares their screen rectangles, in pixels with y
 * going up from the bottom, with values worked out by hand. The tests set anchors, sizes or layout
 * options, run UpdateLayout on the canvas where a change has to spread to other elements, and then
 * read ScreenRect. The first group covers single elements, canvas scaling and a canvas seen by a
 * camera; the next covers rows and columns that place their children. The last test sizes an image
 * from its sprite. Most tests build on the canvas of the UiTest fixture, which the column test
 * replaces with its own.
 */
#include <cmath>

#include "platform/render/Camera.h"
#include "platform/ui/LayoutGroup.h"
#include "tests/platform/ui/UiFixture.h"

using namespace rl;
using rl::testing::UiTest;

namespace {

// A missing rectangle ends this helper but not the calling test, which goes on to its next check.
// The label tells which case failed, as the line reported is the one in here.
void ExpectRect(std::optional<Rect> got, Rect want, const std::string& what) {
    ASSERT_TRUE(got) << what;
    EXPECT_NEAR(got->x, want.x, 0.01f) << what;
    EXPECT_NEAR(got->y, want.y, 0.01f) << what;
    EXPECT_NEAR(got->w, want.w, 0.01f) << what;
    EXPECT_NEAR(got->h, want.h, 0.01f) << what;
}

// One row of the table: the settings given to an element and the rectangle they must lead to.
struct Placement {
    const char* what;
    Vec2 anchorMin, anchorMax, pivot, position, size, scale;
    Rect screen;  // expected, on the 1280x720 overlay
};

using RectTransformGeometry = UiTest;

TEST_F(RectTransformGeometry, AnchorsPivotPositionSizeAndScalePlaceTheElement) {
    // The anchors mark a point or span of the parent, the position moves the pivot from there, and
    // sizeDelta is added to the span. The inset corner has its pivot at (1280 - 10, 720 - 10), so
    // its lower left is (1170, 660). The stretched one is 1280 - 20 by 720 - 40. With pivot (.25,
    // .75) a 100x100 box starts 25 left of and 75 below the centre (640, 360), at (615, 285).
    const Placement cases[] = {
        {"centred", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {100, 50}, {1, 1}, {590, 335, 100, 50}},
        {"bottom left corner", {0, 0}, {0, 0}, {0, 0}, {10, 20}, {100, 50}, {1, 1}, {10, 20, 100, 50}},
        {"top right corner, inset", {1, 1}, {1, 1}, {1, 1}, {-10, -10}, {100, 50}, {1, 1}, {1170, 660, 100, 50}},
        {"stretched with margins", {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {-20, -40}, {1, 1}, {10, 20, 1260, 680}},
        {"bottom strip", {0, 0}, {1, 0}, {.5f, 0}, {0, 0}, {0, 120}, {1, 1}, {0, 0, 1280, 120}},
        {"off-centre pivot", {.5f, .5f}, {.5f, .5f}, {.25f, .75f}, {0, 0}, {100, 100}, {1, 1}, {615, 285, 100, 100}},
        {"scaled about the pivot", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {100, 50}, {2, 2}, {540, 310, 200, 100}},
    };
    for (const Placement& c : cases) {
        GameObject* g = CreateUiObject(c.what, &canvas->gameObject());
        auto* rt = RectOf(*g);
        rt->anchorMin = c.anchorMin;
        rt->anchorMax = c.anchorMax;
        rt->pivot = c.pivot;
        rt->sizeDelta = c.size;
        g->transform().SetLocalScale({c.scale.x, c.scale.y, 1});
        // The setter comes after the plain fields, and ScreenRect is read with no UpdateLayout
        // between, so the placement has to be complete at this point.
        rt->SetAnchoredPosition(c.position);
        ExpectRect(rt->ScreenRect(), c.screen, c.what);
    }
}

TEST_F(RectTransformGeometry, StretchedChildrenFollowTheirParentAtTheNextLayout) {
    GameObject* panel = Box("panel", nullptr, {100, 100, 400, 200});
    GameObject* fill = CreateUiObject("fill", panel);
    RectOf(*fill)->Stretch();
    ExpectRect(RectOf(*fill)->ScreenRect(), {100, 100, 400, 200}, "before");
    // The panel keeps its lower left corner at (100, 100) while it grows, so the child's expected
    // rectangle changes in size alone.
    RectOf(*panel)->SetSizeDelta({600, 300});
    canvas->UpdateLayout();
    ExpectRect(RectOf(*fill)->ScreenRect(), {100, 100, 600, 300}, "after the parent grew");
}

TEST_F(RectTransformGeometry, MovingTheTransformMovesTheAnchoredPosition) {
    GameObject* g = Box("g", nullptr, {10, 20, 50, 50});
    Vec3 p = g->transform().localPosition();
    // Moves by a difference, (+5, -2), so the test need not know where the parent's local origin
    // lies. The layout must take this over as the anchored position, (10, 20) becoming (15, 18),
    // and not put the element back.
    g->transform().SetLocalPosition({p.x + 5, p.y - 2, p.z});
    canvas->UpdateLayout();
    EXPECT_EQ(RectOf(*g)->anchoredPosition, (Vec2{15, 18}));
    ExpectRect(RectOf(*g)->ScreenRect(), {15, 18, 50, 50}, "kept the move");
}

TEST_F(RectTransformGeometry, ReferenceResolutionScalesTheCanvas) {
    // A match of 0 uses the ratio of widths, 1 the ratio of heights, and values between blend them
    // by powers. For 640x720 the ratios are 2 and 1, so .5 gives the square root of 2 and not the
    // average 1.5.
    struct Case {
        Vec2 reference;
        float match;
        float factor;
    };
    // The view is 1280x720.
    const Case cases[] = {
        {{1920, 1080}, 0, 2.f / 3}, {{1920, 1080}, 1, 2.f / 3},
        {{640, 720}, 0, 2}, {{640, 720}, 1, 1}, {{640, 720}, .5f, std::sqrt(2.f)},
    };
    canvas->scaleMode = CanvasScaleMode::ScaleWithScreenSize;
    GameObject* g = Box("g", nullptr, {150, 0, 300, 150});
    for (const Case& c : cases) {
        canvas->referenceResolution = c.reference;
        canvas->matchWidthOrHeight = c.match;
        canvas->UpdateLayout();
        EXPECT_NEAR(canvas->ScaleFactor(), c.factor, 1e-4f);
        // With a factor of 2/3 the box at 150, 300 wide and 150 high, appears at 100 as 200x100
        // pixels.
        ExpectRect(RectOf(*g)->ScreenRect(), {150 * c.factor, 0, 300 * c.factor, 150 * c.factor}, "scaled element");
        // The canvas still covers the whole view.
        ExpectRect(RectOf(canvas->gameObject())->ScreenRect(), {0, 0, 1280, 720}, "canvas");
    }
}

TEST_F(RectTransformGeometry, CameraCanvasElementsHaveWorldPositionsInTheCameraView) {
    GameObject* camObject = GameObject::Create("Main Camera");
    camObject->transform().SetPosition({3, 1, -10});
    auto* cam = camObject->AddComponent<Camera>();
    // The orthographic size is half the height of the view, so 720 pixels cover 10 units.
    cam->orthographicSize = 5;  // 10 units high, 1280x720 pixels

    GameObject* root = CreateUiObject("WorldCanvas", nullptr);
    auto* worldCanvas = root->AddComponent<Canvas>();
    worldCanvas->renderMode = CanvasRenderMode::ScreenSpaceCamera;
    worldCanvas->worldCamera = cam;
    GameObject* item = CreateUiObject("item", root);
    auto* rt = RectOf(*item);
    rt->anchorMin = rt->anchorMax = rt->pivot = {0, 0};
    rt->sizeDelta = {128, 72};
    // This canvas is separate from the fixture's one and is laid out by its own call.
    worldCanvas->UpdateLayout();

    ExpectRect(rt->ScreenRect(), {0, 0, 128, 72}, "on screen");
    const float unitsPerPixel = 10.f / 720;
    Vec3 world = item->transform().position();
    // The pivot is the lower left corner, so the element's position is that corner of the view:
    // 640 pixels left of the camera's x and 5 units below its y, about (-5.89, -4).
    EXPECT_NEAR(world.x, 3 - 640 * unitsPerPixel, 1e-3f);
    EXPECT_NEAR(world.y, 1 - 5, 1e-3f);
    EXPECT_NEAR(world.z, 0, 1e-3f);  // planeDistance 10 in front of the camera
    // Pixel (64, 36) is the middle of the 128x72 element. The camera's own conversion must agree
    // with the midpoint of two opposite corners.
    Vec3 centre = cam->ScreenToWorldPoint({64, 36, 0});
    Vec2 corners[4];
    rt->GetWorldCorners(corners);
    EXPECT_NEAR((corners[0].x + corners[2].x) / 2, centre.x, 1e-3f);
    EXPECT_NEAR((corners[0].y + corners[2].y) / 2, centre.y, 1e-3f);
    EXPECT_TRUE(rt->ContainsScreenPoint({100, 50}));
    // The element ends at x = 128, so 130 lies just outside.
    EXPECT_FALSE(rt->ContainsScreenPoint({130, 50}));
}

// ---- layout groups ----

class LayoutGroups : public UiTest {
protected:
    // A 500x100 row with three 50x40 items a, b, c.
    LayoutGroups() {
        // The constructor can use canvas already, because the UiTest part of the object is built
        // first.
        row = Box("row", nullptr, {0, 0, 500, 100});
        group = row->AddComponent<HorizontalLayoutGroup>();
        // The first value is the left padding and the third the top, which leaves 490x95 of the
        // 500x100 row for the items.
        group->padding = {10, 0, 5, 0};
        group->spacing = 20;
        // The items all start at the same place; the UpdateLayout below spreads them out.
        for (const char* n : {"a", "b", "c"}) items.push_back(Box(n, row, {0, 0, 50, 40}));
        canvas->UpdateLayout();
    }
    // The row sits at the screen's origin, so these screen positions are also positions within the
    // row.
    float X(int i) { return RectOf(*items[i])->ScreenRect()->x; }
    float Y(int i) { return RectOf(*items[i])->ScreenRect()->y; }

    GameObject* row = nullptr;
    HorizontalLayoutGroup* group = nullptr;
    std::vector<GameObject*> items;
};

TEST_F(LayoutGroups, RowPlacesChildrenInSiblingOrderByAlignment) {
    struct Case {
        TextAnchor alignment;
        float firstX, y;
    };
    // Row of 3*50 + 2*20 = 190 in an inner 490x95 box (left 10, top 5).
    const Case cases[] = {
        {TextAnchor::UpperLeft, 10, 100 - 5 - 40},
        {TextAnchor::MiddleCenter, 10 + (490 - 190) / 2.f, 100 - 5 - (95 - 40) / 2.f - 40},
        {TextAnchor::LowerRight, 10 + 490 - 190, 0},
    };
    for (const Case& c : cases) {
        group->childAlignment = c.alignment;
        canvas->UpdateLayout();
        for (int i = 0; i < 3; ++i) {
            // Each item starts 70 after the one before, 50 for its width and 20 for the spacing.
            // MiddleCenter thus gives 160, 230 and 300 at a height of 27.5.
            EXPECT_NEAR(X(i), c.firstX + 70 * i, 0.01f) << static_cast<int>(c.alignment) << " item " << i;
            EXPECT_NEAR(Y(i), c.y, 0.01f) << static_cast<int>(c.alignment) << " item " << i;
        }
    }
}

TEST_F(LayoutGroups, SiblingReorderMovesItemsAndInactiveOnesLeaveNoGap) {
    // The vector keeps the order of creation while the group goes by sibling order. Moving c to
    // the front gives c, a, b at 10, 80 and 150.
    items[2]->transform().SetSiblingIndex(0);
    canvas->UpdateLayout();
    EXPECT_FLOAT_EQ(X(2), 10);
    EXPECT_FLOAT_EQ(X(0), 80);
    EXPECT_FLOAT_EQ(X(1), 150);

    // c is still the first sibling but no longer takes up room, so a and b close up to 10 and 80.
    items[2]->SetActive(false);
    canvas->UpdateLayout();
    EXPECT_FLOAT_EQ(X(0), 10);
    EXPECT_FLOAT_EQ(X(1), 80);
}

TEST_F(LayoutGroups, DisabledGroupLeavesChildrenAndReenablingLaysOutAgain) {
    group->SetEnabled(false);
    items[2]->transform().SetSiblingIndex(0);
    GameObject* late = Box("late", row, {300, 0, 50, 40});
    canvas->UpdateLayout();
    // c stays where the last layout put it, at 10 + 2 * 70, although it is now the first sibling.
    EXPECT_FLOAT_EQ(X(2), 150) << "a disabled group must not move its children";
    EXPECT_FLOAT_EQ(RectOf(*late)->ScreenRect()->x, 300);

    int before = group->layouts();
    group->SetEnabled(true);
    // No UpdateLayout has run since the group was enabled, so the higher count comes from
    // SetEnabled itself. The order is now c, a, b, late, which puts late at 10 + 3 * 70 = 220.
    EXPECT_GT(group->layouts(), before) << "enabling lays out at once";
    EXPECT_FLOAT_EQ(X(2), 10);
    EXPECT_FLOAT_EQ(X(0), 80);
    EXPECT_FLOAT_EQ(RectOf(*late)->ScreenRect()->x, 220);
}

TEST_F(LayoutGroups, ControlledSizesShareTheRowAndFitContentGrowsTheElement) {
    group->controlChildWidth = group->controlChildHeight = true;
    canvas->UpdateLayout();
    // The two gaps take 40 of the inner 490, leaving 150 for each item, so they start at 10, 180
    // and 350. Their height fills the inner 95.
    const float each = (490 - 40) / 3.f;
    for (int i = 0; i < 3; ++i) {
        auto r = RectOf(*items[i])->ScreenRect();
        EXPECT_NEAR(r->x, 10 + (each + 20) * i, 0.01f);
        EXPECT_NEAR(r->w, each, 0.01f);
        EXPECT_NEAR(r->h, 95, 0.01f);
    }

    group->controlChildWidth = group->controlChildHeight = false;
    for (GameObject* g : items) RectOf(*g)->sizeDelta = {50, 40};  // the sizes the group gave them stay
    group->fitContent = true;
    canvas->UpdateLayout();
    // The left padding and the items come to 200, so here fitting the content takes the row down
    // from 500.
    EXPECT_NEAR(RectOf(*row)->size().x, 10 + 190, 0.01f);
}

TEST(VerticalLayout, ColumnRunsTopToBottom) {
    // This test does without the UiTest fixture, so it creates its own Engine before the first
    // object.
    Engine engine;
    auto* c = CreateUiObject("Canvas", nullptr)->AddComponent<Canvas>();
    GameObject* col = CreateUiObject("col", &c->gameObject());
    RectOf(*col)->SetAnchorsAndPivot({0, 0});
    RectOf(*col)->SetSizeDelta({100, 300});
    auto* v = col->AddComponent<VerticalLayoutGroup>();
    v->spacing = 10;
    v->childAlignment = TextAnchor::UpperCenter;
    std::vector<RectTransform*> kids;
    for (int i = 0; i < 3; ++i) {
        kids.push_back(RectOf(*CreateUiObject("k" + std::to_string(i), col)));
        kids.back()->sizeDelta = {40, 50};
    }
    c->UpdateLayout();
    for (int i = 0; i < 3; ++i) {
        auto r = kids[i]->ScreenRect();
        // Centred across the column: (100 - 40) / 2 = 30. Downwards each child is 60 lower than
        // the last, 50 for its height and 10 for the spacing, so they sit at 250, 190 and 130.
        EXPECT_NEAR(r->x, 30, 0.01f);
        EXPECT_NEAR(r->y, 300 - 50 - 60 * i, 0.01f);
    }
}

}  // namespace

namespace {

TEST_F(RectTransformGeometry, NativeSizeFollowsTheSpritePixelsAtTheCanvasUnits) {
    Image* img = ImageBox("img", nullptr, {0, 0, 10, 10});
    auto tex = Texture::Create(64, 32);
    struct Case {
        float spritePpu, canvasPpu;
        Vec2 size;
    };
    // The size is the texture's pixels times the canvas's units divided by the sprite's: 64 * 100
    // / 50 = 128 wide in the last case. Both values are set before SetNativeSize, which works the
    // size out when called.
    for (Case c : {Case{100, 100, {64, 32}}, Case{200, 100, {32, 16}}, Case{50, 100, {128, 64}}}) {
        img->sprite = Sprite::Create(tex, {0.5f, 0.5f}, c.spritePpu);
        canvas->referencePixelsPerUnit = c.canvasPpu;
        img->SetNativeSize();
        EXPECT_EQ(img->rectTransform()->size(), c.size) << c.spritePpu;
    }
    // Stretched anchors are collapsed, or the size would still follow the parent.
    img->rectTransform()->SetAnchors({0, 0}, {1, 1});
    // The sprite of the loop's last case is still in place, so the same 128x64 is expected, now
    // starting from stretched anchors.
    img->SetNativeSize();
    EXPECT_EQ(img->rectTransform()->size(), (Vec2{128, 64}));
}

}  // namespace
