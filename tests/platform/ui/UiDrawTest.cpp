/*
 * Draws canvases into a 320x180 offscreen display and checks the result by reading pixels back and
 * by watching the labels' counts of rasterizations and measurements. A drawing test builds
 * elements, steps the engine once or more with Frame(), and only then looks at Pixel() or at sizes
 * the layout has produced. Pixel() copies the whole screen on its first call and answers from that
 * copy afterwards, so a test that draws again must reset `view` before it looks at new pixels.
 * Coordinates start at the bottom left with y upwards, and at scale 1 a canvas unit is one pixel.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/engine/Engine.h"
#include "platform/render/Camera.h"
#include "platform/render/Display.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Renderer.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/Texture.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectMask.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

using namespace rl;

namespace {

// Allows three 8-bit steps of difference in each channel, for rounding on the way through the
// framebuffer. Alpha is not compared.
bool Near(Color a, Color b) {
    const float tol = 3.f / 255;
    return std::fabs(a.r - b.r) <= tol && std::fabs(a.g - b.g) <= tol && std::fabs(a.b - b.b) <= tol;
}

// A 320x180 offscreen view with a black screen camera (10 units high, so
// 18 pixels a unit) and an overlay canvas.
class UiDraw : public ::testing::Test {
protected:
    static constexpr int kW = 320, kH = 180;
    // The display comes first because the renderer is installed on both it and the engine. If it
    // cannot be created, the fatal assertion leaves SetUp here and gtest skips the test body,
    // though TearDown still runs.
    void SetUp() override {
        std::string error;
        display = CreateHeadlessDisplay(kW, kH, error);
        ASSERT_TRUE(display) << "cannot create a headless GL context (EGL on Mesa): " << error;
        engine = std::make_unique<Engine>();
        Renderer::Install(*engine, *display);
        GameObject* camObject = GameObject::Create("Main Camera");
        camObject->SetTag("MainCamera");
        camObject->transform().SetPosition({0, 0, -10});
        camera = camObject->AddComponent<Camera>();
        camera->backgroundColor = Color::Black();
        canvas = CreateUiObject("Canvas", nullptr)->AddComponent<Canvas>();
    }
    // Undoes SetUp backwards: the renderer goes while the engine and display it was given still
    // exist, and the display, which holds the GL context, goes last.
    void TearDown() override {
        Renderer::Uninstall();
        engine.reset();
        display.reset();
    }
    // Places r relative to the parent's bottom left corner, in canvas units: anchors and pivot all
    // sit at {0, 0}, so the size is not stretched with the parent. A null parent means the overlay
    // canvas.
    Image* Box(const std::string& name, GameObject* parent, Rect r, Color c) {
        GameObject* g = CreateUiObject(name, parent ? parent : &canvas->gameObject());
        auto* rt = RectOf(*g);
        rt->anchorMin = rt->anchorMax = rt->pivot = {0, 0};
        rt->sizeDelta = {r.w, r.h};
        rt->SetAnchoredPosition({r.x, r.y});
        auto* img = g->AddComponent<Image>();
        img->color = c;
        return img;
    }
    void Frame() { engine->Step(1.f / 60); }
    Color Pixel(int x, int y) {
        // With no render texture active, the read comes from the display itself. One copy serves
        // the many single-pixel checks, which would otherwise each need a read from the GPU.
        if (!view) {
            view = Texture::Create(kW, kH);
            RenderTexture::SetActive(nullptr);
            view->ReadPixels({0, 0, kW, kH}, 0, 0);
        }
        return view->GetPixel(x, y);
    }
    // Pixels just inside and just outside each edge of a screen rectangle.
    void ExpectFilled(Rect r, Color inside, const char* what) {
        // x1 and y1 are the last pixels inside, hence the -1: {50, 30, 60, 40} gives x 50..109 and
        // y 30..69, sampled at the middles 79 and 49. The rectangle needs at least one pixel of
        // screen around it for the outside samples.
        int x0 = static_cast<int>(std::lround(r.x)), y0 = static_cast<int>(std::lround(r.y));
        int x1 = static_cast<int>(std::lround(r.x + r.w)) - 1, y1 = static_cast<int>(std::lround(r.y + r.h)) - 1;
        int cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
        for (auto [x, y] : {std::pair{x0, cy}, {x1, cy}, {cx, y0}, {cx, y1}})
            EXPECT_TRUE(Near(Pixel(x, y), inside)) << what << ": inside at " << x << "," << y;
        // Outside only has to differ from the inside colour, so a neighbouring element may lie
        // there as well as the background.
        for (auto [x, y] : {std::pair{x0 - 1, cy}, {x1 + 1, cy}, {cx, y0 - 1}, {cx, y1 + 1}})
            EXPECT_FALSE(Near(Pixel(x, y), inside)) << what << ": outside at " << x << "," << y;
    }

    std::unique_ptr<Display> display;
    std::unique_ptr<Engine> engine;
    Camera* camera = nullptr;
    Canvas* canvas = nullptr;
    TexturePtr view;
};

// Pure channels, so two of these differ by a full 1 in two channels, far beyond what Near()
// forgives.
const Color kRed{1, 0, 0}, kGreen{0, 1, 0}, kBlue{0, 0, 1};

TEST_F(UiDraw, ImagesFillTheirScreenRectanglesInHierarchyOrder) {
    Image* red = Box("red", nullptr, {20, 20, 60, 40}, kRed);
    Image* green = Box("green", nullptr, {50, 30, 60, 40}, kGreen);  // later sibling: on top
    Box("hidden", nullptr, {200, 100, 40, 40}, kBlue)->gameObject().SetActive(false);
    Frame();
    ExpectFilled(*green->rectTransform()->ScreenRect(), kGreen, "green");
    // Red covers x 20..79 and y 20..59. The point (30, 30) lies left of green, while (55, 35) is
    // in the overlap, x 50..79 by y 30..59.
    EXPECT_TRUE(Near(Pixel(30, 30), kRed));
    EXPECT_TRUE(Near(Pixel(55, 35), kGreen)) << "the later sibling is drawn over the earlier one";
    EXPECT_TRUE(Near(Pixel(220, 120), Color::Black())) << "inactive elements are not drawn";
    (void)red;
}

TEST_F(UiDraw, SpritesKeepTheirAspectAndMasksClipChildren) {
    auto tex = Texture::Create(20, 10);
    // White, so that the image's own colour comes through the tint unchanged.
    tex->Fill(Color::White());
    Image* wide = Box("wide", nullptr, {10, 10, 100, 100}, kBlue);
    wide->sprite = Sprite::Create(tex);
    wide->preserveAspect = true;  // 100x50, centred on the pivot's row (the bottom)
    // The mask's own image is transparent, so the green seen can only be the child's. Unclipped,
    // the child would span x 180..379 and y 0..199 and fill the outside samples too.
    Image* mask = Box("mask", nullptr, {200, 20, 50, 50}, Color::Clear());
    mask->gameObject().AddComponent<RectMask>();
    Box("spill", &mask->gameObject(), {-20, -20, 200, 200}, kGreen);
    Frame();
    ExpectFilled({10, 10, 100, 50}, kBlue, "aspect kept");
    ExpectFilled({200, 20, 50, 50}, kGreen, "clipped to the mask");
}

TEST_F(UiDraw, CameraCanvasDrawsAmongSpritesAtItsWorldPlace) {
    GameObject* root = CreateUiObject("WorldCanvas", nullptr);
    auto* world = root->AddComponent<Canvas>();
    world->renderMode = CanvasRenderMode::ScreenSpaceCamera;
    world->worldCamera = camera;
    world->sortingOrder = 1;
    Image* panel = Box("panel", root, {100, 50, 80, 60}, kRed);
    auto sq = Texture::Create(18, 18);
    sq->Fill(Color::White());
    GameObject* over = GameObject::Create("over");
    over->transform().SetPosition(camera->ScreenToWorldPoint({110, 60, 0}));
    auto* sr = over->AddComponent<SpriteRenderer>();
    // The pivot at the sprite's corner makes it cover 18 pixels right and up from (110, 60), so
    // (115, 65) is on it and (150, 100) is on the panel alone.
    sr->sprite = Sprite::Create(sq, {0, 0}, 18);  // one unit: 18 pixels
    sr->color = kGreen;
    sr->sortingOrder = 2;
    Frame();
    EXPECT_TRUE(Near(Pixel(150, 100), kRed));
    EXPECT_TRUE(Near(Pixel(115, 65), kGreen)) << "a sprite of higher order is drawn over the canvas";
    sr->sortingOrder = 0;
    // Without this, Pixel() would go on answering from the first frame's copy.
    view.reset();
    Frame();
    ExpectFilled(*panel->rectTransform()->ScreenRect(), kRed, "canvas over the sprite");
}

TEST_F(UiDraw, LabelsDrawInsideTheirRectangleAndRasteriseOnce) {
    GameObject* g = CreateUiObject("label", &canvas->gameObject());
    RectOf(*g)->SetAnchorsAndPivot({0, 0});
    RectOf(*g)->SetSizeDelta({200, 60});
    RectOf(*g)->SetAnchoredPosition({40, 40});
    auto* text = g->AddComponent<Text>();
    text->text = "Hola";
    text->fontSize = 40;
    text->color = Color::White();
    Frame();
    // The second frame changes nothing, so it must reuse the first frame's raster.
    Frame();
    EXPECT_EQ(text->rasterizations(), 1);
    int lit = 0, outside = 0, minX = kW, maxX = 0, minY = kH, maxY = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            // Leaves out the faint antialiased rims of the white glyphs, which would blur the
            // bounds taken below.
            if (Pixel(x, y).r <= 0.5f) continue;
            bool in = x >= 40 && x < 240 && y >= 40 && y < 100;
            (in ? lit : outside)++;
            minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
        }
    EXPECT_GT(lit, 100);
    EXPECT_EQ(outside, 0);
    // Centred both ways in the 40..240 x 40..100 rectangle.
    EXPECT_NEAR((minX + maxX) / 2.f, 140, 4);
    // Looser than across: "Hola" has tall letters but no descenders, so its ink does not sit
    // exactly in the middle of its line.
    EXPECT_NEAR((minY + maxY) / 2.f, 70, 6);

    canvas->scaleFactor = 2;  // shown twice as large: rasterised again at that size
    Frame();
    EXPECT_EQ(text->rasterizations(), 2);
}

TEST_F(UiDraw, FittedLabelsTakeTheHeightOfTheirLines) {
    GameObject* g = CreateUiObject("log", &canvas->gameObject());
    // The pivot on the top edge keeps that edge at the top of the screen, y 180, while the height
    // changes.
    RectOf(*g)->SetAnchorsAndPivot({0, 1});
    RectOf(*g)->SetSizeDelta({200, 10});
    auto* text = g->AddComponent<Text>();
    text->fontSize = 20;
    text->fitHeight = true;
    text->text = "one";
    Frame();
    // Read after the frame, whose layout replaces the height of 10 set above.
    float oneLine = RectOf(*g)->size().y;
    EXPECT_NEAR(oneLine, text->renderedSize().y, 0.01f);
    text->text = "one\ntwo\nthree";
    Frame();
    EXPECT_GT(RectOf(*g)->size().y, 2.5f * oneLine);
    EXPECT_NEAR(RectOf(*g)->ScreenRect()->y + RectOf(*g)->size().y, kH, 0.01f) << "grown downwards from the top";
}

// A label's preferred size comes from measuring, before it is ever drawn,
// and agrees with what is drawn at each scale of the canvas.
TEST_F(UiDraw, PreferredSizeIsMeasuredWithoutDrawingAndMatchesTheDrawing) {
    GameObject* g = CreateUiObject("label", &canvas->gameObject());
    RectOf(*g)->SetAnchorsAndPivot({0, 0});
    RectOf(*g)->SetSizeDelta({100, 40});
    auto* text = g->AddComponent<Text>();
    text->text = "Hola, princesa";
    text->fontSize = 20;
    text->wrap = false;
    text->alignment = TextAnchor::MiddleLeft;

    for (float scale : {1.f, 2.f, 0.75f}) {
        SCOPED_TRACE(scale);
        canvas->scaleFactor = scale;
        int drawnBefore = text->rasterizations();
        Vec2 preferred = text->PreferredSize();
        EXPECT_EQ(text->rasterizations(), drawnBefore) << "measuring draws nothing";
        EXPECT_GT(preferred.x, 100) << "wider than its rectangle: the text is not cut to it";
        Frame();
        EXPECT_NEAR(preferred.x, text->renderedSize().x, 1e-4f);
        EXPECT_NEAR(preferred.y, text->renderedSize().y, 1e-4f);
    }

    // Wrapped at the element's width: the height of the wrapped lines, the
    // width of the text on one line.
    canvas->scaleFactor = 1;
    text->wrap = true;
    Vec2 wrapped = text->PreferredSize();
    Frame();
    // Only the heights are compared here, since the preferred width stays that of the unwrapped
    // line.
    EXPECT_NEAR(wrapped.y, text->renderedSize().y, 1e-4f);
    EXPECT_GT(wrapped.y, 1.5f * text->fontSize) << "two lines at least";
    EXPECT_GT(wrapped.x, 100);
}

// No frame is stepped in this test, so PreferredSize() itself has to notice each change when
// asked.
TEST_F(UiDraw, PreferredSizeIsCachedUntilTheLayoutChanges) {
    GameObject* g = CreateUiObject("label", &canvas->gameObject());
    RectOf(*g)->SetSizeDelta({200, 40});
    auto* text = g->AddComponent<Text>();
    EXPECT_EQ(text->PreferredSize(), Vec2{}) << "no text, no size";
    text->text = "Vestidos";
    Vec2 first = text->PreferredSize();
    int measured = text->measurements();
    EXPECT_EQ(text->PreferredSize(), first);
    text->color = Color(1, 0, 0, 0.5f);  // fading or tinting is no new layout
    EXPECT_EQ(text->PreferredSize(), first);
    EXPECT_EQ(text->measurements(), measured);
    text->fontSize = 60;
    Vec2 bigger = text->PreferredSize();
    EXPECT_GT(bigger.x, first.x);
    EXPECT_GT(text->measurements(), measured);
    // A new baseline, so that the last check counts only what the narrower rectangle causes.
    measured = text->measurements();
    // The one-line width does not depend on the rectangle and stays cached. "Vestidos" has no
    // space, so growing taller at width 20 means breaking inside the word.
    RectOf(*g)->SetSizeDelta({20, 40});  // a narrower wrap: more lines
    EXPECT_GT(text->PreferredSize().y, bigger.y);
    EXPECT_EQ(text->PreferredSize().x, bigger.x);
    EXPECT_EQ(text->measurements(), measured + 1) << "only the wrapped height was measured again";
}

}  // namespace
