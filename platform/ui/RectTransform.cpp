/*
 * Turns anchors, pivot and offsets into a size and a Transform position, and tracks which elements
 * need layout. A field assignment that changes its value marks the element and those above it; the
 * setters that move an element at once go through Apply, which finds the parent's size and leaves
 * the writing to ApplyIn. LayoutTree does this for a whole subtree, passing sizes down.
 * hasWritten_ and lastWritten_ link one placement to the next, so that a direct Transform move
 * made in between is folded into anchoredPosition.
 */
#include "platform/ui/RectTransform.h"

#include <algorithm>

#include "platform/engine/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/LayoutGroup.h"

namespace rl {

RectTransform* RectOf(const GameObject& object) { return object.GetComponent<RectTransform>(); }

GameObject* CreateUiObject(std::string name, GameObject* parent) {
    GameObject* g = GameObject::Create(std::move(name), parent);
    g->AddComponent<RectTransform>();
    return g;
}

RectField& RectField::operator=(Vec2 v) {
    // Assigning an equal value leaves the marks alone, so a layout that changes nothing does not
    // dirty the canvas through its fields.
    if (v == static_cast<const Vec2&>(*this)) return *this;
    static_cast<Vec2&>(*this) = v;
    owner_->MarkDirty();
    return *this;
}

RectTransform::~RectTransform() {
    Transform& t = gameObject().transform();
    // The watcher is cleared only if it is still this element, so that the Transform keeps no
    // pointer to a destroyed one and another watcher stays in place.
    if (t.watcher() == this) t.SetWatcher(nullptr);
}

// Marks up to the first element already marked: an element is marked only
// while everything above it is (layout clears children before parents).
void RectTransform::MarkDirty() {
    // The element's own flag is no reason to stop: a new element starts dirty while those above it
    // may be clean.
    dirty_ = true;
    for (GameObject* g = gameObject().parent(); g; g = g->parent()) {
        auto* rt = dynamic_cast<RectTransform*>(g->transform().watcher());
        // An object without a RectTransform as watcher holds no mark, but the elements above it
        // still need theirs.
        if (!rt) continue;
        if (rt->dirty_) return;
        rt->dirty_ = true;
    }
}

RectTransform* RectTransform::parentRect() const {
    GameObject* p = gameObject().parent();
    // Only the direct parent counts: a plain object in between cuts the chain, and the element
    // then sizes itself against zero.
    return p ? RectOf(*p) : nullptr;
}

Vec2 RectTransform::SizeIn(Vec2 parentSize) const {
    // In a parent 800 wide, anchors 0 to 1 with sizeDelta -20 give 780; equal anchors give
    // sizeDelta alone.
    return {parentSize.x * (anchorMax.x - anchorMin.x) + sizeDelta.x,
            parentSize.y * (anchorMax.y - anchorMin.y) + sizeDelta.y};
}

Vec2 RectTransform::size() const {
    Vec2 parentSize{};
    if (RectTransform* p = parentRect()) parentSize = p->size();
    return SizeIn(parentSize);
}

Rect RectTransform::rect() const {
    Vec2 s = size();
    return {-pivot.x * s.x, -pivot.y * s.y, s.x, s.y};
}

void RectTransform::SetAnchoredPosition(Vec2 p) {
    // Unlike PlaceAt, this keeps a Transform move that is still pending: Apply adds it on top of
    // p.
    anchoredPosition = p;
    Apply();
}

void RectTransform::PlaceAt(Vec2 p) {
    anchoredPosition = p;
    hasWritten_ = false;
    Apply();
}

void RectTransform::PlaceAt(Vec2 p, Vec2 parentSize) {
    anchoredPosition = p;
    // Makes ApplyIn skip its check for an outside move, which would otherwise shift the element
    // away from p.
    hasWritten_ = false;
    ApplyIn(parentSize);
}

void RectTransform::SetSizeDelta(Vec2 s) {
    sizeDelta = s;
    Apply();
}

void RectTransform::SetSizeAlongAxis(int axis, float wanted) {
    Vec2 parentSize{};
    if (RectTransform* p = parentRect()) parentSize = p->size();
    Vec2 s = sizeDelta;
    // SizeIn solved for sizeDelta: 300 wanted in a parent 400 wide with anchors 0 to 0.5 needs 300
    // - 200 = 100. The Transform is not written here.
    if (axis == 0) s.x = wanted - parentSize.x * (anchorMax.x - anchorMin.x);
    else s.y = wanted - parentSize.y * (anchorMax.y - anchorMin.y);
    sizeDelta = s;
}

void RectTransform::SetSize(Vec2 s) {
    SetSizeAlongAxis(0, s.x);
    SetSizeAlongAxis(1, s.y);
    Apply();
}

void RectTransform::SetAnchors(Vec2 min, Vec2 max) {
    anchorMin = min;
    anchorMax = max;
    Apply();
}

void RectTransform::SetAnchorsAndPivot(Vec2 point) {
    anchorMin = anchorMax = pivot = point;
    Apply();
}

void RectTransform::Stretch() {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    sizeDelta = {0, 0};
    anchoredPosition = {0, 0};
    Apply();
}

void RectTransform::Apply() {
    if (RectTransform* p = parentRect()) ApplyIn(p->size());
}

void RectTransform::ApplyIn(Vec2 parentSize) {
    RectTransform* p = parentRect();
    if (!p) return;
    Transform& t = transform();
    Vec3 local = t.localPosition();
    // Someone moved the Transform since we last placed it: keep the move.
    if (hasWritten_ && (local.x != lastWritten_.x || local.y != lastWritten_.y))
        anchoredPosition += Vec2{local.x - lastWritten_.x, local.y - lastWritten_.y};
    Rect pr{-p->pivot.x * parentSize.x, -p->pivot.y * parentSize.y, parentSize.x, parentSize.y};
    // The anchor point in the parent's space, whose origin is the parent's pivot. For a parent 200
    // wide with a centred pivot, pr.x is -100, so anchors at 1 give 100 and anchors 0 to 1 with
    // pivot 0.5 give 0. The element's own size plays no part.
    Vec2 ref{pr.x + pr.w * (anchorMin.x + (anchorMax.x - anchorMin.x) * pivot.x),
             pr.y + pr.h * (anchorMin.y + (anchorMax.y - anchorMin.y) * pivot.y)};
    Vec2 pos = ref + anchoredPosition;
    t.SetLocalPosition({pos.x, pos.y, local.z});
    // Remembers x and y as written, for the next call to compare with; z is passed through and not
    // tracked.
    lastWritten_ = pos;
    hasWritten_ = true;
}

void RectTransform::GetWorldCorners(Vec2 out[4]) const {
    Rect r = rect();
    Affine2 m = transform().LocalToWorld();
    out[0] = m.Apply({r.x, r.y});
    out[1] = m.Apply({r.x + r.w, r.y});
    out[2] = m.Apply({r.x + r.w, r.y + r.h});
    out[3] = m.Apply({r.x, r.y + r.h});
}

Canvas* RectTransform::canvas() const {
    Canvas* found = nullptr;
    // The walk does not stop at the first canvas, so with nested ones the outermost wins.
    for (GameObject* g = &gameObject(); g; g = g->parent())
        if (auto* c = g->GetComponent<Canvas>()) found = c;
    return found;
}

std::optional<Rect> RectTransform::ScreenRect() const {
    Canvas* c = canvas();
    if (!c || !c->onScreen()) return std::nullopt;
    Vec2 corners[4];
    GetWorldCorners(corners);
    Vec2 lo{1e30f, 1e30f}, hi{-1e30f, -1e30f};
    // A rotated element can have any corner as its extreme, so all four are compared.
    for (Vec2 w : corners) {
        Vec2 s = c->WorldToScreen(w);
        lo = {std::min(lo.x, s.x), std::min(lo.y, s.y)};
        hi = {std::max(hi.x, s.x), std::max(hi.y, s.y)};
    }
    return Rect{lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

std::optional<Vec2> RectTransform::ScreenToLocal(Vec2 screen) const {
    Canvas* c = canvas();
    if (!c) return std::nullopt;
    Affine2 m = transform().LocalToWorld();
    // A zero scale on either axis makes the determinant zero, and no inverse exists.
    if (m.a * m.d - m.b * m.c == 0) return std::nullopt;
    return m.Inverse().Apply(c->ScreenToWorld(screen));
}

bool RectTransform::ContainsScreenPoint(Vec2 screen) const {
    auto local = ScreenToLocal(screen);
    return local && rect().Contains(*local);
}

bool RectTransform::LayoutTree(GameObject& root) {
    // Starting from the parent's real size lets a subtree be laid out on its own.
    RectTransform* parent = root.parent() ? RectOf(*root.parent()) : nullptr;
    return LayoutNode(root, parent != nullptr, parent ? parent->size() : Vec2{});
}

// Top down, each element placed in its parent's size as just computed, so
// no element walks up the tree for it.
bool RectTransform::LayoutNode(GameObject& node, bool hasParentRect, Vec2 parentSize) {
    // Returns true so that a skipped object without a RectTransform does not make the whole tree
    // count as untracked.
    if (!node.activeInHierarchy()) return true;
    RectTransform* rt = RectOf(node);
    bool tracked = rt != nullptr;
    if (rt && hasParentRect) rt->ApplyIn(parentSize);
    const Vec2 inParent = hasParentRect ? parentSize : Vec2{};
    Vec2 own = rt ? rt->SizeIn(inParent) : Vec2{};
    bool grouped = false;
    for (auto& c : node.components())
        if (auto* group = dynamic_cast<LayoutGroup*>(c.get()); group && !c->IsDestroying() && group->isActiveAndEnabled()) {
            group->LayoutIn(own);
            grouped = true;
        }
    if (grouped && rt) own = rt->SizeIn(inParent);  // a fitting group may have resized it
    // The call stands left of && so that every child is laid out even after one has returned
    // false.
    for (auto& child : node.children()) tracked = LayoutNode(*child, rt != nullptr, own) && tracked;
    // Children first, so a mark made meanwhile below still finds this one set.
    if (rt) rt->dirty_ = false;
    return tracked;
}

}  // namespace rl
