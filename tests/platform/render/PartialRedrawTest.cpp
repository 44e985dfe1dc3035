// Partial redraw: where two recordings of the game view differ, and frames
// drawn in part that must equal the same frame drawn in full.
#include <functional>

#include "platform/engine/Time.h"
#include "tests/platform/render/RenderFixture.h"

namespace rl::test {
namespace {

using Area = DrawList::Area;

class PartialRedraw : public RenderFixture {
protected:
    // A recording of the view's size made by `draw` in pixel units.
    DrawList::Recording Record(const std::function<void(DrawList&)>& draw, int w = kWidth, int h = kHeight) {
        DrawList::Recording rec;
        list.Begin(1, w, h, {0, 0, static_cast<float>(w), static_cast<float>(h)}, &rec);
        draw(list);
        list.End();
        return rec;
    }

    // The view now, then the same frame drawn in full: they must be equal.
    void ExpectSameAsFull(const char* what) {
        auto drawn = ReadView();
        Renderer::Current()->DrawFrameAgainInFull();
        auto full = ReadView();
        int wrong = 0, fx = -1, fy = -1;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                if (!(drawn->GetPixel(x, y) == full->GetPixel(x, y)) && wrong++ == 0) fx = x, fy = y;
        EXPECT_EQ(wrong, 0) << what << ": first at (" << fx << ", " << fy << ")";
    }
    double Redrawn() const { return Renderer::Current()->lastRedrawnPixels(); }

    DrawList list;
};

bool Covers(const std::vector<Area>& areas, int x, int y) {
    for (const Area& a : areas)
        if (x >= a.x0 && x < a.x1 && y >= a.y0 && y < a.y1) return true;
    return false;
}

TEST_F(PartialRedraw, ChangedAreasOfTwoRecordings) {
    auto t = Texture::Create(4, 4);
    t->Fill(Color(1, 0, 0));
    t->Apply();
    auto background = [](DrawList& d, Color c = Color(0, 0, 1)) { d.Clear(c); };
    auto quad = [&](DrawList& d, float x, float y) { d.DrawRect(t.get(), {x, y, 10, 10}, Color::White()); };
    struct Case {
        const char* name;
        std::function<void(DrawList&)> before, now;
        std::vector<std::pair<int, int>> inside, outside;  // pixels that must (not) be in the areas
        bool whole = false;
    };
    const Case cases[] = {
        {"unchanged", [&](DrawList& d) { background(d); quad(d, 20, 20); },
         [&](DrawList& d) { background(d); quad(d, 20, 20); }, {}, {{25, 25}, {0, 0}, {100, 60}}},
        {"moved: old and new bounds",
         [&](DrawList& d) { background(d); quad(d, 20, 20); quad(d, 100, 60); },
         [&](DrawList& d) { background(d); quad(d, 40, 20); quad(d, 100, 60); },
         {{21, 21}, {45, 25}}, {{105, 65}, {150, 5}}},
        {"inserted between others",
         [&](DrawList& d) { background(d); quad(d, 0, 0); quad(d, 100, 60); },
         [&](DrawList& d) { background(d); quad(d, 0, 0); quad(d, 60, 40); quad(d, 100, 60); },
         {{65, 45}}, {{5, 5}, {105, 65}}},
        {"removed", [&](DrawList& d) { background(d); quad(d, 0, 0); quad(d, 60, 40); },
         [&](DrawList& d) { background(d); quad(d, 0, 0); }, {{65, 45}}, {{5, 5}, {150, 80}}},
        {"a clip changed", [&](DrawList& d) { background(d); d.SetClip(Rect{60, 40, 5, 5}); quad(d, 60, 40); },
         [&](DrawList& d) { background(d); d.SetClip(Rect{60, 40, 8, 8}); quad(d, 60, 40); }, {{66, 46}}, {{5, 5}}},
        {"the clear colour changed", [&](DrawList& d) { background(d); quad(d, 20, 20); },
         [&](DrawList& d) { background(d, Color(0, 1, 0)); quad(d, 20, 20); }, {}, {}, true},
        {"not starting with a clear", [&](DrawList& d) { quad(d, 20, 20); }, [&](DrawList& d) { quad(d, 20, 20); }, {},
         {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto areas = DrawList::Changed(Record(c.before), Record(c.now));
        if (c.whole) {
            ASSERT_EQ(areas.size(), 1u);
            EXPECT_EQ(areas[0], (Area{0, 0, kWidth, kHeight}));
            continue;
        }
        for (auto [x, y] : c.inside) EXPECT_TRUE(Covers(areas, x, y)) << x << "," << y;
        for (auto [x, y] : c.outside) EXPECT_FALSE(Covers(areas, x, y)) << x << "," << y;
    }

    // The same quads over new texels: their bounds; another size: all.
    const auto before = Record([&](DrawList& d) { background(d); quad(d, 20, 20); quad(d, 100, 60); });
    t->SetPixel(0, 0, Color(0, 1, 0));
    t->Apply();
    const auto areas = DrawList::Changed(before, Record([&](DrawList& d) { background(d); quad(d, 20, 20); quad(d, 100, 60); }));
    EXPECT_TRUE(Covers(areas, 25, 25) && Covers(areas, 105, 65));
    EXPECT_FALSE(Covers(areas, 60, 5));
    const auto resized = DrawList::Changed(before, Record([&](DrawList& d) { background(d); quad(d, 20, 20); }, 80, 45));
    ASSERT_EQ(resized.size(), 1u);
    EXPECT_EQ(resized[0], (Area{0, 0, 80, 45}));
}

TEST_F(PartialRedraw, AnUnchangedFrameDrawsNothingAndChangesDrawOnlyAroundThem) {
    MakeCamera("Main Camera", Color(0, 0, 1));
    auto* left = MakeSprite("Left", Square(), {-5, 0}, Color(1, 0, 0));
    auto* right = MakeSprite("Right", Square(), {5, 0}, Color(0, 1, 0));
    Frame();
    EXPECT_EQ(Redrawn(), kWidth * kHeight) << "the first frame is drawn in full";
    Frame();
    EXPECT_EQ(Redrawn(), 0);
    ExpectSameAsFull("unchanged");

    // Two changes in one frame, at both ends of the view.
    left->transform().SetPosition({-6, 1, 0});
    right->color = Color(1, 1, 0);
    Frame();
    EXPECT_GT(Redrawn(), 0);
    EXPECT_LT(Redrawn(), kWidth * kHeight / 2);
    ExpectSameAsFull("moved and recoloured");
    EXPECT_COLOR_NEAR(Pixel(30, 45), Color(0, 0, 1)) << "where the left square was";
    EXPECT_COLOR_NEAR(Pixel(20, 55), Color(1, 0, 0));
    EXPECT_COLOR_NEAR(Pixel(130, 45), Color(1, 1, 0));
}

TEST_F(PartialRedraw, NewTexelsUnderAnUnchangedQuadAreDrawn) {
    MakeCamera("Main Camera", Color(0, 0, 1));
    auto t = Texture::Create(10, 10);
    t->Fill(Color(1, 0, 0));
    auto* sr = MakeSprite("Square", Sprite::Create(t, {0.5f, 0.5f}, 10), {0, 0}, Color::White());
    Frame();
    Frame();
    // Texels uploaded again.
    t->Fill(Color(0, 1, 0));
    Frame();
    EXPECT_GT(Redrawn(), 0);
    EXPECT_LT(Redrawn(), kWidth * kHeight / 4);
    EXPECT_COLOR_NEAR(Pixel(80, 45), Color(0, 1, 0));
    ExpectSameAsFull("texels uploaded");

    // The texture let go and another made in its place (often at the same
    // address, with the same GL name): the quad is the same, the texels not.
    sr->sprite.reset();
    t.reset();
    auto t2 = Texture::Create(10, 10);
    t2->Fill(Color(1, 1, 1));
    sr->sprite = Sprite::Create(t2, {0.5f, 0.5f}, 10);
    Frame();
    EXPECT_COLOR_NEAR(Pixel(80, 45), Color(1, 1, 1));
    ExpectSameAsFull("another texture");

    // A render texture that a camera paints, shown by a sprite that stays.
    auto rt = RenderTexture::Create(10, 10);
    auto* paint = GameObject::Create("Paint")->AddComponent<Camera>();
    paint->targetTexture = rt;
    paint->orthographicSize = 0.5f;
    paint->backgroundColor = Color(1, 0, 1);
    paint->cullingMask = 0;
    sr->sprite = Sprite::Create(rt->colorTexture(), {0.5f, 0.5f}, 10);
    Frame();
    EXPECT_COLOR_NEAR(Pixel(80, 45), Color(1, 0, 1));
    paint->backgroundColor = Color(0, 1, 1);
    Frame();
    EXPECT_COLOR_NEAR(Pixel(80, 45), Color(0, 1, 1));
    ExpectSameAsFull("painted render texture");
}

TEST_F(PartialRedraw, MasksAreRebuiltInsideTheRedrawnAreas) {
    MakeCamera("Main Camera", Color(0, 0, 1));
    auto* mask = MakeMask("Mask", Square(), {-3, 0}, 1, {2, 2});
    auto* layer = MakeSprite("Layer", Square(16, 1), {0, 0}, Color(1, 0, 0));
    layer->maskInteraction = MaskInteraction::VisibleInsideMask;
    layer->maskGroup = 1;
    MakeSprite("Dot", Square(), {6, 3}, Color(0, 1, 0));
    Frame();
    Frame();
    mask->transform().SetPosition({3, 0, 0});
    Frame();
    EXPECT_LT(Redrawn(), kWidth * kHeight);
    EXPECT_COLOR_NEAR(Pixel(50, 45), Color(0, 0, 1)) << "outside the mask now";
    EXPECT_COLOR_NEAR(Pixel(110, 45), Color(1, 0, 0));
    ExpectSameAsFull("mask moved");
}

TEST_F(PartialRedraw, WorkOnTexturesAndTheViewDuringTheFrameKeepsItsOrder) {
    MakeCamera("Main Camera", Color(0, 0, 1));
    auto t = Texture::Create(4, 4);
    t->Fill(Color(1, 0, 0));
    // The UI draws the texture on the left; an overlay then uploads new
    // texels into it and draws it on the right: the left keeps the old ones.
    bool change = false;
    Renderer* r = Renderer::Current();
    const int ui = r->AddScreenPass(Renderer::Pass::ScreenUi, 0, [&](DrawList& d) {
        d.DrawRect(t.get(), {10, 10, 20, 20}, Color::White());
    });
    const int overlay = r->AddScreenPass(Renderer::Pass::Overlay, 0, [&](DrawList& d) {
        if (change) t->Fill(Color(0, 1, 0));
        d.DrawRect(t.get(), {120, 10, 20, 20}, Color::White());
    });
    Frame();
    Frame();
    change = true;
    Frame();
    EXPECT_COLOR_NEAR(Pixel(20, 20), Color(1, 0, 0));
    EXPECT_COLOR_NEAR(Pixel(130, 20), Color(0, 1, 0));
    change = false;

    // A read of the view between the cameras and the overlays sees the
    // cameras' drawing; one after sees everything.
    r->RenderCameras();
    EXPECT_COLOR_NEAR(Pixel(20, 20), Color(0, 1, 0));
    EXPECT_COLOR_NEAR(Pixel(130, 20), Color(0, 0, 1)) << "the overlay is not drawn yet";
    r->RenderOverlays();
    EXPECT_COLOR_NEAR(Pixel(130, 20), Color(0, 1, 0));

    // Somebody else writing the view: the next frame is drawn in full.
    display->view().Clear(Color(1, 1, 1));
    Frame();
    EXPECT_EQ(Redrawn(), kWidth * kHeight);
    EXPECT_COLOR_NEAR(Pixel(80, 80), Color(0, 0, 1));
    r->RemovePass(ui);
    r->RemovePass(overlay);
}

TEST_F(PartialRedraw, SwitchedOffEveryFrameIsDrawnInFull) {
    MakeCamera("Main Camera", Color(0, 0, 1));
    MakeSprite("Square", Square(), {0, 0}, Color(1, 0, 0));
    Renderer::Current()->SetPartialRedraw(false);
    Frame();
    Frame();
    EXPECT_EQ(Redrawn(), kWidth * kHeight);
    Renderer::Current()->SetPartialRedraw(true);
    Frame();
    EXPECT_EQ(Redrawn(), kWidth * kHeight) << "the view was drawn straight to GL last";
    Frame();
    EXPECT_EQ(Redrawn(), 0);
}

}  // namespace
}  // namespace rl::test
