#pragma once
// PaintTrail: the face-makeup brush's trail. It stamps its sprite along the
// path its object moves, every `spacing` world units, and keeps the stamps
// where they were laid (world space) until it is destroyed with the stroke.
#include <vector>

#include "platform/engine/Math.h"
#include "platform/render/Renderable.h"
#include "platform/render/Sprite.h"

namespace rl {

class PaintTrail : public Renderable {
public:
    // ---- fields ----
    SpritePtr sprite;      // none: draws nothing
    Color color = Color::White();
    float size = 1;        // world units across
    float spacing = 0.5f;  // world units between stamps

    // Stamps up to the object's current position (LateUpdate calls it).
    void Follow();
    const std::vector<Vec2>& stamps() const { return stamps_; }

    void Start() override;
    PaintTrail() { UseLateUpdate(); }
    void LateUpdate() override;
    void Draw(DrawList& list, const Camera& camera) override;

private:
    std::vector<Vec2> stamps_;
};

}  // namespace rl
