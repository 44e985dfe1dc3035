/*
 * Flattens a UI tree into arrays and answers pointer queries from them. Build walks the tree depth
 * first, carrying down the world transform, the parent's size and the index of the nearest mask,
 * so list order is drawing order. Top scans from the back and All from the front; both reject by
 * world bounds first and leave the exact shape, the graphic's live flags and the mask chain to
 * Hit. bounds_ and targets_ share indexes, so they must grow together.
 */
#include "platform/ui/HitRects.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/GameObject.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectMask.h"
#include "platform/ui/RectTransform.h"

namespace rl {
namespace {

// World bounds of a local rectangle, widened a little so that rounding
// never rejects a point the exact test would take.
Rect WorldBounds(const Affine2& world, const Rect& r) {
    const Vec2 corners[4] = {world.Apply({r.x, r.y}), world.Apply({r.x + r.w, r.y}),
                             world.Apply({r.x + r.w, r.y + r.h}), world.Apply({r.x, r.y + r.h})};
    Vec2 lo = corners[0], hi = corners[0];
    for (Vec2 c : corners) {
        lo = {std::min(lo.x, c.x), std::min(lo.y, c.y)};
        hi = {std::max(hi.x, c.x), std::max(hi.y, c.y)};
    }
    // The margin grows with the coordinates, as float rounding does: bounds from (0, 0) to (200,
    // 100) get 0.02 on each side, and tiny ones at least 0.0001.
    const float pad = 1e-4f * std::max({hi.x - lo.x, hi.y - lo.y, std::fabs(lo.x), std::fabs(lo.y),
                                        std::fabs(hi.x), std::fabs(hi.y), 1.f});
    return {lo.x - pad, lo.y - pad, hi.x - lo.x + 2 * pad, hi.y - lo.y + 2 * pad};
}

bool Invertible(const Affine2& m) { return m.a * m.d - m.b * m.c != 0; }

}  // namespace

void HitRects::Build(GameObject& root) {
    bounds_.clear();
    targets_.clear();
    masks_.clear();
    Transform* parent = root.transform().parent();
    // The root resolves its size against zero, so only its sizeDelta counts, while its position
    // still includes the transforms above it.
    Visit(root, parent ? parent->LocalToWorld() : Affine2{}, false, {}, -1);
}

// The same walk the hit test made before it was cached: transforms and sizes
// carried down, inactive objects skipped, children of a mask hit only inside
// it, children of a mask that cannot be inverted never.
void HitRects::Visit(GameObject& node, const Affine2& parentWorld, bool hasParentRect, Vec2 parentSize, int mask) {
    if (!node.activeSelf()) return;
    const Transform& t = node.transform();
    const Vec3 scale = t.localScale();
    const Affine2 world = parentWorld * Affine2::Trs(t.localPosition().xy(), t.localRotation(), {scale.x, scale.y});
    RectTransform* rt = RectOf(node);
    Vec2 size{};
    Shape shape{{}, {}, mask};
    const bool invertible = Invertible(world);
    if (rt) {
        size = rt->SizeIn(hasParentRect ? parentSize : Vec2{});
        shape.rect = {-rt->pivot.x * size.x, -rt->pivot.y * size.y, size.x, size.y};
        if (invertible) shape.worldToLocal = world.Inverse();
    }
    bool masked = false;
    for (auto& c : node.components()) {
        if (c->IsDestroying()) continue;
        if (auto* g = dynamic_cast<Graphic*>(c.get())) {
            // Disabled graphics are listed too, since Hit reads enabled at query time.
            if (rt && invertible) {
                bounds_.push_back(WorldBounds(world, shape.rect));
                targets_.push_back({Ref<Graphic>(g), shape});
            }
        } else if (c->enabled() && dynamic_cast<RectMask*>(c.get()) && rt) {
            masked = true;
        }
    }
    // Only the children get the new mask; the node's own graphics keep the outer one.
    int inner = mask;
    if (masked) {
        if (!invertible) return;
        masks_.push_back({WorldBounds(world, shape.rect), shape});
        inner = static_cast<int>(masks_.size()) - 1;
    }
    for (auto& child : node.children()) Visit(*child, world, rt != nullptr, size, inner);
}

Graphic* HitRects::Hit(size_t i, Vec2 world) const {
    const Target& t = targets_[i];
    Graphic* g = t.graphic.Get();
    if (!g || g->IsDestroying() || !g->enabled() || !g->raycastTarget) return nullptr;
    if (!g->HitTestLocal(t.shape.worldToLocal.Apply(world), t.shape.rect)) return nullptr;
    // Every enclosing mask must contain the point. A mask is stored after the one above it, so the
    // indexes fall until -1 ends the walk.
    for (int m = t.shape.mask; m >= 0; m = masks_[static_cast<size_t>(m)].shape.mask) {
        const Mask& k = masks_[static_cast<size_t>(m)];
        if (!k.bounds.Contains(world) || !k.shape.rect.Contains(k.shape.worldToLocal.Apply(world))) return nullptr;
    }
    return g;
}

Graphic* HitRects::Top(Vec2 world) const {
    // The test sees i before the decrement and the body after it, so index 0 is visited and an
    // empty list ends at once.
    for (size_t i = bounds_.size(); i-- > 0;)
        if (bounds_[i].Contains(world))
            if (Graphic* g = Hit(i, world)) return g;
    return nullptr;
}

void HitRects::All(Vec2 world, std::vector<Graphic*>& out) const {
    for (size_t i = 0; i < bounds_.size(); ++i)
        if (bounds_[i].Contains(world))
            if (Graphic* g = Hit(i, world)) out.push_back(g);
}

}  // namespace rl
