/*
 * Finds where a sprite lands in the game view by taking its world box and passing two opposite
 * corners through the screen camera that draws last over its layer.
 */
#include "platform/render/ScreenBounds.h"

#include <algorithm>

#include "platform/engine/GameObject.h"
#include "platform/render/Camera.h"
#include "platform/render/SpriteRenderer.h"

namespace rl {

Camera* ScreenCameraFor(int layer) {
    Camera* best = nullptr;
    for (Camera* c : Camera::all()) {
        if (!c->isActiveAndEnabled() || c->targetTexture || !c->Sees(layer)) continue;
        if (!best || c->depth >= best->depth) best = c;  // the later of equal depths draws last
    }
    return best;
}

std::optional<Rect> SpriteScreenRect(const GameObject& object) {
    if (!object.activeInHierarchy()) return std::nullopt;
    auto* sr = object.GetComponent<SpriteRenderer>();
    if (!sr || !sr->sprite || !sr->enabled()) return std::nullopt;
    Camera* cam = ScreenCameraFor(object.layer());
    if (!cam) return std::nullopt;
    Rect w = sr->WorldBounds();
    Vec3 a = cam->WorldToScreenPoint({w.x, w.y, 0});
    Vec3 b = cam->WorldToScreenPoint({w.x + w.w, w.y + w.h, 0});
    // The corners can come out swapped, so the smaller coordinate is the origin and the size is
    // the absolute difference: x of 300 and 200 gives x 200, width 100.
    return Rect{std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
}

}  // namespace rl
