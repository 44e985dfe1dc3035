/*
 * Builds a complete painting scene before each test and drives it one frame at a time. Stroke
 * pieces are sprite masks that uncover flat colour layers; the main camera and a paint camera both
 * see them, so the same stroke shows in the view and lands in a render texture. After a lift the
 * controller bakes that texture into a sprite, which stands in for the removed pieces. Tests arm a
 * brush first, then press, move and lift the scripted finger, and compare pixels of the view or
 * texels of the bake. The links and the two open and scroll flags are static state, so they are
 * reset on both sides of a test.
 */
#pragma once
// A small painting rig built in code: a headless display, a main camera of
// 10.24 pixels a unit over a 15.6 x 8.8 unit view, a paint camera rendering into
// 128 x 128 textures (12.5 units across at 10.24 pixels a unit), plain
// square colour layers for the lips and the eyes, the stroke templates, and
// a scripted finger that the controller reads through its pointer link.
// A derived fixture may change the texture size and the two paint cameras'
// views (in its constructor) to give the bakes other texels a unit.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "makeover/DestroyBrushPartPf.h"
#include "makeover/MakeoverLinks.h"
#include "makeover/PrincessPaintController.h"
#include "makeover/ScrollRectMoveController.h"
#include "makeover/TouchNail.h"
#include "makeover/VestidorController.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "platform/render/Camera.h"
#include "platform/render/Display.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/Renderer.h"

namespace rl::test {

using BS = PrincessPaintController::BrushStatus;

// Compares channel by channel, alpha included. The default tolerance of three 8-bit steps absorbs
// rounding in blending and read-back.
inline bool Near(Color a, Color b, float tol = 3.f / 255) {
    return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol &&
           std::abs(a.a - b.a) <= tol;
}
// Alpha is left out of the text, so a failure that prints two matching colours differs in alpha.
inline std::string Show(Color c) {
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}
// Names are fully qualified so that the macro works from any namespace. A mismatch lets the test
// go on, and evaluates both arguments a second time for the message, so an argument such as
// PixelAt(ReadView(), w) reads the view again.
#define EXPECT_COLOR(actual, expected) \
    EXPECT_TRUE(::rl::test::Near(actual, expected)) << "got " << ::rl::test::Show(actual) << " expected " << ::rl::test::Show(expected)

// The test framework runs SetUp after the constructors, and Build reads rtSize, paintView and
// nailView there. A derived fixture that changes them later than its constructor leaves the
// cameras and textures as they were, while Texel would already calculate with the new values.
class PaintFixture : public ::testing::Test {
protected:
    static constexpr int kWidth = 160, kHeight = 90;
    static constexpr int kRt = 128;
    // The shared layers are seen by the main camera and by one paint camera; the paint-only layers
    // are seen by a paint camera alone. Face and nails have separate pairs, so neither paint
    // camera draws the other's pieces.
    static constexpr int kShared = 8, kPaintOnly = 9, kNailShared = 10, kNailPaintOnly = 11;  // layers
    // Group 3 is also the group of nail 0. The two areas lie well apart, the lips at y from -2 to
    // 0 and the nails at y from 2.7 to 4.3.
    static constexpr int kEyeGroup = 1, kRimelGroup = 2, kLipsGroup = 3;
    inline static const Color kBackground = Color::Rgb(0x202020);
    inline static const Color kLipsColour = Color(1, 0, 0);
    inline static const Color kEyeColour = Color(0, 0, 1);
    // Areas: lips x in [0.5, 3.5], y in [-2, 0]; eyes x in [-4.5, -1.5], y in [1, 2.5].
    inline static const Rect kLipsArea{0.5f, -2, 3, 2};
    inline static const Rect kEyeArea{-4.5f, 1, 3, 1.5f};
    // Nails: 1.2 x 1.6 units, centres on y = 3.5 (nail n at x = -5 + 2.5 n);
    // polish kind 0 is green, kind 1 yellow. Nail n masks in group 3 + n.
    inline static const Color kPolish[2] = {Color(0, 1, 0), Color(1, 1, 0)};
    // Nail 1 is centred at (-2.5, 3.5). With polish 1.2 units wide, 1.3 units stay free between
    // neighbours.
    static Vec2 NailCentre(int n) { return {-5 + 2.5f * n, 3.5f}; }
    // Face makeup trail dots are pink.
    inline static const Color kBlush = Color(1, 0.4f, 0.7f);

    // The renderer needs both the display and the engine, and Build needs all three. If no display
    // can be made, the assertion leaves SetUp early and the test body is skipped.
    void SetUp() override {
        MakeoverLinks::Reset();
        VestidorController::cameraOpen = false;
        ScrollRectMoveController::OnScroll = false;
        std::string error;
        display = CreateHeadlessDisplay(kWidth, kHeight, error);
        ASSERT_TRUE(display) << "cannot create a headless GL context (EGL on Mesa): " << error;
        engine = std::make_unique<Engine>();
        Renderer::Install(*engine, *display);
        // The link calls back into this fixture on each read and so gets the finger's current
        // state. It holds a plain this pointer, which is why TearDown must reset the links before
        // the fixture goes away.
        MakeoverLinks::pointer = [this] { return finger; };
        // Counts the requests for the paint sound and hands back no source, so nothing plays.
        MakeoverLinks::playPaintLoop = [this]() -> AudioSource* {
            ++soundsPlayed;
            return nullptr;
        };
        Build();
    }
    // Takes things down in the reverse order of SetUp: the renderer while engine and display still
    // exist, then the engine with its scene, and the display with its GL context last.
    void TearDown() override {
        Renderer::Uninstall();
        engine.reset();
        display.reset();
        MakeoverLinks::Reset();
        VestidorController::cameraOpen = false;
        ScrollRectMoveController::OnScroll = false;
    }

    // The sprite measures w / ppu by h / ppu units around its centre: White(4, 4, 4) is one unit
    // square, White(8, 4, 4) is 2 x 1.
    static SpritePtr White(int w, int h, float ppu) {
        auto t = Texture::Create(w, h);
        t->Fill(Color::White());
        return Sprite::Create(t, {0.5f, 0.5f}, ppu);
    }
    // A disc one unit across.
    static SpritePtr Dot() {
        const int n = 32;
        auto t = Texture::Create(n, n);
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                // Distances are taken from pixel centres to the middle of the texture, which keeps
                // the disc symmetric. Pixel (0, 15) gives 240.25 + 0.25, within 256, and is white;
                // the corner (0, 0) gives 480.5 and stays clear. The edge is hard, with no
                // half-transparent pixels.
                float dx = x + 0.5f - n / 2.f, dy = y + 0.5f - n / 2.f;
                t->SetPixel(x, y, dx * dx + dy * dy <= n * n / 4.f ? Color::White() : Color::Clear());
            }
        return Sprite::Create(t, {0.5f, 0.5f}, n);
    }

    // The builder captures the sprite and the group by value, so the template stays usable after
    // Build returns. The piece has no colour of its own; it only uncovers the layers of its group.
    Prefab MaskTemplate(const std::string& name, SpritePtr sprite, int group) {
        return {name, [sprite, group](GameObject& root) {
                    root.SetLayer(kShared);
                    auto* m = root.AddComponent<SpriteMask>();
                    m->sprite = sprite;
                    m->maskGroup = group;
                }};
    }

    // The sprite is one unit square, so the scale is simply the area's width and height, provided
    // the parent is unscaled. The area is in world units even under a parent. Nothing of the layer
    // shows until a mask of the same group covers it.
    SpriteRenderer* ColourLayer(const char* name, Rect area, Color c, int group, GameObject* parent = nullptr) {
        auto* go = GameObject::Create(name, parent);
        go->SetLayer(kShared);
        go->transform().SetPosition({area.Center().x, area.Center().y, 0});
        go->transform().SetLocalScale({area.w, area.h, 1});
        auto* sr = go->AddComponent<SpriteRenderer>();
        sr->sprite = White(4, 4, 4);
        sr->color = c;
        sr->maskInteraction = MaskInteraction::VisibleInsideMask;
        sr->maskGroup = group;
        return sr;
    }

    void Build() {
        BuildBatch batch;
        auto* camObject = GameObject::Create("Main Camera");
        camObject->SetTag("MainCamera");
        mainCamera = camObject->AddComponent<Camera>();
        // The same 10.24 pixels a unit as the paint textures, on the same
        // grid, so a baked texel lands on one view pixel.
        mainCamera->orthographicSize = kHeight / PrincessPaintController::kBakePixelsPerUnit / 2;
        mainCamera->backgroundColor = kBackground;
        // The paint-only layers are left out, so the renderers that feed earlier paint back into
        // the textures are not drawn in the view.
        mainCamera->cullingMask = (1u << 0) | (1u << kShared);
        camObject->transform().SetPosition({0, 0, -10});

        for (auto* rt : {&rtEyes, &rtRimel, &rtFace, &rtLips, &rtNails}) *rt = RenderTexture::Create(rtSize, rtSize);
        auto* paintObject = GameObject::Create("Paint camera");
        paintCamera = paintObject->AddComponent<Camera>();
        paintCamera->orthographicSize = paintView;
        // A transparent clear leaves unpainted texels at alpha zero, so a bake carries only the
        // paint.
        paintCamera->backgroundColor = Color::Clear();
        // Besides the live pieces this camera sees the earlier bakes, which is how a second stroke
        // is added to the first instead of replacing it.
        paintCamera->cullingMask = (1u << kShared) | (1u << kPaintOnly);
        paintCamera->depth = -1;
        // Only a starting value; arming a brush points the camera at the texture of the chosen
        // feature.
        paintCamera->targetTexture = rtEyes;

        lipsLayer = ColourLayer("Lips colour", kLipsArea, kLipsColour, kLipsGroup);
        eyeLayer = ColourLayer("Eye colour", kEyeArea, kEyeColour, kEyeGroup);

        auto* ctrlObject = GameObject::Create("Paint");
        c = ctrlObject->AddComponent<PrincessPaintController>();
        c->mainOrtho = paintCamera;
        c->rtEyes = rtEyes;
        c->rtRimel = rtRimel;
        c->rtFace = rtFace;
        c->rtLips = rtLips;
        c->rtNails = rtNails;

        auto paintRenderer = [](const char* name) {
            auto* go = GameObject::Create(name);
            go->SetLayer(kPaintOnly);
            return go->AddComponent<SpriteRenderer>();
        };
        // These masks start without a sprite and get one from the bake. Being on the shared layer,
        // they keep the colour uncovered in the view once the stroke pieces are gone.
        auto accumulated = [](const char* name, int group) {
            auto* go = GameObject::Create(name);
            go->SetLayer(kShared);
            auto* m = go->AddComponent<SpriteMask>();
            m->maskGroup = group;
            return m;
        };
        c->renderEyes = paintRenderer("Eyes paint");
        c->renderRimel = paintRenderer("Rimel paint");
        c->renderLips = paintRenderer("Lips paint");
        c->renderFace = paintRenderer("Face paint");
        c->renderMaskEyes = accumulated("Eyes mask", kEyeGroup);
        c->renderMaskRimel = accumulated("Rimel mask", kRimelGroup);
        c->renderMaskLips = accumulated("Lips mask", kLipsGroup);

        auto dot = Dot();
        auto bar = White(8, 4, 4);  // 2 x 1 units
        // The cap comes first and the bar second. The disc is one unit across and the bar one unit
        // high, so both make a stroke of the same width.
        c->maskEyePair = {MaskTemplate("eye cap", dot, kEyeGroup), MaskTemplate("eye bar", bar, kEyeGroup)};
        c->maskRimelPair = {MaskTemplate("rimel cap", dot, kRimelGroup), MaskTemplate("rimel bar", bar, kRimelGroup)};
        c->maskLipsPair = {MaskTemplate("lips cap", dot, kLipsGroup), MaskTemplate("lips bar", bar, kLipsGroup)};
        c->maskEyeMakeupPoint = GameObject::Create("Eye strokes");
        c->maskRimelPoint = GameObject::Create("Rimel strokes");
        c->maskLipsPoint = GameObject::Create("Lips strokes");
        c->maskMakeupPoint = GameObject::Create("Face strokes");
        c->maskNailsPoint = GameObject::Create("Nail strokes");

        // Each brush is an inactive object with one child for its tip; arming has to activate it.
        auto brush = [](const char* name) {
            auto* go = GameObject::Create(name);
            GameObject::Create(std::string(name) + " tip", go);
            go->SetActive(false);
            return go;
        };
        c->brushEyes = brush("Eye brush");
        c->brushRimel = brush("Rimel brush");
        c->brushLips = brush("Lips brush");
        c->brushFace = brush("Face brush");
        c->brushNails = brush("Nail brush");
        // Half a unit is the radius of the cap disc.
        c->brushRadiusEyes = c->brushRadiusRimel = c->brushRadiusLips = c->brushRadiusFace = 0.5f;
        c->brushNailsLips = 0.5f;

        // Nails: a second paint camera and the hand.
        auto* nailCamObject = GameObject::Create("Nail camera");
        nailCamera = nailCamObject->AddComponent<Camera>();
        nailCamera->orthographicSize = nailView;
        nailCamera->backgroundColor = Color::Clear();
        nailCamera->cullingMask = (1u << kNailShared) | (1u << kNailPaintOnly);
        nailCamera->depth = -1;
        // Starts disabled because the face camera is the active one; arming the nail brush swaps
        // the two.
        nailCamera->SetEnabled(false);
        c->mainOrthoNails = nailCamera;
        mainCamera->cullingMask |= 1u << kNailShared;
        auto* handObject = GameObject::Create("Hand");
        // The per-nail lists are filled in step, so index n means the same nail in all of them.
        // Each nail needs templates of its own because the mask group is fixed inside the builder;
        // nail 1 masks in group 4.
        for (int n = 0; n < PrincessPaintController::kNails; ++n) {
            const int group = 3 + n;
            auto* nail = GameObject::Create("Nail " + std::to_string(n), handObject);
            nail->transform().SetPosition({NailCentre(n).x, NailCentre(n).y, 0});
            auto* touch = nail->AddComponent<TouchNail>();
            touch->nailId = n;
            touch->princessPaintController = c;
            nails.push_back(touch);
            for (int kind = 0; kind < 2; ++kind) {
                auto* layer = ColourLayer(kind == 0 ? "Polish 0" : "Polish 1",
                                          {NailCentre(n).x - 0.6f, NailCentre(n).y - 0.8f, 1.2f, 1.6f}, kPolish[kind],
                                          group, nail);
                // ColourLayer has put the object on the face's shared layer. Without this change
                // the nail camera would not see the polish and the nail bakes would stay empty.
                layer->gameObject().SetLayer(kNailShared);
                // Both polishes lie on the same spot in the same group, so only one may be active;
                // green is the first.
                layer->gameObject().SetActive(kind == 0);
            }
            auto nailCap = MaskTemplate("nail cap", dot, group);
            auto nailBar = MaskTemplate("nail bar", bar, group);
            // Wraps the builder instead of changing it. The inner builder sets the face's shared
            // layer, so the nail layer must be set after it runs.
            auto toNailLayer = [](Prefab p) {
                auto inner = p.build;
                p.build = [inner](GameObject& root) {
                    inner(root);
                    root.SetLayer(kNailShared);
                };
                return p;
            };
            c->maskNailsDot.push_back(toNailLayer(nailCap));
            c->maskNailsSquare.push_back(toNailLayer(nailBar));
            auto* paint = GameObject::Create("Nail paint " + std::to_string(n));
            paint->SetLayer(kNailPaintOnly);
            c->renderNails.push_back(paint->AddComponent<SpriteRenderer>());
            auto* mask = GameObject::Create("Nail mask " + std::to_string(n));
            mask->SetLayer(kNailShared);
            auto* m = mask->AddComponent<SpriteMask>();
            m->maskGroup = group;
            c->renderMaskNails.push_back(m);
        }
        c->hand = handObject;

        // Face makeup: a pink dot that follows the finger; the baked face is
        // shown to the main camera by a renderer of its own.
        c->trailMakeUps = {Prefab{"blush trail", [dot](GameObject& root) {
                                      // Unlike the other brushes the trail is a coloured sprite,
                                      // not a mask. On the shared layer it shows in the view at
                                      // once and is also drawn into the face texture.
                                      root.SetLayer(kShared);
                                      root.transform().SetLocalScale({0.8f, 0.8f, 1});
                                      auto* sr = root.AddComponent<SpriteRenderer>();
                                      sr->sprite = dot;
                                      sr->color = kBlush;
                                  }}};
        auto* faceVisible = GameObject::Create("Face paint visible");
        // Only the main camera sees layer 0, so this copy is never drawn into the next bake. It
        // can keep showing the old makeup after the controller has cleared the paint-only face
        // renderer.
        faceVisible->SetLayer(0);
        c->rederFaceVisible = faceVisible->AddComponent<SpriteRenderer>();
        // Keeps the face bake behind the lips, eye and nail colours.
        c->rederFaceVisible->sortingOrder = -1;

        c->particleLips = {"lips sparkle", [](GameObject& root) {
                               auto* ps = root.AddComponent<ParticleSystem>();
                               auto* d = root.AddComponent<DestroyBrushPartPf>();
                               d->sys = ps;
                               d->seconds = 2;
                           }};
        c->brushStatus = BS::None;
    }

    // ---- the finger ----
    Vec2 ToScreen(Vec2 w) const {
        // The world origin falls on the middle of the view, x = 80; a point at x = 1 lands at 80 +
        // 10.24 = 90.24.
        Vec3 s = mainCamera->WorldToScreenPoint({w.x, w.y, 0});
        return {s.x, s.y};
    }
    // The down and up flags last for exactly one step. They are cleared after it, since clearing
    // them first would hide the press or lift from the controller.
    void Frame() {
        engine->Step(dt);
        finger.down = finger.up = false;
    }
    // Steps no frame; the controller sees the new place at the next Frame.
    void Hover(Vec2 w) { finger.screen = ToScreen(w); }
    void Press(Vec2 w) {
        finger.screen = ToScreen(w);
        finger.down = finger.held = true;
        Frame();
    }
    // Leaves held as it is, so this draws after Press and merely hovers after Lift.
    void Move(Vec2 w) {
        finger.screen = ToScreen(w);
        Frame();
    }
    // Lifts at the last position. Step one more Frame before checking the bake, as the tests do.
    void Lift() {
        finger.held = false;
        finger.up = true;
        Frame();
    }
    // Arms a brush with the finger resting at `at`, removes the pieces the
    // arming left there, and lets the controller start.
    void Arm(BS status, int i = 0, Vec2 at = {7, -4}) {
        // The finger must be in place before arming, because arming leaves pieces where it rests.
        // The default (7, -4) is inside the view but away from lips, eyes and nails.
        Hover(at);
        c->SetUpBrush(status, i);
        // Clears every mask point, so unbaked strokes of an earlier brush go too. The removal has
        // to be immediate: with a deferred one the front child would stay and the loop would not
        // end.
        for (auto* point : {c->maskEyeMakeupPoint.Get(), c->maskRimelPoint.Get(), c->maskLipsPoint.Get(),
                            c->maskMakeupPoint.Get(), c->maskNailsPoint.Get()})
            while (!point->children().empty()) DestroyImmediate(point->children().front().get());
        Frame();
    }
    // Texel of a read-back texture under a world point (both paint cameras
    // look at the origin; the nail textures are the nail camera's).
    Color Texel(const TexturePtr& t, Vec2 w) const {
        // Texels a unit are the texture height over the camera's full height. With 128 texels over
        // 12.5 units, (2, -1.5) is texel (84, 48); with 256 over 10 units it is (179, 89). The
        // point must lie inside the camera's view.
        const bool nail = std::find(c->texNails.begin(), c->texNails.end(), t) != c->texNails.end();
        const float ppu = t->height() / (2 * (nail ? nailView : paintView));
        return t->GetPixel(static_cast<int>(w.x * ppu + t->width() / 2.f), static_cast<int>(w.y * ppu + t->height() / 2.f));
    }

    // Names of the stroke pieces under a mask point.
    static std::vector<std::string> Names(GameObject* point) {
        // Pieces already marked for destruction may still be in the list of children and are not
        // counted.
        std::vector<std::string> out;
        for (auto& ch : point->children())
            if (!ch->IsDestroying()) out.push_back(ch->name());
        return out;
    }
    static int CountNamed(GameObject* point, const std::string& name) {
        int n = 0;
        for (auto& s : Names(point)) n += s == name;
        return n;
    }

    // ---- pixels ----
    TexturePtr ReadView() {
        auto t = Texture::Create(kWidth, kHeight);
        // A bake may leave a render texture active; this selects the display's own picture.
        // Nothing is rendered here, so the result is what the last Frame drew.
        RenderTexture::SetActive(nullptr);
        t->ReadPixels({0, 0, kWidth, kHeight}, 0, 0);
        return t;
    }
    // Truncates to the pixel that contains the point, so 90.24 reads column 90. Points outside the
    // view have no pixel.
    Color PixelAt(const TexturePtr& view, Vec2 w) {
        Vec2 s = ToScreen(w);
        return view->GetPixel(static_cast<int>(s.x), static_cast<int>(s.y));
    }

    // Paint texture size and the paint cameras' half heights, in world units.
    int rtSize = kRt;
    // 128 / 10.24 / 2 = 6.25 units, half of the 12.5 that the texture spans.
    float paintView = kRt / PrincessPaintController::kBakePixelsPerUnit / 2;
    float nailView = kRt / PrincessPaintController::kBakePixelsPerUnit / 2;

    // Declared before the engine, so that the engine is destroyed first even without TearDown.
    std::unique_ptr<Display> display;
    std::unique_ptr<Engine> engine;
    // The plain pointers here and below do not own their objects; they are filled by Build and
    // must not be used once the engine is gone.
    Camera* mainCamera = nullptr;
    Camera* paintCamera = nullptr;
    Camera* nailCamera = nullptr;
    std::vector<TouchNail*> nails;
    RenderTexturePtr rtEyes, rtRimel, rtFace, rtLips, rtNails;
    SpriteRenderer* lipsLayer = nullptr;
    SpriteRenderer* eyeLayer = nullptr;
    PrincessPaintController* c = nullptr;
    PointerState finger;
    int soundsPlayed = 0;
    // Seconds a Frame advances the engine; read anew at each step.
    float dt = 1.f / 60;
};

}  // namespace rl::test
