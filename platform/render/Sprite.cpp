/*
 * Builds sprites whose rect is cut to their texture, then derives world-unit bounds and texture
 * coordinates from that stored rect.
 */
#include "platform/render/Sprite.h"

#include <algorithm>

#include "platform/engine/Log.h"

namespace rl {

std::shared_ptr<Sprite> Sprite::Create(TexturePtr texture, Rect rect, Vec2 pivot, float pixelsPerUnit) {
    if (!texture) {
        Log::Error("Sprite::Create: no texture");
        return nullptr;
    }
    auto s = std::make_shared<Sprite>();
    float tw = static_cast<float>(texture->width()), th = static_cast<float>(texture->height());
    Rect r = rect;
    r.x = Clamp(r.x, 0, tw);
    r.y = Clamp(r.y, 0, th);
    // The far edge is clamped from the rect as asked for, not from the moved r.x: x -10, w 50 on a
    // texture 32 wide ends at 40, cut to 32, so r gets x 0, w 32. A rect wholly past the right
    // edge ends with zero width.
    r.w = Clamp(rect.x + rect.w, 0, tw) - r.x;
    r.h = Clamp(rect.y + rect.h, 0, th) - r.y;
    if (!(r == rect)) Log::Warning("Sprite::Create: rect {}x{} at ({}, {}) cut to the {}x{} texture", rect.w, rect.h,
                                   rect.x, rect.y, texture->width(), texture->height());
    // Negated so that NaN is replaced too; size() divides by this value.
    if (!(pixelsPerUnit > 0)) {
        Log::Warning("Sprite::Create: pixels per unit {} taken as 100", pixelsPerUnit);
        pixelsPerUnit = 100;
    }
    s->name = texture->name;
    s->texture_ = std::move(texture);
    s->rect_ = r;
    s->pivot_ = pivot;
    s->ppu_ = pixelsPerUnit;
    return s;
}

std::shared_ptr<Sprite> Sprite::Create(TexturePtr texture, Vec2 pivot, float pixelsPerUnit) {
    if (!texture) return Create(nullptr, Rect{}, pivot, pixelsPerUnit);
    Rect whole{0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height())};
    return Create(std::move(texture), whole, pivot, pixelsPerUnit);
}

Rect Sprite::localBounds() const {
    Vec2 s = size();
    // Pivot (0.5, 0.5) on a 2x1 sprite gives {-1, -0.5, 2, 1}.
    return {-pivot_.x * s.x, -pivot_.y * s.y, s.x, s.y};
}

Rect Sprite::uv() const {
    float tw = static_cast<float>(texture_->width()), th = static_cast<float>(texture_->height());
    return {rect_.x / tw, rect_.y / th, rect_.w / tw, rect_.h / th};
}

}  // namespace rl
