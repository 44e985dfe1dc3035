#pragma once
// SpriteRenderer: draws a sprite at its object's transform, tinted by a
// colour (with alpha).
#include "platform/engine/Math.h"
#include "platform/render/Renderable.h"
#include "platform/render/Sprite.h"

namespace rl {

class SpriteRenderer : public Renderable {
public:
    // ---- fields ----
    SpritePtr sprite;  // none: draws nothing
    Color color = Color::White();
    bool flipX = false, flipY = false;

    // World-space bounding rectangle of the drawn sprite (empty without one).
    Rect WorldBounds() const;
    // World-space rectangle outside which it leaves every pixel as it was:
    // around the sprite's texels with alpha above zero, one texel wider for
    // filtering. False when it draws nothing at all.
    bool CoverageBounds(Rect& out) const;

    void Draw(DrawList& list, const Camera& camera) override;
};

}  // namespace rl
