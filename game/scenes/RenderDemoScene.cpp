/*
 * Builds a fixed scene that exercises the renderer: SVG drawings with colour slots, sprite masks,
 * sorting order, particles and rasterised text. The small helpers each create an object at a world
 * position and give it a sprite, and the build function places them in a view 10.8 units high.
 * Makeup is made of two parts that share a mask group number: strokes of sprite masks, and a flat
 * colour layer that shows only inside them. After the build only two components run each frame,
 * one turning the star and one replaying the particle burst.
 */
#include "game/scenes/RenderDemoScene.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/render/Camera.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/Renderer.h"
#include "platform/render/SpriteMask.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/SvgArt.h"
#include "platform/render/TextRaster.h"

namespace {

using namespace rl;

constexpr float kViewHeight = 10.8f;  // world units; 100 units per 1080 pixels

// Turns its object at a steady speed.
class DemoSpin : public Component {
public:
    float degreesPerSecond = 30;
    DemoSpin() { UseUpdate(); }
    void Update() override {
        // Scaled by the frame's time, so the speed is the same at any frame rate.
        transform().SetLocalRotation(transform().localRotation() + degreesPerSecond * Time::deltaTime());
    }
};

// Fires its particle system again every few seconds.
class DemoBurst : public Component {
public:
    float every = 1.5f;
    DemoBurst() { UseUpdate(); }
    void Update() override {
        // Counts down from zero at the start, so the first Update fires at once.
        left_ -= Time::deltaTime();
        if (left_ > 0) return;
        // Set afresh rather than added to, so the overrun of a late frame is dropped: two bursts
        // are never closer than this interval, and a long pause does not bring several in a row.
        left_ = every;
        if (auto* ps = GetComponent<ParticleSystem>()) ps->Play();
    }

private:
    float left_ = 0;
};

// Pixels per world unit at the game view's current size, so art and labels
// are rasterised at the size they are shown.
float ViewPpu() { return std::max(1.f, Renderer::ViewSize().y / kViewHeight); }

SpriteRenderer* Art(const char* name, const char* path, Vec2 at, float height, int order,
                    const ColorSlots& slots = {}) {
    auto* go = GameObject::Create(name);
    go->transform().SetPosition({at.x, at.y, 0});
    auto* sr = go->AddComponent<SpriteRenderer>();
    sr->sprite = SvgArt::MakeSprite(path, height, ViewPpu(), slots);
    sr->sortingOrder = order;
    return sr;
}

SpriteRenderer* Label(const char* name, const char* text, Vec2 at, float height, Color color) {
    TextStyle style;
    // Height in world units becomes pixels here, and the sprite below divides by the same scale,
    // so 0.75 units is rasterised at 75 pixels in a 1080 view and shown at the size asked for.
    style.size = height * ViewPpu();
    style.bold = true;
    style.color = color;
    auto* go = GameObject::Create(name);
    go->transform().SetPosition({at.x, at.y, 0});
    auto* sr = go->AddComponent<SpriteRenderer>();
    sr->sprite = Sprite::Create(RasterizeText(text, style), {0.5f, 0.5f}, ViewPpu());
    // Above everything else in the scene, whose highest order is the particles' 30.
    sr->sortingOrder = 50;
    return sr;
}

// A stroke of paint as the makeup brush lays it: round caps joined by bars,
// each a sprite mask of the feature's group.
void Stroke(GameObject* parent, const SpritePtr& dot, const SpritePtr& bar, std::initializer_list<Vec2> points,
            float radius, int group) {
    // Points into the caller's list, which lives until the call returns. The first point has no
    // predecessor and gets a cap only, so three points make three caps and two bars.
    const Vec2* prev = nullptr;
    for (const Vec2& p : points) {
        auto* cap = GameObject::Create("cap", parent);
        cap->transform().SetPosition({p.x, p.y, 0});
        // Positions are set in world space but scale is local, so the parent must be unscaled and
        // unrotated, as the two stroke parents are.
        cap->transform().SetLocalScale({radius, radius, 1});
        auto* m = cap->AddComponent<SpriteMask>();
        m->sprite = dot;
        m->maskGroup = group;
        if (prev) {
            Vec2 d = p - *prev;
            auto* b = GameObject::Create("[]", parent);
            b->transform().SetPosition({(p.x + prev->x) / 2, (p.y + prev->y) / 2, 0});
            // Turns the bar, drawn along x, onto the line between the two points.
            b->transform().SetLocalRotation(std::atan2(d.y, d.x) * kRad2Deg);
            // The bar sprite is 2 units long, hence the half: points 0.35 and 0.25 apart in x and
            // y lie 0.43 apart, and a scale of 0.215 spans just that. Dot and bar are both 1 unit
            // high, so the same y scale gives them equal thickness.
            b->transform().SetLocalScale({d.Length() * 0.5f, radius, 1});
            auto* bm = b->AddComponent<SpriteMask>();
            bm->sprite = bar;
            bm->maskGroup = group;
        }
        prev = &p;
    }
}

SpriteRenderer* ColourLayer(const char* name, Vec2 at, Vec2 size, Color color, int group, int order) {
    auto white = Texture::Create(4, 4);
    white->Fill(Color::White());
    auto* go = GameObject::Create(name);
    go->transform().SetPosition({at.x, at.y, 0});
    go->transform().SetLocalScale({size.x, size.y, 1});
    auto* sr = go->AddComponent<SpriteRenderer>();
    // Four texels at 4 per unit make a sprite of 1 x 1 unit, so the object's scale is the layer's
    // size in world units.
    sr->sprite = Sprite::Create(white, {0.5f, 0.5f}, 4);
    sr->color = color;
    // The colour is drawn once, by this layer, and the masks only uncover it. Overlapping caps and
    // bars therefore do not darken the translucent paint.
    sr->maskInteraction = MaskInteraction::VisibleInsideMask;
    sr->maskGroup = group;
    sr->sortingOrder = order;
    return sr;
}

}  // namespace

void BuildRenderDemoScene(rl::Scene&) {
    auto* camObject = GameObject::Create("Main Camera");
    camObject->SetTag("MainCamera");
    auto* cam = camObject->AddComponent<Camera>();
    // Half the height, 5.4 units, so the background drawn at kViewHeight fills the view from top
    // to bottom.
    cam->orthographicSize = kViewHeight / 2;
    cam->backgroundColor = Color::Rgb(0xd9ccf5);

    Art("Background", "art/demo/background.svg", {0, 0}, kViewHeight, -100);

    // The princess's face with blush (mask group 1) and eye shadow (group 2).
    Art("Face", "art/demo/face.svg", {-4.6f, -0.3f}, 7.f, 0,
        {{"skin", Color::Rgb(0xe9b48f)}, {"hair", Color::Rgb(0x3b2418)}, {"eyes", Color::Rgb(0x2e9a6b)}});
    // A fixed 64 pixels per unit is enough, as strokes scale the dot down: at 0.45 it covers about
    // 45 pixels in a 1080 view.
    auto dot = SvgArt::MakeSprite("art/demo/dot.svg", 1.f, 64.f);
    auto barTexture = Texture::Create(8, 4);
    barTexture->Fill(Color::White());
    auto bar = Sprite::Create(barTexture, {0.5f, 0.5f}, 4);  // 2 x 1 units: joins caps of radius 1
    auto* blush = GameObject::Create("Blush strokes");
    Stroke(blush, dot, bar, {{-6.3f, -1.35f}, {-5.95f, -1.6f}, {-5.6f, -1.45f}}, 0.45f, 1);
    Stroke(blush, dot, bar, {{-3.6f, -1.45f}, {-3.25f, -1.6f}, {-2.9f, -1.35f}}, 0.45f, 1);
    auto* shadow = GameObject::Create("Eye shadow strokes");
    Stroke(shadow, dot, bar, {{-5.75f, 0.05f}, {-5.35f, 0.22f}, {-4.95f, 0.08f}}, 0.22f, 2);
    Stroke(shadow, dot, bar, {{-4.25f, 0.08f}, {-3.85f, 0.22f}, {-3.45f, 0.05f}}, 0.22f, 2);
    // Both layers cover the same 6 x 6 square, x from -7.6 to -1.6 and y from -3.5 to 2.5, which
    // holds all the strokes. Separate groups keep the blush strokes from uncovering eye shadow,
    // and orders 1 and 2 put both over the face at 0.
    ColourLayer("Blush colour", {-4.6f, -0.5f}, {6, 6}, Color(0.95f, 0.35f, 0.5f, 0.55f), 1, 1);
    ColourLayer("Eye shadow colour", {-4.6f, -0.5f}, {6, 6}, Color(0.55f, 0.3f, 0.85f, 0.7f), 2, 2);

    // Three tiles in sorting order: each later one on top.
    const unsigned tiles[] = {0xc9f0e1, 0xcde6fb, 0xffd1e6};
    const unsigned hearts[] = {0x2e9a6b, 0x2f6fd0, 0xe0245e};
    // Each tile moves 1.5 right and 0.35 up from the one before, from (1.6, -2.6) to (4.6, -1.9),
    // so they overlap and the order shows.
    for (int i = 0; i < 3; ++i) {
        ColorSlots slots{{"tile", Color::Rgb(tiles[i])}, {"heart", Color::Rgb(hearts[i])}};
        Art(i == 0 ? "Tile 1" : i == 1 ? "Tile 2" : "Tile 3", "art/demo/card.svg",
            {1.6f + 1.5f * i, -2.6f + 0.35f * i}, 2.6f, 10 + i, slots);
    }

    auto* star = Art("Star", "art/demo/star.svg", {7.3f, -2.9f}, 2.4f, 20);
    star->transform().SetLocalRotation(18);
    // At 25 degrees a second a full turn takes 14.4 seconds, starting from the 18 degree tilt.
    star->gameObject().AddComponent<DemoSpin>()->degreesPerSecond = 25;

    auto* sparkle = GameObject::Create("Sparkle burst");
    sparkle->transform().SetPosition({5.2f, 0.6f, 0});
    auto* ps = sparkle->AddComponent<ParticleSystem>();
    // With no start on awake, no steady rate and no looping, particles come only as bursts of 70
    // when DemoBurst calls Play.
    ps->playOnAwake = false;
    ps->rate = 0;
    ps->burst = 70;
    ps->looping = false;
    ps->duration = 0.1f;
    ps->lifetime = 1.3f;
    ps->lifetimeSpread = 0.3f;
    ps->speed = 3.2f;
    ps->speedSpread = 1.2f;
    ps->direction = 90;
    ps->spread = 360;
    ps->gravity = {0, -3.5f};
    ps->startSize = 0.38f;
    ps->endSize = 0.05f;
    ps->startColor = Color::Rgb(0xffe27a);
    // Alpha ends at 0, so the particles fade out instead of vanishing while still visible.
    ps->endColor = Color(1.f, 0.55f, 0.8f, 0.f);
    ps->space = SimulationSpace::World;
    ps->seed = 11;
    ps->sortingOrder = 30;
    sparkle->AddComponent<DemoBurst>();

    // The colour tags recolour one word and the label's own colour fills the rest. The two texts
    // also try Cyrillic and accented Spanish letters.
    Label("Label ru", "Принцесса <color=#e0245e>Роза</color>", {3.9f, 4.3f}, 0.75f, Color::Rgb(0x4a2f6b));
    Label("Label es", "¡Hola, <color=#2f6fd0>princesa</color>!", {3.9f, 3.3f}, 0.75f, Color::Rgb(0x4a2f6b));
}
