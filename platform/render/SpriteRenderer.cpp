#include "platform/render/SpriteRenderer.h"

#include <algorithm>

#include "platform/engine/GameObject.h"

namespace rl {

Rect SpriteRenderer::WorldBounds() const {
    if (!sprite) return {};
    Affine2 m = transform().LocalToWorld();
    Rect b = sprite->localBounds();
    Vec2 c[4] = {m.Apply({b.x, b.y}), m.Apply({b.x + b.w, b.y}), m.Apply({b.x + b.w, b.y + b.h}),
                 m.Apply({b.x, b.y + b.h})};
    float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
    for (auto& p : c) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

void SpriteRenderer::Draw(DrawList& list, const Camera&) {
    if (!sprite) return;
    list.DrawSprite(*sprite, transform().LocalToWorld(), color, flipX, flipY);
}

}  // namespace rl
