/*
 * Keeps a registry of live canvases, and lays out, draws and collects hit rectangles for the tree
 * under each root one. UpdateLayout skips its work while the canvas's Placement and dirty mark are
 * unchanged, and hitRects caches against a snapshot of the same kind. Drawing splits on
 * eventCamera: a canvas with a camera is drawn through Draw, the others by one shared screen pass.
 * Both paths call UpdateLayout before DrawTree, so changes made after LateUpdate still show.
 * TopFirst gives the order for hit tests.
 */
#include "platform/ui/Canvas.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/engine/GameObject.h"
#include "platform/render/Camera.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectMask.h"
#include "platform/ui/RectTransform.h"

namespace rl {
namespace {

// Holds raw pointers in construction order; the constructor adds and the destructor removes, so no
// entry outlives its canvas.
std::vector<Canvas*>& Registry() {
    static std::vector<Canvas*> canvases;
    return canvases;
}

// The one screen pass that draws every overlay canvas, in sorting order.
// The pass holds a token that dies with it (and with its renderer), which
// tells when it must be registered again: a renderer's address may well be
// reused by the next one.
struct OverlayPass {
    std::weak_ptr<int> alive;
};
OverlayPass& Pass() {
    static OverlayPass pass;
    return pass;
}

bool IsOverlay(const Canvas& c) { return c.eventCamera() == nullptr; }

void DrawOverlays(DrawList& list) {
    std::vector<Canvas*> overlays;
    for (Canvas* c : Canvas::RootCanvases())
        if (IsOverlay(*c)) overlays.push_back(c);
    // Stable, so canvases equal in layer and order keep their creation order and the later one is
    // drawn on top.
    std::stable_sort(overlays.begin(), overlays.end(), [](const Canvas* a, const Canvas* b) {
        if (a->sortingLayer != b->sortingLayer) return a->sortingLayer < b->sortingLayer;
        return a->sortingOrder < b->sortingOrder;
    });
    for (Canvas* c : overlays) {
        c->UpdateLayout();
        c->DrawTree(list);
    }
}

std::optional<Rect> Intersect(std::optional<Rect> a, Rect b) {
    if (!a) return b;
    float x0 = std::max(a->x, b.x), y0 = std::max(a->y, b.y);
    float x1 = std::min(a->x + a->w, b.x + b.w), y1 = std::min(a->y + a->h, b.y + b.h);
    // Rectangles that do not meet give a size of 0, not a negative one: spans 0 to 10 and 20 to 30
    // give x0 = 20, x1 = 10 and a width of 0. The result is never nullopt, which would mean no
    // clip.
    return Rect{x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)};
}

// Target-pixel bounds of a mask element drawn by this canvas.
Rect MaskPixels(const Canvas& canvas, const RectTransform& rt) {
    Vec2 corners[4];
    rt.GetWorldCorners(corners);
    Vec2 lo{1e30f, 1e30f}, hi{-1e30f, -1e30f};
    for (Vec2 w : corners) {
        Vec2 s = canvas.WorldToScreen(w);
        lo = {std::min(lo.x, s.x), std::min(lo.y, s.y)};
        hi = {std::max(hi.x, s.x), std::max(hi.y, s.y)};
    }
    // This is the upright box around the four corners, so a rotated mask clips to its bounds and
    // not to its own edges.
    return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

// A node's own graphics come before its children, which therefore cover them, and are drawn under
// the inherited clip: a mask limits only what is below its node.
void DrawNode(const Canvas& canvas, GameObject& node, DrawList& list, std::optional<Rect> clip) {
    if (!node.activeInHierarchy()) return;
    for (auto* g : node.GetComponents<Graphic>())
        if (g->enabled()) g->DrawUi(list, canvas);
    if (node.children().empty()) return;
    std::optional<Rect> inner = clip;
    auto* mask = node.GetComponent<RectMask>();
    auto* rt = RectOf(node);
    if (mask && mask->enabled() && rt) {
        inner = Intersect(clip, MaskPixels(canvas, *rt));
        list.SetClip(inner);
    }
    for (auto& child : node.children()) DrawNode(canvas, *child, list, inner);
    if (inner != clip) list.SetClip(clip);
}

}  // namespace

Canvas::Canvas() {
    UseLateUpdate();
    Registry().push_back(this);
}

Canvas::~Canvas() {
    auto& r = Registry();
    r.erase(std::remove(r.begin(), r.end(), this), r.end());
}

void Canvas::Awake() {
    if (!GetComponent<RectTransform>()) gameObject().AddComponent<RectTransform>();
}

void Canvas::OnEnable() { EnsureOverlayPass(); }

void Canvas::LateUpdate() {
    // Tried again every frame, because there may have been no renderer at OnEnable, or a new one
    // may have replaced it since.
    EnsureOverlayPass();
    if (isRootCanvas()) UpdateLayout();
}

void Canvas::EnsureOverlayPass() {
    Renderer* r = Renderer::Current();
    OverlayPass& p = Pass();
    if (!r || !p.alive.expired()) return;
    auto token = std::make_shared<int>(0);
    p.alive = token;
    // The lambda's copy of the token is what keeps it alive after this function returns. Without
    // the capture, alive would expire at once and another pass would be added on every call.
    r->AddScreenPass(Renderer::Pass::ScreenUi, 0, [token](DrawList& list) {
        (void)token;
        DrawOverlays(list);
    });
}

bool Canvas::isRootCanvas() const {
    for (GameObject* g = gameObject().parent(); g; g = g->parent())
        if (g->GetComponent<Canvas>()) return false;
    return true;
}

Camera* Canvas::eventCamera() const {
    if (renderMode != CanvasRenderMode::ScreenSpaceCamera) return nullptr;
    Camera* cam = worldCamera.Get();
    return cam && cam->isActiveAndEnabled() ? cam : nullptr;
}

Vec2 Canvas::PixelSize() const {
    if (Camera* cam = eventCamera()) return cam->pixelSize();
    return Renderer::ViewSize();
}

bool Canvas::onScreen() const {
    Camera* cam = eventCamera();
    return !cam || !cam->targetTexture;
}

float Canvas::ScaleFactor() const {
    if (scaleMode == CanvasScaleMode::ConstantPixelSize || referenceResolution.x <= 0 || referenceResolution.y <= 0)
        return scaleFactor > 0 ? scaleFactor : 1;
    Vec2 px = PixelSize();
    if (px.x <= 0 || px.y <= 0) return 1;
    float logW = std::log2(px.x / referenceResolution.x);
    float logH = std::log2(px.y / referenceResolution.y);
    // Blending logarithms makes doubling and halving cancel out. With a 1920x1080 reference and
    // 3840x540 pixels, logW is 1 and logH is -1, so a match of 0.5 gives 2^0 = 1, where a plain
    // average of 2 and 0.5 would give 1.25.
    return std::exp2(Lerp(logW, logH, Clamp01(matchWidthOrHeight)));
}

Vec2 Canvas::ScreenToWorld(Vec2 screen) const {
    if (Camera* cam = eventCamera()) return cam->ScreenToWorldPoint({screen.x, screen.y, planeDistance}).xy();
    return screen;
}

Vec2 Canvas::WorldToScreen(Vec2 world) const {
    if (Camera* cam = eventCamera()) return cam->WorldToScreenPoint({world.x, world.y, 0}).xy();
    return world;
}

// Anything new that the layout comes to depend on outside the tree must be recorded here as well,
// or UpdateLayout will keep a stale result.
Canvas::Placement Canvas::CurrentPlacement() const {
    Placement p;
    p.scale = ScaleFactor();
    p.pixels = PixelSize();
    if (Camera* cam = eventCamera()) {
        p.camera = cam;
        p.onScreen = !cam->targetTexture;
        p.cameraPosition = cam->transform().position();
        p.cameraSize = cam->orthographicSize;
        p.planeDistance = planeDistance;
    }
    if (Transform* parent = transform().parent()) {
        Affine2 m = parent->LocalToWorld();
        const float values[6] = {m.a, m.b, m.c, m.d, m.tx, m.ty};
        std::copy(std::begin(values), std::end(values), std::begin(p.parent));
    }
    return p;
}

void Canvas::UpdateLayout() {
    auto* rt = GetComponent<RectTransform>();
    if (!rt || !isRootCanvas()) return;
    const Placement now = CurrentPlacement();
    // While tracked_ is false the dirty mark can't be relied on, so the layout runs on every call.
    if (tracked_ && !rt->dirty() && laidOut_ == now) return;
    float scale = now.scale;
    Vec2 px = now.pixels;
    rt->anchorMin = rt->anchorMax = rt->pivot = {0.5f, 0.5f};
    rt->anchoredPosition = {};
    rt->sizeDelta = {px.x / scale, px.y / scale};

    // Screen pixels to world units, and where the screen's centre is.
    float unitsPerPixel = 1;
    Vec3 centre{px.x / 2, px.y / 2, 0};
    if (Camera* cam = eventCamera()) {
        // The view is twice orthographicSize high: a size of 5 over 1000 pixels gives 0.01 world
        // units per pixel.
        unitsPerPixel = px.y > 0 ? 2 * cam->orthographicSize / px.y : 1;
        Vec3 cp = cam->transform().position();
        centre = {cp.x, cp.y, cp.z + planeDistance};
    }
    Transform& t = transform();
    Vec3 parentScale{1, 1, 1};
    if (Transform* p = t.parent()) parentScale = p->lossyScale();
    float s = scale * unitsPerPixel;
    // Dividing by the parent's scale cancels it, so the canvas ends up at s in the world; a parent
    // scale of 0 is left out of the division.
    t.SetLocalScale({parentScale.x ? s / parentScale.x : s, parentScale.y ? s / parentScale.y : s, 1});
    t.SetRotation(0);
    t.SetPosition(centre);
    tracked_ = RectTransform::LayoutTree(gameObject());
    laidOut_ = now;
    hitsStale_ = true;
    ++layouts_;
}

const HitRects& Canvas::hitRects() {
    auto* rt = GetComponent<RectTransform>();
    const Placement now = CurrentPlacement();
    // This does not call UpdateLayout; EventSystem runs UpdateAll before the hit tests of a press,
    // release or scroll.
    if (hitsStale_ || !tracked_ || !rt || rt->dirty() || hitsAt_ != now) {
        hits_.Build(gameObject());
        hitsAt_ = now;
        hitsStale_ = false;
        ++hitBuilds_;
    }
    return hits_;
}

std::vector<Canvas*> Canvas::RootCanvases() {
    std::vector<Canvas*> out;
    for (Canvas* c : Registry())
        if (c->isActiveAndEnabled() && c->isRootCanvas()) out.push_back(c);
    return out;
}

void Canvas::UpdateAll() {
    for (Canvas* c : RootCanvases()) c->UpdateLayout();
}

std::vector<Canvas*> Canvas::TopFirst() {
    std::vector<Canvas*> out;
    TopFirst(out);
    return out;
}

namespace {
// A stable sort for the few canvases a scene has, without the buffer
// std::stable_sort asks the heap for on every call.
template <class It, class Less>
void InsertionSort(It first, It last, Less less) {
    // Only a strictly smaller element moves forward, so equal ones keep their order.
    for (It i = first; i != last; ++i)
        for (It j = i; j != first && less(*j, *(j - 1)); --j) std::iter_swap(j, j - 1);
}
}  // namespace

void Canvas::TopFirst(std::vector<Canvas*>& out) {
    // Drawing order, bottom first: the canvases of cameras, then the
    // overlays above them; the list is then reversed.
    out.clear();
    for (Canvas* c : Registry())
        if (c->isActiveAndEnabled() && c->isRootCanvas() && c->onScreen() && !IsOverlay(*c)) out.push_back(c);
    // An index, not an iterator, since the push_backs that follow may move the storage.
    const auto firstOverlay = static_cast<std::ptrdiff_t>(out.size());
    for (Canvas* c : Registry())
        if (c->isActiveAndEnabled() && c->isRootCanvas() && c->onScreen() && IsOverlay(*c)) out.push_back(c);
    InsertionSort(out.begin(), out.begin() + firstOverlay, [](const Canvas* a, const Canvas* b) {
        // Every canvas in this front part has passed !IsOverlay, so eventCamera is not null here.
        float da = a->eventCamera()->depth, db = b->eventCamera()->depth;
        if (da != db) return da < db;
        if (a->sortingLayer != b->sortingLayer) return a->sortingLayer < b->sortingLayer;
        if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
        return a->creationIndex() < b->creationIndex();
    });
    InsertionSort(out.begin() + firstOverlay, out.end(), [](const Canvas* a, const Canvas* b) {
        if (a->sortingLayer != b->sortingLayer) return a->sortingLayer < b->sortingLayer;
        return a->sortingOrder < b->sortingOrder;
    });
    // Ties are reversed too: of two equal overlays the later created comes first, matching
    // DrawOverlays, which draws it last.
    std::reverse(out.begin(), out.end());
}

void Canvas::Draw(DrawList& list, const Camera& camera) {
    // An overlay's eventCamera is null and never equals &camera, so it is not drawn here as well
    // as in the screen pass.
    if (!isRootCanvas() || eventCamera() != &camera) return;
    UpdateLayout();
    DrawTree(list);
}

void Canvas::DrawTree(DrawList& list) { DrawNode(*this, gameObject(), list, std::nullopt); }

}  // namespace rl
