#include "game/scenes/PrincessPieces.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "makeover/DestroyBrushPartPf.h"
#include "makeover/PaintTrail.h"
#include "makeover/PrincessPaintController.h"
#include "makeover/TouchNail.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Resources.h"
#include "platform/physics2d/Collider2D.h"
#include "platform/render/Camera.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/Renderer.h"
#include "platform/render/SpriteMask.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/SvgArt.h"

namespace rl::princess {

namespace {

using BS = PrincessPaintController::BrushStatus;

// Fingers of hand.svg, thumb first: base (drawing units, y down), turn
// (degrees, clockwise on the drawing), width and length.
struct Finger {
    float x, y, degrees, width, length;
};
constexpr Finger kFingers[5] = {
    {158, 372, -52, 58, 150}, {196, 300, -12, 50, 200}, {250, 290, 0, 52, 215},
    {304, 300, 12, 50, 195},  {350, 322, 26, 44, 160},
};
constexpr float kDrawingUnitsPerWorldUnit = 10;

// On the face paint camera: looks at the layers of the feature whose render
// texture it is filling (the painting controller switches the target when it
// arms a brush), before the frame is drawn.
class PaintCameraLayers : public Component {
public:
    std::vector<std::pair<RenderTexturePtr, unsigned>> byTarget;

    PaintCameraLayers() { UseLateUpdate(); }
    void LateUpdate() override {
        auto* cam = GetComponent<Camera>();
        if (!cam) return;
        for (auto& [target, layers] : byTarget)
            if (target == cam->targetTexture) cam->cullingMask = layers;
    }
};

// Art is rasterised at the size it is shown.
float ArtPpu() {
    return std::max(1.f, Renderer::ViewSize().y / (2 * kViewHalfHeight));
}

Vec2 FromDrawing(float x, float y) {
    return {(x - 250) / kDrawingUnitsPerWorldUnit, (250 - y) / kDrawingUnitsPerWorldUnit};
}

GameObject* Child(GameObject* parent, const std::string& name, Vec2 at, int layer = 0) {
    auto* go = GameObject::Create(name, parent);
    go->transform().SetPosition({at.x, at.y, 0});
    go->SetLayer(layer);
    return go;
}

SpriteRenderer* Art(GameObject* parent, const std::string& name, const char* path, Vec2 at, float height, int order,
                    const ColorSlots& slots = {}, int layer = 0) {
    auto* sr = Child(parent, name, at, layer)->AddComponent<SpriteRenderer>();
    sr->sprite = SvgArt::MakeSprite(path, height, ArtPpu(), slots);
    sr->sortingOrder = order;
    return sr;
}

// A colour layer: seen only through its group's masks.
SpriteRenderer* ColourLayer(GameObject* parent, const std::string& name, const char* path, Vec2 at, float height,
                            int order, const ColorSlots& slots, int group, int layer, float alpha) {
    auto* sr = Art(parent, name, path, at, height, order, slots, layer);
    sr->maskInteraction = MaskInteraction::VisibleInsideMask;
    sr->maskGroup = group;
    sr->color = Color(1, 1, 1, alpha);
    return sr;
}

SpriteMask* Mask(GameObject* parent, const std::string& name, Vec2 at, int group, int layer) {
    auto* m = Child(parent, name, at, layer)->AddComponent<SpriteMask>();
    m->maskGroup = group;
    return m;
}

// An accumulated mask takes the baked paint's alpha: the faint rim of a
// colour layer must pass too, or the paint would shrink a little at the lift.
SpriteMask* AccumulatedMask(GameObject* parent, const std::string& name, Vec2 at, int group, int layer) {
    auto* m = Mask(parent, name, at, group, layer);
    m->alphaCutoff = 0.05f;
    return m;
}

SpriteRenderer* PaintRenderer(GameObject* parent, const std::string& name, Vec2 at, int layer) {
    auto* sr = Child(parent, name, at, layer)->AddComponent<SpriteRenderer>();
    sr->sortingOrder = -5;
    sr->SetEnabled(false);
    return sr;
}

// Round cap one unit across and a bar two units long and one high: scaled
// to the radius they join into a capsule.
SpritePtr CapSprite() {
    static SpritePtr cap = [] {
        const int n = 64;
        const float half = n / 2.f;
        auto t = Texture::Radial(n, [half](float r) { return half - r * half + 0.5f; }, "stroke cap");
        return Sprite::Create(t, {0.5f, 0.5f}, n);
    }();
    return cap;
}
SpritePtr BarSprite() {
    static SpritePtr bar = [] {
        auto t = Texture::Create(8, 4);
        t->Fill(Color::White());
        t->name = "stroke bar";
        return Sprite::Create(t, {0.5f, 0.5f}, 4);
    }();
    return bar;
}
// A soft round dot for blush trails and brush glows.
SpritePtr SoftDot() {
    static SpritePtr dot = [] {
        const int n = 64;
        auto t = Texture::Radial(n, [](float r) {
            float a = Clamp01(1 - r);
            return a * a * (3 - 2 * a);
        }, "soft dot");
        return Sprite::Create(t, {0.5f, 0.5f}, n);
    }();
    return dot;
}

Prefab PieceTemplate(const std::string& name, SpritePtr sprite, int group, int layer) {
    return {name, [sprite, group, layer](GameObject& root) {
                root.SetLayer(layer);
                auto* m = root.AddComponent<SpriteMask>();
                m->sprite = sprite;
                m->maskGroup = group;
            }};
}

// Sparkles at the brush's tip, left behind at the lift.
Prefab SparkleTemplate(const std::string& name, Color colour, Vec2 tip) {
    return {name, [colour, tip](GameObject& root) {
                root.transform().SetLocalPosition({tip.x, tip.y, 0});
                auto* ps = root.AddComponent<ParticleSystem>();
                ps->rate = 24;
                ps->lifetime = 0.6f;
                ps->lifetimeSpread = 0.2f;
                ps->speed = 4;
                ps->speedSpread = 2;
                ps->spread = 360;
                ps->startSize = 1.4f;
                ps->endSize = 0.1f;
                ps->startColor = colour;
                ps->endColor = Color(1, 1, 1, 0);
                ps->space = SimulationSpace::World;
                ps->sortingOrder = 120;
                auto* fade = root.AddComponent<DestroyBrushPartPf>();
                fade->sys = ps;
                fade->seconds = 1.0f;
            }};
}

ColorSlots One(const char* slot, unsigned rgb) { return {{slot, Color::Rgb(rgb)}}; }

// A brush: the tool's picture with its tip at the stroke point (the finger
// plus the offset), a glow at the tip shown while painting, hidden at first.
GameObject* Brush(GameObject* parent, const std::string& name, const char* path, const ColorSlots& slots, Vec2 offset) {
    auto* go = Child(parent, name, {0, 20});
    const float height = 20;
    auto* sr = go->AddComponent<SpriteRenderer>();
    auto probe = SvgArt::MakeSprite(path, height, ArtPpu(), slots);
    const float width = probe->size().x;
    sr->sprite = SvgArt::MakeSprite(path, height, ArtPpu(), slots, {0.5f - offset.x / width, -offset.y / height});
    sr->sortingOrder = 110;
    auto* glow = Child(go, name + " glow", offset);
    glow->transform().SetLocalScale({5, 5, 1});
    auto* g = glow->AddComponent<SpriteRenderer>();
    g->sprite = SoftDot();
    g->color = Color(1, 1, 1, 0.55f);
    g->sortingOrder = 109;
    glow->SetActive(false);
    go->SetActive(false);
    return go;
}

Camera* PaintCamera(GameObject* parent, const std::string& name, Vec2 centre, unsigned layers) {
    auto* go = Child(parent, name, centre);
    go->transform().SetPosition({centre.x, centre.y, -10});
    auto* cam = go->AddComponent<Camera>();
    cam->orthographicSize = kPaintAreaSize / 2;
    cam->backgroundColor = Color::Clear();
    cam->cullingMask = layers;
    cam->depth = -10;
    return cam;
}

void BuildFace(GameObject* root, Vec2 c0, PrincessPaintController& c) {
    const Palettes& p = Colours();
    auto* face = Child(root, "Face", c0);
    const float area = kPaintAreaSize;

    // The base look, drawn once for the chosen skin and hair.
    ColorSlots look{{"skin", Color::Rgb(p.skins[0])}, {"hair", Color::Rgb(p.hair[0])},
                    {"lipbase", Color::Rgb(0xe6a3a0)}};
    Art(face, "Face art", "art/princess/face.svg", c0, area, 0, look);

    // Eyes: both slots list the same looks.
    const Vec2 eyeAt[2] = {FromDrawing(185, 270), FromDrawing(315, 270)};
    for (int e = 0; e < 2; ++e) {
        auto* zone = Child(face, e == 0 ? "eye1Zone" : "eye2Zone", c0 + eyeAt[e]);
        for (size_t i = 0; i < p.irises.size(); ++i) {
            auto* sr = Art(zone, "Eye " + std::to_string(i), "art/princess/eye.svg", c0 + eyeAt[e], 8, 15,
                           One("iris", p.irises[i]));
            sr->gameObject().SetActive(i == 0);
        }
        (e == 0 ? c.eye1Zone : c.eye2Zone) = zone;
    }

    // Colour layers, one child per colour in tray order, the first shown.
    auto zone = [&](const char* name, const char* path, const char* slot, const std::vector<unsigned>& colours,
                    int group, FeatureLayers layers, int order, float alpha) {
        auto* z = Child(face, name, c0, layers.shared);
        for (size_t i = 0; i < colours.size(); ++i) {
            auto* sr = ColourLayer(z, std::string(name) + " " + std::to_string(i), path, c0, area, order,
                                   One(slot, colours[i]), group, layers.shared, alpha);
            sr->gameObject().SetActive(i == 0);
        }
        return z;
    };
    c.makeUpEyesZone = zone("makeUpEyesZone", "art/princess/eyeshadow.svg", "shadow", p.eyeShadows, kGroupEyes, kEyesLayers, 10, 0.85f);
    c.eyelashesZone = zone("eyelashesZone", "art/princess/lashes.svg", "lashes", p.mascaras, kGroupRimel, kRimelLayers, 16, 1.f);
    c.lipsZone = zone("lipsZone", "art/princess/lips.svg", "lips", p.lipsticks, kGroupLips, kLipsLayers, 12, 0.92f);

    // Accumulated masks and paint renderers sit on the paint camera's centre,
    // where a baked sprite covers exactly its view.
    c.renderMaskEyes = AccumulatedMask(face, "renderMaskEyes", c0, kGroupEyes, kEyesLayers.shared);
    c.renderMaskRimel = AccumulatedMask(face, "renderMaskRimel", c0, kGroupRimel, kRimelLayers.shared);
    c.renderMaskLips = AccumulatedMask(face, "renderMaskLips", c0, kGroupLips, kLipsLayers.shared);
    c.renderEyes = PaintRenderer(face, "renderEyes", c0, kEyesLayers.paintOnly);
    c.renderRimel = PaintRenderer(face, "renderRimel", c0, kRimelLayers.paintOnly);
    c.renderLips = PaintRenderer(face, "renderLips", c0, kLipsLayers.paintOnly);
    c.renderFace = PaintRenderer(face, "renderFace", c0, kFaceLayers.paintOnly);

    // Face makeup: the paint camera sees the skin-coloured cheeks, the last
    // bake and the trail; the main view sees the bake and the trail through
    // the cheeks' mask. The bake has no alpha, hence the mask.
    Mask(face, "Cheeks mask", c0, kGroupCheeks, kFaceLayers.shared)->sprite =
        SvgArt::MakeSprite("art/princess/cheeks-mask.svg", area, ArtPpu());
    auto* cover = Art(face, "facemakeupCoverSR", "art/princess/cheeks.svg", c0, area, -10, One("skin", p.skins[0]),
                      kFaceLayers.paintOnly);
    c.facemakeupCoverSR = cover;
    for (unsigned skin : p.skins)
        c.faceMakeUpCover.push_back(SvgArt::MakeSprite("art/princess/cheeks.svg", area, ArtPpu(), One("skin", skin)));
    auto* visible = Child(face, "rederFaceVisible", c0)->AddComponent<SpriteRenderer>();
    visible->maskInteraction = MaskInteraction::VisibleInsideMask;
    visible->maskGroup = kGroupCheeks;
    visible->sortingOrder = 11;
    c.rederFaceVisible = visible;
    auto* hint = Art(face, "Cheeks hint", "art/princess/cheeks-hint.svg", c0, area, 13);
    hint->gameObject().SetActive(false);
    c.facesPost.push_back(&hint->gameObject());
    for (size_t i = 0; i < p.blushes.size(); ++i) {
        const Color colour = Color::Rgb(p.blushes[i], 0.28f);
        c.trailMakeUps.push_back({"Blush trail " + std::to_string(i), [colour](GameObject& root) {
                                      root.SetLayer(kFaceLayers.shared);
                                      auto* t = root.AddComponent<PaintTrail>();
                                      t->sprite = SoftDot();
                                      t->size = 7;
                                      t->spacing = 0.8f;
                                      t->color = colour;
                                      t->maskInteraction = MaskInteraction::VisibleInsideMask;
                                      t->maskGroup = kGroupCheeks;
                                      t->sortingOrder = 14;
                                  }});
    }

    // Stroke pieces and their parents.
    c.maskEyeMakeupPoint = Child(face, "maskEyeMakeupPoint", c0, kEyesLayers.shared);
    c.maskRimelPoint = Child(face, "maskRimelPoint", c0, kRimelLayers.shared);
    c.maskLipsPoint = Child(face, "maskLipsPoint", c0, kLipsLayers.shared);
    c.maskMakeupPoint = Child(face, "maskMakeupPoint", c0, kFaceLayers.shared);
    auto pair = [](const char* what, int group, int layer) {
        return std::vector<Prefab>{PieceTemplate(std::string(what) + " cap", CapSprite(), group, layer),
                                   PieceTemplate(std::string(what) + " bar", BarSprite(), group, layer)};
    };
    c.maskEyePair = pair("eye", kGroupEyes, kEyesLayers.shared);
    c.maskRimelPair = pair("rimel", kGroupRimel, kRimelLayers.shared);
    c.maskLipsPair = pair("lips", kGroupLips, kLipsLayers.shared);

    // One paint camera and a render texture per feature, all one size.
    c.rtEyes = RenderTexture::Create(kPaintTextureSize, kPaintTextureSize);
    c.rtRimel = RenderTexture::Create(kPaintTextureSize, kPaintTextureSize);
    c.rtFace = RenderTexture::Create(kPaintTextureSize, kPaintTextureSize);
    c.rtLips = RenderTexture::Create(kPaintTextureSize, kPaintTextureSize);
    auto* cam = PaintCamera(face, "mainOrtho", c0, kEyesLayers.PaintCameraMask());
    cam->targetTexture = c.rtEyes;
    auto* layers = cam->gameObject().AddComponent<PaintCameraLayers>();
    layers->byTarget = {{c.rtEyes, kEyesLayers.PaintCameraMask()},
                        {c.rtRimel, kRimelLayers.PaintCameraMask()},
                        {c.rtFace, kFaceLayers.PaintCameraMask()},
                        {c.rtLips, kLipsLayers.PaintCameraMask()}};
    c.mainOrtho = cam;
    c.body = face;
}

void BuildHand(GameObject* root, Vec2 h0, PrincessPaintController& c) {
    const Palettes& p = Colours();
    auto* hand = Child(root, "Hand", h0);
    const float area = kPaintAreaSize;
    c.handskinSR = Art(hand, "handskinSR", "art/princess/hand.svg", h0, area, 0, One("skin", p.skins[0]));
    for (unsigned skin : p.skins)
        c.handskins.push_back(SvgArt::MakeSprite("art/princess/hand.svg", area, ArtPpu(), One("skin", skin)));

    const auto places = NailPlaces();
    for (int n = 0; n < PrincessPaintController::kNails; ++n) {
        const NailPlace& place = places[n];
        const int group = kGroupFirstNail + n;
        auto* nail = Child(hand, "Nail " + std::to_string(n), h0 + place.centre);
        nail->transform().SetLocalRotation(place.degrees);
        auto* box = nail->AddComponent<BoxCollider2D>();
        box->isTrigger = true;
        box->size = place.size;
        auto* touch = nail->AddComponent<TouchNail>();
        touch->nailId = n;
        touch->princessPaintController = &c;
        // Polish layers in tray order; a bare nail shows none.
        for (size_t k = 0; k < p.polishes.size(); ++k) {
            auto* layer = ColourLayer(nail, "Polish " + std::to_string(k), "art/princess/nail.svg", h0 + place.centre,
                                      place.size.y, 10, One("polish", p.polishes[k]), group, kNailLayers.shared, 1.f);
            layer->gameObject().SetActive(false);
        }
        c.maskNailsDot.push_back(PieceTemplate("nail cap " + std::to_string(n), CapSprite(), group, kNailLayers.shared));
        c.maskNailsSquare.push_back(PieceTemplate("nail bar " + std::to_string(n), BarSprite(), group, kNailLayers.shared));
        c.renderMaskNails.push_back(AccumulatedMask(hand, "renderMaskNails " + std::to_string(n), h0, group, kNailLayers.shared));
        c.renderNails.push_back(PaintRenderer(hand, "renderNails " + std::to_string(n), h0, kNailLayers.paintOnly));
    }
    c.maskNailsPoint = Child(hand, "maskNailsPoint", h0, kNailLayers.shared);
    c.rtNails = RenderTexture::Create(kPaintTextureSize, kPaintTextureSize);
    auto* cam = PaintCamera(hand, "mainOrthoNails", h0, kNailLayers.PaintCameraMask());
    cam->targetTexture = c.rtNails;
    cam->SetEnabled(false);
    c.mainOrthoNails = cam;
    c.hand = hand;
}

void BuildBrushes(GameObject* root, PrincessPaintController& c) {
    const Palettes& p = Colours();
    auto* brushes = Child(root, "Brushes", {0, 0});
    const Vec2 tip{0, 3};
    c.brushEyes = Brush(brushes, "brushEyes", "art/princess/brush.svg", One("tip", p.eyeShadows[0]), tip);
    c.brushRimel = Brush(brushes, "brushRimel", "art/princess/mascara.svg", One("lashes", p.mascaras[0]), tip);
    c.brushFace = Brush(brushes, "brushFace", "art/princess/brush.svg", One("tip", p.blushes[0]), tip);
    c.brushLips = Brush(brushes, "brushLips", "art/princess/lipstick.svg", One("lips", p.lipsticks[0]), tip);
    c.brushNails = Brush(brushes, "brushNails", "art/princess/polish.svg", One("polish", p.polishes[0]), tip);
    // The nail brush's tip touches the nails' triggers.
    auto* tipCollider = c.brushNails->AddComponent<CircleCollider2D>();
    tipCollider->offset = tip;
    tipCollider->radius = 1.2f;

    c.offsetEyes = c.offsetRimel = c.offsetFace = c.offsetLips = c.brushOffestNails = tip;
    c.brushRadiusEyes = 2.6f;
    c.brushRadiusRimel = 1.4f;
    c.brushRadiusFace = 3.5f;
    c.brushRadiusLips = 2.4f;
    c.brushNailsLips = 2.2f;

    c.particleEyes = SparkleTemplate("particleEyes", Color::Rgb(0xe9d5ff), tip);
    c.particleRimel = SparkleTemplate("particleRimel", Color::Rgb(0xfff1a8), tip);
    c.particleFace = SparkleTemplate("particleFace", Color::Rgb(0xffd1e6), tip);
    c.particleLips = SparkleTemplate("particleLips", Color::Rgb(0xffc2d6), tip);
    c.particleNails = SparkleTemplate("particleNails", Color::Rgb(0xfff1a8), tip);
}

}  // namespace

const Palettes& Colours() {
    static const Palettes palettes{
        {0xf6d3b5, 0xe8b48e, 0xc98e63, 0x8d5a3b, 0x5c3a26},  // skins, light to dark
        {0x7a4428, 0xf2c65a, 0x2b1d1a, 0xc8552f, 0x5b3b8c},  // hair
        {0x3f86c6, 0x2e9a6b, 0x8a5a2b, 0x7b4fc4, 0x4a4a5a},  // irises
        {0x9b6ad6, 0x4fa3e0, 0x3cb98a, 0xf08fb8, 0xe8b04a},  // eye shadows
        {0x2a2030, 0x1f3f8f, 0x6b2a8c, 0x145c4a},            // mascaras
        {0xff6f9f, 0xff8a5c, 0xd96bd9, 0xff4f6f},            // blushes
        {0xe0245e, 0xff6f91, 0xb0174f, 0xf08a5d, 0x9b3fbf},  // lipsticks
        {0xff5fa2, 0x4fa3e0, 0x9b6ad6, 0x3cb98a, 0xf2c65a},  // polishes
    };
    return palettes;
}

std::vector<NailPlace> NailPlaces() {
    std::vector<NailPlace> out;
    for (const Finger& f : kFingers) {
        // The nail's centre lies along the finger, 34 drawing units from its tip.
        const float a = f.degrees * kDeg2Rad;
        const float along = -f.length + 34;
        const float x = f.x - std::sin(a) * along;
        const float y = f.y + std::cos(a) * along;
        out.push_back({FromDrawing(x, y), -f.degrees,
                       {f.width * 0.66f / kDrawingUnitsPerWorldUnit, 52 / kDrawingUnitsPerWorldUnit}});
    }
    return out;
}

Rig BuildPaintRig(GameObject* parent, Vec2 faceCentre, Vec2 handCentre) {
    auto* root = GameObject::Create("Princess", parent);
    auto* controller = root->AddComponent<PrincessPaintController>();
    BuildFace(root, faceCentre, *controller);
    BuildHand(root, handCentre, *controller);
    BuildBrushes(root, *controller);
    controller->brushStatus = BS::None;
    controller->makeUpId = 0;
    return {controller, controller->body.Get(), controller->hand.Get()};
}

}  // namespace rl::princess
