/*
 * Assembles the tiles, trays, focus camera, art upload and sparkle bursts that a scene asks for,
 * mostly by creating objects and wiring components that then run on their own. A tile's picture
 * goes through DrawPicture, which gives plain layers one common square and sends doll layers
 * through PlaceInDollFrame so they keep their relative places. A tray is made in order: AddGroup
 * gives the strip, AddTray puts a scroll view on it, and AddTrayItem appends to that view's
 * content. After that TrayArea refits the tray's collider each frame, while ArtUpload does its
 * work once, at its start.
 */
#include "game/scenes/DressingRoomParts.h"

#include <algorithm>
#include <optional>

#include "game/scenes/MenuParts.h"
#include "makeover/DestroyBrushPartPf.h"
#include "makeover/IsLocked.h"
#include "makeover/PropagateDrag.h"
#include "makeover/ScrollRectMoveController.h"
#include "makeover/ToolComponentController.h"
#include "makeover/VestidorController.h"
#include "platform/anim/Animator.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/physics2d/Collider2D.h"
#include "platform/render/Camera.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/Renderer.h"
#include "platform/render/SpriteMask.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/engine/Scene.h"
#include "platform/ui/EventTrigger.h"
#include "platform/ui/Image.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/RectMask.h"
#include "platform/ui/RectTransform.h"

namespace rosalume::dressing {

using namespace rl;

namespace {

constexpr const char* kUi = "art/dressing/ui/";


// Anchor and pivot are the same point, so the offset runs from that point of the parent to the
// same point of the object: {0.5, 0} with {0, 12} puts the bottom edge 12 above the parent's
// bottom, centred.
RectTransform* Place(GameObject* object, Vec2 anchor, Vec2 offset, Vec2 size) {
    RectTransform* rect = RectOf(*object);
    rect->SetAnchorsAndPivot(anchor);
    rect->SetSizeDelta(size);
    rect->SetAnchoredPosition(offset);
    return rect;
}

// An image of a drawing `size` design pixels large, rasterised at the size
// it is shown.
Image* Drawing(GameObject* parent, const std::string& name, const std::string& path, const ColorSlots& slots,
               Vec2 centre, Vec2 size) {
    GameObject* object = CreateUiObject(name, parent);
    Place(object, {0.5f, 0.5f}, centre, size);
    auto* image = object->AddComponent<Image>();
    // Height in units times pixels per unit gives the raster height: a size of 190 is 1.9 units at
    // 100 * ArtScale, so 190 * ArtScale pixels.
    image->sprite = SvgArt::MakeSprite(path, size.y / 100, 100 * menu::ArtScale(), slots);
    image->preserveAspect = true;
    // The layers lie over the tile, so they must let the taps through to it.
    image->raycastTarget = false;
    return image;
}

// The picture's layers fitted into a square `side` design pixels across,
// with a margin.
void DrawPicture(GameObject* tile, const Picture& picture, float side) {
    // On a 190 tile the picture gets 148.2, which leaves a margin of 20.9 on each side.
    const float inner = side * 0.78f;
    if (!picture.dollFrame) {
        for (size_t i = 0; i < picture.layers.size(); ++i)
            Drawing(tile, "Picture " + std::to_string(i), picture.layers[i].path, picture.layers[i].slots, {0, 0},
                    {inner, inner});
        return;
    }
    // Doll drawings: their view boxes say where they lie in the frame; the
    // boxes' union is fitted into the tile.
    std::vector<std::optional<Rect>> boxes;
    // The extremes start inside out, so the first box replaces all four; if no layer has a box
    // they stay that way, and the check after the loop catches it.
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (auto& layer : picture.layers) {
        boxes.push_back(SvgArt::ViewBox(layer.path));
        // The empty entry stays in the list, since the drawing loop below pairs boxes with layers
        // by index.
        if (!boxes.back()) continue;
        const Rect& b = *boxes.back();
        x0 = std::min(x0, b.x), y0 = std::min(y0, b.y);
        x1 = std::max(x1, b.x + b.w), y1 = std::max(y1, b.y + b.h);
    }
    // Without a usable union the scale would divide by a negative or zero extent, so a 700 x 1100
    // frame stands in.
    if (x1 <= x0 || y1 <= y0) {
        Log::Warning("tray picture {}: its drawings have no view box", picture.layers.empty() ? "" : picture.layers[0].path);
        x0 = y0 = 0, x1 = 700, y1 = 1100;
    }
    // The longer side decides, so the whole union fits: 700 x 1100 into 148.2 gives a scale of
    // about 0.135 and a picture about 94 wide.
    const float scale = inner / std::max(x1 - x0, y1 - y0);
    const Vec2 mid{(x0 + x1) / 2, (y0 + y1) / 2};
    for (size_t i = 0; i < picture.layers.size(); ++i) {
        // A layer without a view box is given the whole union, which centres it on the tile at the
        // union's full size.
        const Placement at = PlaceInDollFrame(boxes[i].value_or(Rect{x0, y0, x1 - x0, y1 - y0}), mid, scale);
        Drawing(tile, "Picture " + std::to_string(i), picture.layers[i].path, picture.layers[i].slots, at.centre,
                at.size);
    }
}

// A round tile taking the taps, with the picture on it.
Image* Tile(GameObject* parent, const std::string& name, const Picture& picture, unsigned colour) {
    GameObject* object = CreateUiObject(name, parent);
    // Only the size is set here; the position is left to the caller, which is Place for a menu
    // button and the row's layout group for a tray item.
    RectOf(*object)->SetSizeDelta({kTile, kTile});
    auto* tile = object->AddComponent<Image>();
    tile->sprite = SvgArt::MakeSprite(std::string(kUi) + "tile.svg", kTile / 100, 100 * menu::ArtScale(),
                                      {{"tile", Color::Rgb(colour)}});
    tile->preserveAspect = true;
    DrawPicture(object, picture, kTile);
    return tile;
}

// Keeps a tray's collider over the tray's place on the screen, in the world
// units of the main camera, which glides and zooms under the fixed trays.
class TrayArea : public Component {
public:
    // The fit is repeated every frame because a glide changes both the camera's position and its
    // size, and with them the world area that the fixed tray covers.
    TrayArea() { UseLateUpdate(); }
    void Start() override { Fit(); }
    void LateUpdate() override { Fit(); }

private:
    void Fit() {
        auto* box = GetComponent<BoxCollider2D>();
        auto* rect = RectOf(gameObject());
        Camera* cam = Camera::main();
        if (!box || !rect || !cam) return;
        const auto screen = rect->ScreenRect();
        if (!screen) return;
        const Vec3 a = cam->ScreenToWorldPoint({screen->x, screen->y, 0});
        const Vec3 b = cam->ScreenToWorldPoint({screen->x + screen->w, screen->y + screen->h, 0});
        // The collider's offset and size are in the object's own units, so world values are taken
        // relative to its position and divided by its scale. With the object at x 4, scale 2 and
        // the area centred on 10 and 20 wide, the offset is 3 and the size 10.
        const Vec3 at = transform().position();
        const Vec3 scale = transform().lossyScale();
        if (scale.x == 0 || scale.y == 0) return;
        box->offset = {((a.x + b.x) / 2 - at.x) / scale.x, ((a.y + b.y) / 2 - at.y) / scale.y};
        box->size = {std::abs(b.x - a.x) / std::abs(scale.x), std::abs(b.y - a.y) / std::abs(scale.y)};
    }
};

// Walks the object tree once from the scene's roots and asks each sprite's texture for its GL
// texture. It sees the sprites set at that moment; one assigned later is not covered.
class ArtUpload : public Component {
public:
    bool everything = true;              // hidden looks too (the trays show them all)
    std::vector<Ref<GameObject>> screens;  // otherwise: hidden screens that will show as they are

    void Start() override {
        Scene* scene = gameObject().scene();
        if (!scene) return;
        for (auto& root : scene->roots()) Visit(*root);
    }

private:
    static void Upload(const SpritePtr& sprite) {
        // The returned texture is not used; the call is made for the upload it causes.
        if (sprite && sprite->texture()) sprite->texture()->GlTexture();
    }
    // Tests the object's own switch, not its parents'. Visit stops at the first object that fails,
    // so a listed screen is reached only if everything above it passes too.
    bool Shows(const GameObject& g) const {
        if (everything || g.activeSelf()) return true;
        for (auto& s : screens)
            if (s.Get() == &g) return true;
        return false;
    }
    void Visit(GameObject& g) {
        if (!Shows(g)) return;
        if (auto* r = g.GetComponent<SpriteRenderer>()) Upload(r->sprite);
        if (auto* m = g.GetComponent<SpriteMask>()) Upload(m->sprite);
        if (auto* i = g.GetComponent<Image>()) Upload(i->sprite);
        for (auto& child : g.children()) Visit(*child);
    }
};

// Only the position is animated here; z stays at -10, where AddDressingCamera puts the camera. The
// zoom is added to the same clip by the caller.
AnimationClip Glide(const char* name, const Framing& to) {
    AnimationClip clip(name);
    const float seconds = 0.6f;
    clip.LocalPosition(AnimationClip::Tween<Vec3>(std::nullopt, Vec3{to.centre.x, to.centre.y, -10}, seconds,
                                                  Ease::InOutSine));
    return clip;
}

}  // namespace

// A framing shows twice its half height: at a view 1080 pixels high the body view spans 152 units,
// about 7.1 pixels each, and the face view 68 units, about 15.9. Before the view has a size the
// design height is used, and the result is at least 1.
float PixelsPerUnit(const Framing& f) {
    const Vec2 view = Renderer::ViewSize();
    const float height = view.y > 0 ? view.y : menu::kDesignHeight;
    return std::max(1.f, height / (2 * f.halfHeight));
}

Animator* AddDressingCamera(unsigned cullingMask, Color background) {
    auto* object = GameObject::Create("Main Camera");
    object->SetTag("MainCamera");
    object->transform().SetPosition({kBodyView.centre.x, kBodyView.centre.y, -10});
    auto* camera = object->AddComponent<Camera>();
    camera->orthographicSize = kBodyView.halfHeight;
    camera->backgroundColor = background;
    camera->cullingMask = cullingMask;

    // Each focus glides the camera there from wherever it is.
    Ref<Camera> cam(camera);
    // The clips keep these functions, so they hold a checked handle instead of a bare pointer to
    // the camera.
    auto size = [cam](float s) {
        if (Camera* c = cam.Get()) c->orthographicSize = s;
    };
    auto current = [cam] { return cam ? cam->orthographicSize : kBodyView.halfHeight; };
    auto state = [&](const char* name, const Framing& f) {
        AnimationClip clip = Glide(name, f);
        // The 0.6 seconds and the easing match those in Glide, so that zoom and movement end
        // together; change them in both places.
        clip.Float(size, current, AnimationClip::Tween<float>(std::nullopt, f.halfHeight, 0.6f, Ease::InOutSine));
        return clip;
    };
    auto* animator = object->AddComponent<Animator>();
    animator->AddState("Body", state("Body", kBodyView));
    animator->AddState("Face", state("Face", kFaceView));
    animator->AddState("Crown", state("Crown", kCrownView));
    // The conditions leave one target for each setting of the two switches: face on gives Face
    // whatever the crown says, crown alone gives Crown, and both off gives Body.
    for (const char* from : {"Body", "Crown"}) animator->AddTransition(from, "Face").WhenBool("cameraFace", true);
    for (const char* from : {"Body", "Face"})
        animator->AddTransition(from, "Crown").WhenBool("cameraFace", false).WhenBool("cameraCrown", true);
    for (const char* from : {"Face", "Crown"})
        animator->AddTransition(from, "Body").WhenBool("cameraFace", false).WhenBool("cameraCrown", false);
    return animator;
}

void AddArtUpload(GameObject* holder) { holder->AddComponent<ArtUpload>(); }

void AddArtUploadOfScreens(GameObject* holder, std::vector<GameObject*> screens) {
    auto* upload = holder->AddComponent<ArtUpload>();
    upload->everything = false;
    for (GameObject* s : screens) upload->screens.emplace_back(s);
}

// View boxes count y downwards and pictures upwards, hence the swapped subtraction for y. Box
// {100, 200, 50, 80} with mid {350, 550} and scale 0.1 gives centre {-22.5, 31} and size {5, 8}.
Placement PlaceInDollFrame(const Rect& b, Vec2 mid, float scale) {
    return {{(b.x + b.w / 2 - mid.x) * scale, (mid.y - (b.y + b.h / 2)) * scale}, {b.w * scale, b.h * scale}};
}

Picture Plain(std::string path, ColorSlots slots) { return {{{std::move(path), std::move(slots)}}, false}; }

// Every layer gets its own copy of the same colour slots, so one choice of colours tints all the
// drawings alike.
Picture Doll(std::vector<std::string> paths, ColorSlots slots) {
    Picture p;
    p.dollFrame = true;
    for (auto& path : paths) p.layers.push_back({std::move(path), slots});
    return p;
}

GameObject* AddGroup(const std::string& name, GameObject* canvas) {
    GameObject* group = CreateUiObject(name, canvas);
    Place(group, {0.5f, 0.f}, {0, 12}, {kTrayWidth, kTrayHeight});
    auto* strip = group->AddComponent<Image>();
    strip->sprite = SvgArt::MakeSprite(std::string(kUi) + "tray.svg", kTrayHeight / 100, 100 * menu::ArtScale());
    strip->raycastTarget = false;
    return group;
}

// The index counts from 0 and the row is centred on the strip: with a step of 216, three buttons
// stand at -216, 0 and 216, and four at -324, -108, 108 and 324. The count must be the same for
// all buttons of a row.
Button* AddMenuButton(GameObject* group, int index, int count, const Picture& icon, std::function<void()> onTap) {
    Image* tile = Tile(group, "Open " + std::to_string(index), icon, 0xfff4f8);
    const float step = kTile + kTileGap;
    Place(&tile->gameObject(), {0.5f, 0.5f}, {(index - (count - 1) / 2.f) * step, 0}, {kTile, kTile});
    auto* button = tile->gameObject().AddComponent<Button>();
    if (onTap) button->onClick.Add(button, std::move(onTap));
    menu::AddTapBounce(*button, false);  // the click comes from the dressing room
    return button;
}

Tray AddTray(GameObject* group) {
    Tray tray;
    tray.group = group;
    GameObject* view = CreateUiObject("View", group);
    // 30 narrower than the strip at each end, so the row is clipped before the strip's ends.
    Place(view, {0.5f, 0.5f}, {0, 0}, {kTrayWidth - 60, kTrayHeight});
    auto* catcher = view->AddComponent<Image>();
    catcher->color = Color::Clear();  // drags on the gaps scroll too
    view->AddComponent<RectMask>();
    auto* scroll = view->AddComponent<ScrollRect>();
    scroll->vertical = false;
    scroll->movementType = ScrollMovement::Elastic;
    // Its size and offset are left to TrayArea, which looks the collider up on this same object.
    view->AddComponent<BoxCollider2D>();
    view->AddComponent<TrayArea>();
    view->AddComponent<ScrollRectMoveController>();

    GameObject* content = CreateUiObject("Content", view);
    RectTransform* rect = RectOf(*content);
    // Pinned to the view's left edge and stretched to its height; the width comes from the
    // layout's fitContent, and the left pivot makes the row grow to the right as items are added.
    rect->SetAnchors({0, 0}, {0, 1});
    rect->pivot = {0, 0.5f};
    rect->SetSizeDelta({0, 0});
    rect->SetAnchoredPosition({0, 0});
    auto* row = content->AddComponent<HorizontalLayoutGroup>();
    row->padding = {kTileGap, kTileGap, 0, 0};
    row->spacing = kTileGap;
    row->childAlignment = TextAnchor::MiddleLeft;
    row->fitContent = true;
    scroll->content = rect;
    tray.scroll = scroll;
    tray.content = content;
    return tray;
}

GameObject* AddTrayItem(Tray& tray, const Picture& picture, bool locked, VestidorController* room) {
    // The name's number is the count of children so far, so the first item is "Item 0"; other
    // children put into the content would shift the numbering.
    const int index = static_cast<int>(tray.content->children().size());
    Image* tile = Tile(tray.content, "Item " + std::to_string(index), picture, locked ? 0xf3e8ff : 0xfff4f8);
    GameObject* item = &tile->gameObject();
    // The room plays the click of a choice; the bounce answers every tap,
    // a locked item's too.
    menu::AddTapBounce(*item->AddComponent<Button>(), false);

    // Every item has a badge (its lock shows it exactly while it is locked),
    // since an item without one takes no taps.
    GameObject* badge = &Drawing(item, "Lock", std::string(kUi) + "lock.svg", {}, {kTile * 0.3f, -kTile * 0.3f},
                                 {kTile * 0.38f, kTile * 0.38f})
                             ->gameObject();
    auto* lock = item->AddComponent<IsLocked>();
    lock->SetUp(locked, badge);

    auto* tool = item->AddComponent<ToolComponentController>();
    tool->vCont = room;
    auto* trigger = item->AddComponent<EventTrigger>();
    Ref<ToolComponentController> handle(tool);
    trigger->Add(PointerEventKind::PointerDown, [handle](PointerEventData&) {
        if (auto* t = handle.Get()) t->PointDown();
    });
    trigger->Add(PointerEventKind::Drag, [handle](PointerEventData&) {
        if (auto* t = handle.Get()) t->Drag();
    });
    // A drag that starts on a tile lands on the item and not on the view behind it, so the item
    // needs the scroll view to pass it on; the tool's own Drag handler hears the same drag.
    item->AddComponent<PropagateDrag>()->scrollView = tray.scroll;
    return item;
}

Prefab ChangeBurst(const std::string& name, Vec2 at, Color colour, float size) {
    // Runs on the root of each spawned copy, so it captures its values by copy and may outlive the
    // call that made the template.
    return {name, [at, colour, size](GameObject& root) {
                root.transform().SetPosition({at.x, at.y, 0});
                auto* ps = root.AddComponent<ParticleSystem>();
                ps->looping = false;
                ps->duration = 0.05f;
                // No steady stream: all 40 sparkles come from the single burst.
                ps->rate = 0;
                ps->burst = 40;
                ps->sprite = SvgArt::MakeSprite("art/demo/star.svg", 1, 48);
                ps->lifetime = 0.7f;
                ps->lifetimeSpread = 0.25f;
                // Speed, spread and start size all scale with the size given, so the burst keeps
                // its shape: size 10 flies at about 16 units a second with sparkles 3.8 large.
                ps->speed = size * 1.6f;
                ps->speedSpread = size * 0.6f;
                ps->spread = 360;
                ps->startSize = size * 0.38f;
                ps->endSize = 0;
                ps->startColor = colour;
                ps->endColor = Color(1, 1, 1, 0);
                ps->space = SimulationSpace::World;
                ps->sortingOrder = 100;
                // Spawned with no parent: it lets its sparkles fade, then goes.
                auto* fade = root.AddComponent<DestroyBrushPartPf>();
                fade->sys = ps;
                // Longer than the longest sparkle life, 0.7 + 0.25 = 0.95 seconds; keep it so when
                // changing the lifetimes, or sparkles could be cut off.
                fade->seconds = 1.2f;
            }};
}

}  // namespace rosalume::dressing
