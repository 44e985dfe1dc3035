#pragma once
// Sprites: a rectangle of a texture placed in the world by a pivot and a
// number of texture pixels per world unit.
#include <memory>
#include <string>

#include "platform/engine/Math.h"
#include "platform/render/Texture.h"

namespace rl {

class Sprite {
public:
    // rect: texture pixels, origin bottom left. pivot: 0..1 within the rect,
    // (0.5, 0.5) is the centre. A rect reaching outside the texture is cut to
    // it (with a warning); ppu <= 0 is taken as 100 (with a warning).
    static std::shared_ptr<Sprite> Create(TexturePtr texture, Rect rect, Vec2 pivot = {0.5f, 0.5f},
                                          float pixelsPerUnit = 100.f);
    // The whole texture.
    static std::shared_ptr<Sprite> Create(TexturePtr texture, Vec2 pivot = {0.5f, 0.5f}, float pixelsPerUnit = 100.f);

    const TexturePtr& texture() const { return texture_; }
    Rect rect() const { return rect_; }
    Vec2 pivot() const { return pivot_; }
    float pixelsPerUnit() const { return ppu_; }
    std::string name;

    // Size in world units at scale 1.
    Vec2 size() const { return {rect_.w / ppu_, rect_.h / ppu_}; }
    // The sprite's rectangle in its own space (world units, pivot at 0, 0).
    Rect localBounds() const;
    // Texture coordinates of the rect: x, y lower left, w, h extent (0..1).
    Rect uv() const;

private:
    TexturePtr texture_;
    Rect rect_;
    Vec2 pivot_;
    float ppu_ = 100;
};

using SpritePtr = std::shared_ptr<Sprite>;

}  // namespace rl
