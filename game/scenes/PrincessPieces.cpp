#include "game/scenes/PrincessPieces.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <tuple>

#include "game/scenes/ArtWhileShown.h"
#include "makeover/DestroyBrushPartPf.h"
#include "makeover/PaintTrail.h"
#include "makeover/PrincessPaintController.h"
#include "makeover/TouchNail.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Resources.h"
#include "platform/physics2d/Collider2D.h"
#include "platform/render/Camera.h"
#include "platform/render/DrawList.h"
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
// The face and hand drawings are 500 drawing units across their paint area.
constexpr float kDrawingSize = 500;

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

// Art is rasterised at the size it is shown: at the given density, or the
// design view's at the current screen size.
float ArtPpu(float wanted = 0) {
    if (wanted > 0) return wanted;
    return std::max(1.f, Renderer::ViewSize().y / (2 * kViewHalfHeight));
}

// A point of a 500-unit drawing over a paint area `area` units across, from
// the area's centre.
Vec2 FromDrawing(float x, float y, float area = kPaintAreaSize) {
    const float perUnit = kDrawingSize / area;
    return {(x - 250) / perUnit, (250 - y) / perUnit};
}

GameObject* Child(GameObject* parent, const std::string& name, Vec2 at, int layer = 0) {
    auto* go = GameObject::Create(name, parent);
    go->transform().SetPosition({at.x, at.y, 0});
    go->SetLayer(layer);
    return go;
}

// Where a drawing of the face's 500-unit frame lies: its view box, over a
// paint area `area` units across centred on `c0`. A drawing cropped to
// what it draws keeps its place and costs only the texels it covers.
struct Placed {
    Vec2 at;
    float height;
};
Placed FaceFrame(const std::string& path, Vec2 c0, float area) {
    const Rect b = SvgArt::ViewBox(path).value_or(Rect{0, 0, kDrawingSize, kDrawingSize});
    return {c0 + FromDrawing(b.x + b.w / 2, b.y + b.h / 2, area), b.h * area / kDrawingSize};
}

// Pixels per unit of the art being built (set per part of the rig).
float gArtPpu = 0;

SpriteRenderer* Art(GameObject* parent, const std::string& name, const std::string& path, Vec2 at, float height,
                    int order, const ColorSlots& slots = {}, int layer = 0) {
    auto* sr = Child(parent, name, at, layer)->AddComponent<SpriteRenderer>();
    sr->sprite = SvgArt::MakeSprite(path, height, ArtPpu(gArtPpu), slots);
    sr->sortingOrder = order;
    return sr;
}

// A colour layer: seen only through its group's masks.
SpriteRenderer* ColourLayer(GameObject* parent, const std::string& name, const std::string& path, Vec2 at, float height,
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

// A brush's picture with its tip at the stroke point (the finger plus the
// offset): the pivot lies `offset` below the tip, at the bottom middle.
SpritePtr BrushSprite(const char* path, const ColorSlots& slots, Vec2 offset, float height) {
    auto probe = SvgArt::MakeSprite(path, height, ArtPpu(gArtPpu), slots);
    const float width = probe->size().x;
    return SvgArt::MakeSprite(path, height, ArtPpu(gArtPpu), slots, {0.5f - offset.x / width, -offset.y / height});
}

// A brush: its picture, and a glow on the tip shown while painting; hidden at
// first.
GameObject* Brush(GameObject* parent, const std::string& name, const char* path, const ColorSlots& slots, Vec2 offset,
                  float height) {
    auto* go = Child(parent, name, {0, 20});
    auto* sr = go->AddComponent<SpriteRenderer>();
    sr->sprite = BrushSprite(path, slots, offset, height);
    sr->sortingOrder = 110;
    auto* glow = GameObject::Create(name + " glow", go);
    glow->transform().SetLocalPosition({offset.x, offset.y, 0});
    glow->transform().SetLocalScale({height / 4, height / 4, 1});
    auto* g = glow->AddComponent<SpriteRenderer>();
    g->sprite = SoftDot();
    g->color = Color(1, 1, 1, 0.55f);
    g->sortingOrder = 109;
    glow->SetActive(false);
    go->SetActive(false);
    return go;
}

Camera* PaintCamera(GameObject* parent, const std::string& name, Vec2 centre, float area, unsigned layers) {
    auto* go = Child(parent, name, centre);
    go->transform().SetPosition({centre.x, centre.y, -10});
    auto* cam = go->AddComponent<Camera>();
    cam->orthographicSize = area / 2;
    cam->backgroundColor = Color::Clear();
    cam->cullingMask = layers;
    cam->depth = -10;
    // Its texture is read only by the bakes, which ask for a drawing.
    cam->onDemand = true;
    return cam;
}

// ---------------------------------------------------------------- the doll

// The lip base per skin tone, light to dark.
constexpr unsigned kLipBases[] = {0xe6a3a0, 0xd99088, 0xbf7468, 0x94534c, 0x73403b};

// A drawing of the doll frame placed where its view box says.
Rect DollBox(const std::string& path) {
    const auto box = SvgArt::ViewBox(path);
    if (!box) Log::Error("princess drawing {} has no view box; it is drawn over the whole frame", path);
    return box.value_or(Rect{0, 0, 700, 1100});
}
float DollHeight(const std::string& path) { return DollBox(path).h / kDollUnitsPerWorldUnit; }

// `drawn` false: placed, its sprite left for later.
SpriteRenderer* DollArt(GameObject* parent, const std::string& name, const std::string& path, Vec2 faceCentre,
                        int order, const ColorSlots& slots = {}, bool drawn = true) {
    const Rect b = DollBox(path);
    const Vec2 centre = FromDoll(faceCentre, {b.x + b.w / 2, b.y + b.h / 2});
    if (!drawn) {
        auto* sr = Child(parent, name, centre)->AddComponent<SpriteRenderer>();
        sr->sortingOrder = order;
        return sr;
    }
    return Art(parent, name, path, centre, b.h / kDollUnitsPerWorldUnit, order, slots);
}

GameObject* Slot(GameObject* parent, const char* name) {
    return Child(parent, name, parent->transform().position().xy());
}

// An item slot of the doll: one hidden child per look, each a drawing of
// the frame. The children are named after their tray position.
GameObject* DollSlot(GameObject* view, const char* name, const char* stem, int count, Vec2 faceCentre, int order) {
    auto* slot = Slot(view, name);
    for (int i = 0; i < count; ++i) {
        auto* look = Slot(slot, (std::string(stem) + " " + std::to_string(i)).c_str());
        DollArt(look, "art", "art/dressing/doll/" + std::string(stem) + "-" + std::to_string(i) + ".svg", faceCentre,
                order);
        look->SetActive(false);
    }
    return slot;
}

// Drawing order of the doll's parts, back to front; the face's features lie
// between the head (0) and the brows.
namespace order {
constexpr int kHairBack = -40, kBody = -30, kShoes = -25, kDress = -20, kBag = -15, kNecklace = -10, kHead = 0,
              kBrows = 17, kHairFront = 30, kEarrings = 32, kCrown = 34;
}

void BuildDoll(GameObject* view, Vec2 c0, PrincessPaintController& c) {
    const Palettes& p = Colours();
    // Body and head per skin tone.
    auto* bodies = Slot(view, "bodyZone");
    for (size_t i = 0; i < p.skins.size(); ++i) {
        auto* skin = Slot(bodies, ("Skin " + std::to_string(i)).c_str());
        const ColorSlots look{{"skin", Color::Rgb(p.skins[i])},
                              {"lipbase", Color::Rgb(kLipBases[std::min(i, std::size(kLipBases) - 1)])}};
        // A run shows one skin tone (the card's): the others are never drawn.
        for (auto [part, path, at] : {std::tuple{"body", "art/dressing/doll/body.svg", order::kBody},
                                      std::tuple{"head", "art/dressing/doll/head.svg", order::kHead}}) {
            SpriteRenderer* sr = DollArt(skin, part, path, c0, at, look, false);
            auto* art = sr->gameObject().AddComponent<rosalume::ArtWhileShown>();
            art->path = path;
            art->worldHeight = DollHeight(path);
            art->pixelsPerUnit = ArtPpu(gArtPpu);
            art->slots = look;
        }
        skin->SetActive(false);
    }
    c.bodyZone = bodies;

    auto* hair = Slot(view, "hairZone");
    for (int i = 0; i < kHairStyles; ++i) {
        auto* style = Slot(hair, ("Hair " + std::to_string(i)).c_str());
        const std::string stem = "art/dressing/doll/hair-" + std::to_string(i);
        DollArt(style, "back", stem + "-back.svg", c0, order::kHairBack);
        DollArt(style, "front", stem + "-front.svg", c0, order::kHairFront);
        style->SetActive(false);
    }
    c.hairZone = hair;

    c.eyebrowZone = DollSlot(view, "eyebrowZone", "brows", kBrows, c0, order::kBrows);
    c.dressZone = DollSlot(view, "dressZone", "dress", kDresses, c0, order::kDress);
    c.shoesZone = DollSlot(view, "shoesZone", "shoes", kShoes, c0, order::kShoes);
    c.bagZone = DollSlot(view, "bagZone", "bag", kBags, c0, order::kBag);
    c.necklaceZone = DollSlot(view, "necklaceZone", "necklace", kNecklaces, c0, order::kNecklace);
    c.earringZone = DollSlot(view, "earringZone", "earrings", kEarrings, c0, order::kEarrings);
    c.crownsZone = DollSlot(view, "crownsZone", "crown", kCrowns, c0, order::kCrown);
}

// ---------------------------------------------------------------- the face

GameObject* BuildFace(GameObject* view, const RigLayout& layout, PrincessPaintController& c) {
    const Palettes& p = Colours();
    const Vec2 c0 = layout.faceCentre;
    const float area = layout.faceArea;
    const float scale = area / kPaintAreaSize;  // world units per unit of the 50-unit face
    auto* face = Child(view, "Face", c0);

    if (!layout.wholePrincess) {
        // One fixed look: the face drawing with its own hair.
        ColorSlots look{{"skin", Color::Rgb(p.skins[0])}, {"hair", Color::Rgb(p.hair[0])},
                        {"lipbase", Color::Rgb(kLipBases[0])}};
        Art(face, "Face art", "art/princess/face.svg", c0, area, 0, look);
    }

    // Eyes: both slots list the same looks. The whole princess shows the
    // chosen one when the painting starts; the fixed face shows the first.
    const Vec2 eyeAt[2] = {FromDrawing(185, 270, area), FromDrawing(315, 270, area)};
    for (int e = 0; e < 2; ++e) {
        auto* zone = Child(face, e == 0 ? "eye1Zone" : "eye2Zone", c0 + eyeAt[e]);
        for (size_t i = 0; i < p.irises.size(); ++i) {
            auto* sr = Art(zone, "Eye " + std::to_string(i), "art/princess/eye.svg", c0 + eyeAt[e], 8 * scale, 15,
                           One("iris", p.irises[i]));
            sr->gameObject().SetActive(!layout.wholePrincess && i == 0);
        }
        (e == 0 ? c.eye1Zone : c.eye2Zone) = zone;
    }

    // Colour layers, one child per colour in tray order, none shown: a
    // fresh princess wears no makeup, so the first colour chosen is new.
    auto zone = [&](const char* name, const char* path, const char* slot, const std::vector<unsigned>& colours,
                    int group, FeatureLayers layers, int order, float alpha) {
        auto* z = Child(face, name, c0, layers.shared);
        const Placed place = FaceFrame(path, c0, area);
        for (size_t i = 0; i < colours.size(); ++i) {
            auto* sr = ColourLayer(z, std::string(name) + " " + std::to_string(i), path, place.at, place.height,
                                   order, One(slot, colours[i]), group, layers.shared, alpha);
            sr->gameObject().SetActive(false);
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
    // the cheeks' mask. The bake has no alpha, hence the mask. The cheeks
    // follow the shown skin (one cover per skin tone).
    const Placed cheeks = FaceFrame("art/princess/cheeks.svg", c0, area);
    const Placed cheeksMask = FaceFrame("art/princess/cheeks-mask.svg", c0, area);
    Mask(face, "Cheeks mask", cheeksMask.at, kGroupCheeks, kFaceLayers.shared)->sprite =
        SvgArt::MakeSprite("art/princess/cheeks-mask.svg", cheeksMask.height, ArtPpu(gArtPpu));
    auto* cover = Art(face, "facemakeupCoverSR", "art/princess/cheeks.svg", cheeks.at, cheeks.height, -10,
                      One("skin", p.skins[0]), kFaceLayers.paintOnly);
    c.facemakeupCoverSR = cover;
    // Drawn for the skin tone chosen only.
    c.faceMakeUpCover.assign(p.skins.size(), nullptr);
    c.drawFaceMakeUpCover = [skins = p.skins, height = cheeks.height, ppu = ArtPpu(gArtPpu)](int skin) {
        return SvgArt::MakeSprite("art/princess/cheeks.svg", height, ppu, One("skin", skins[skin]));
    };
    auto* visible = Child(face, "rederFaceVisible", c0)->AddComponent<SpriteRenderer>();
    visible->maskInteraction = MaskInteraction::VisibleInsideMask;
    visible->maskGroup = kGroupCheeks;
    visible->sortingOrder = 11;
    c.rederFaceVisible = visible;
    // The dashed hint shows where blush goes, on the screen only.
    const Placed hintPlace = FaceFrame("art/princess/cheeks-hint.svg", c0, area);
    auto* hint = Art(face, "Cheeks hint", "art/princess/cheeks-hint.svg", hintPlace.at, hintPlace.height, 13, {},
                     kHintLayer);
    hint->gameObject().SetActive(false);
    c.facesPost.push_back(&hint->gameObject());
    for (size_t i = 0; i < p.blushes.size(); ++i) {
        const Color colour = Color::Rgb(p.blushes[i], 0.28f);
        const float size = 7 * scale, spacing = 0.8f * scale;
        c.trailMakeUps.push_back({"Blush trail " + std::to_string(i), [colour, size, spacing](GameObject& root) {
                                      root.SetLayer(kFaceLayers.shared);
                                      auto* t = root.AddComponent<PaintTrail>();
                                      t->sprite = SoftDot();
                                      t->size = size;
                                      t->spacing = spacing;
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
    const int texels = layout.faceTexels;
    c.rtEyes = RenderTexture::Create(texels, texels);
    c.rtRimel = RenderTexture::Create(texels, texels);
    c.rtFace = RenderTexture::Create(texels, texels);
    c.rtLips = RenderTexture::Create(texels, texels);
    auto* cam = PaintCamera(face, "mainOrtho", c0, area, kEyesLayers.PaintCameraMask());
    cam->targetTexture = c.rtEyes;
    auto* layers = cam->gameObject().AddComponent<PaintCameraLayers>();
    layers->byTarget = {{c.rtEyes, kEyesLayers.PaintCameraMask()},
                        {c.rtRimel, kRimelLayers.PaintCameraMask()},
                        {c.rtFace, kFaceLayers.PaintCameraMask()},
                        {c.rtLips, kLipsLayers.PaintCameraMask()}};
    c.mainOrtho = cam;
    return face;
}

// ---------------------------------------------------------------- the hand

void BuildHand(GameObject* root, const RigLayout& layout, PrincessPaintController& c) {
    const Palettes& p = Colours();
    const Vec2 h0 = layout.handCentre;
    const float area = layout.handArea;
    auto* hand = Child(root, "Hand", h0);
    c.handskinSR = Art(hand, "handskinSR", "art/princess/hand.svg", h0, area, 0, One("skin", p.skins[0]));
    c.handskins.assign(p.skins.size(), nullptr);
    c.drawHandskin = [skins = p.skins, area, ppu = ArtPpu(gArtPpu)](int skin) {
        return SvgArt::MakeSprite("art/princess/hand.svg", area, ppu, One("skin", skins[skin]));
    };

    const auto places = NailPlaces(area);
    for (int n = 0; n < PrincessPaintController::kNails; ++n) {
        const NailPlace& place = places[n];
        const int group = (kGroupFirstNail + n) % DrawList::kMaxMaskGroups;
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
    c.rtNails = RenderTexture::Create(layout.handTexels, layout.handTexels);
    auto* cam = PaintCamera(hand, "mainOrthoNails", h0, area, kNailLayers.PaintCameraMask());
    cam->targetTexture = c.rtNails;
    cam->SetEnabled(false);
    c.mainOrthoNails = cam;
    c.hand = hand;
}

// ---------------------------------------------------------------- brushes

void BuildBrushes(GameObject* root, const RigLayout& layout, PrincessPaintController& c) {
    const Palettes& p = Colours();
    auto* brushes = Child(root, "Brushes", {0, 0});
    // Face brushes follow the face's size; the nail brush grows more gently
    // than the hand, so a big hand keeps a handy bottle.
    const float face = layout.faceArea / kPaintAreaSize, hand = layout.handArea / kPaintAreaSize;
    const float bottle = std::sqrt(hand);
    const Vec2 tip{0, 3 * face}, nailTip{0, 3 * bottle};
    const float height = 20 * face;
    c.brushEyes = Brush(brushes, "brushEyes", "art/princess/brush.svg", One("tip", p.eyeShadows[0]), tip, height);
    c.brushRimel = Brush(brushes, "brushRimel", "art/princess/mascara.svg", One("lashes", p.mascaras[0]), tip, height);
    c.brushFace = Brush(brushes, "brushFace", "art/princess/brush.svg", One("tip", p.blushes[0]), tip, height);
    c.brushLips = Brush(brushes, "brushLips", "art/princess/lipstick.svg", One("lips", p.lipsticks[0]), tip, height);
    c.brushNails = Brush(brushes, "brushNails", "art/princess/polish.svg", One("polish", p.polishes[0]), nailTip,
                         20 * bottle);
    // The nail brush's tip touches the nails' triggers.
    auto* tipCollider = c.brushNails->AddComponent<CircleCollider2D>();
    tipCollider->offset = nailTip;
    tipCollider->radius = 1.2f * hand;

    c.offsetEyes = c.offsetRimel = c.offsetFace = c.offsetLips = tip;
    c.brushOffestNails = nailTip;
    c.brushRadiusEyes = 2.6f * face;
    c.brushRadiusRimel = 1.4f * face;
    c.brushRadiusFace = 3.5f * face;
    c.brushRadiusLips = 2.4f * face;
    c.brushNailsLips = 2.2f * hand;

    // The lipstick's look per colour, in tray order: choosing a lipstick
    // gives the brush its picture.
    auto* list = Child(root, "lipstickList", {0, 0});
    for (size_t i = 0; i < p.lipsticks.size(); ++i) {
        auto* sr = Child(list, "Lipstick " + std::to_string(i), {0, 0})->AddComponent<SpriteRenderer>();
        sr->sprite = BrushSprite("art/princess/lipstick.svg", One("lips", p.lipsticks[i]), tip, height);
    }
    list->SetActive(false);
    c.lipstickList = list;

    c.particleEyes = SparkleTemplate("particleEyes", Color::Rgb(0xe9d5ff), tip);
    c.particleRimel = SparkleTemplate("particleRimel", Color::Rgb(0xfff1a8), tip);
    c.particleFace = SparkleTemplate("particleFace", Color::Rgb(0xffd1e6), tip);
    c.particleLips = SparkleTemplate("particleLips", Color::Rgb(0xffc2d6), tip);
    c.particleNails = SparkleTemplate("particleNails", Color::Rgb(0xfff1a8), nailTip);
}

}  // namespace

Vec2 FromDoll(Vec2 faceCentre, Vec2 dollPoint) {
    return {faceCentre.x + (dollPoint.x - 350) / kDollUnitsPerWorldUnit,
            faceCentre.y + (250 - dollPoint.y) / kDollUnitsPerWorldUnit};
}

const Palettes& Colours() {
    static const Palettes palettes{
        {0xf6d3b5, 0xe8b48e, 0xc98e63, 0x8d5a3b, 0x5c3a26},  // skins, light to dark
        {0x7a4428, 0xf2c65a, 0x2b1d1a, 0xc8552f, 0x5b3b8c},  // hair
        {0x3f86c6, 0x2e9a6b, 0x8a5a2b, 0x7b4fc4, 0x4a4a5a, 0x2fb3b8},  // irises
        {0x9b6ad6, 0x4fa3e0, 0x3cb98a, 0xf08fb8, 0xe8b04a, 0x5b6fd6},  // eye shadows
        {0x2a2030, 0x1f3f8f, 0x6b2a8c, 0x145c4a},            // mascaras
        {0xff6f9f, 0xff8a5c, 0xd96bd9, 0xff4f6f},            // blushes
        {0xe0245e, 0xff6f91, 0xb0174f, 0xf08a5d, 0x9b3fbf, 0xd4506b},  // lipsticks
        {0xff5fa2, 0x4fa3e0, 0x9b6ad6, 0x3cb98a, 0xf2c65a, 0xe0245e},  // polishes
    };
    return palettes;
}

std::vector<NailPlace> NailPlaces(float handArea) {
    const float perUnit = kDrawingSize / handArea;
    std::vector<NailPlace> out;
    for (const Finger& f : kFingers) {
        // The nail's centre lies along the finger, 34 drawing units from its tip.
        const float a = f.degrees * kDeg2Rad;
        const float along = -f.length + 34;
        const float x = f.x - std::sin(a) * along;
        const float y = f.y + std::cos(a) * along;
        out.push_back({FromDrawing(x, y, handArea), -f.degrees, {f.width * 0.66f / perUnit, 52 / perUnit}});
    }
    return out;
}

Rig BuildPaintRig(GameObject* parent, const RigLayout& layout) {
    auto* root = GameObject::Create("Princess", parent);
    auto* controller = root->AddComponent<PrincessPaintController>();
    // The body view holds everything the hands view replaces.
    GameObject* view = layout.wholePrincess ? Child(root, "Body", layout.faceCentre) : root;
    gArtPpu = layout.bodyArtPpu;
    if (layout.wholePrincess) BuildDoll(view, layout.faceCentre, *controller);
    gArtPpu = layout.faceArtPpu;
    GameObject* face = BuildFace(view, layout, *controller);
    controller->body = layout.wholePrincess ? view : face;
    gArtPpu = layout.handArtPpu;
    BuildHand(root, layout, *controller);
    if (layout.wholePrincess) controller->hand->SetActive(false);
    gArtPpu = layout.faceArtPpu;
    BuildBrushes(root, layout, *controller);
    gArtPpu = 0;
    controller->brushStatus = BS::None;
    controller->makeUpId = -1;
    return {controller, controller->body.Get(), controller->hand.Get(), root};
}

}  // namespace rl::princess
