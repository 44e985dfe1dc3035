#pragma once
// TrailRenderer: a ribbon along the path its object has moved, with round
// joins, each point living `time` seconds. Width and colour run from start to
// end over a point's age. Points are taken after Update (LateUpdate) whenever
// the object moved at least minVertexDistance; the ribbon always reaches the
// object's current position.
#include <vector>

#include "platform/engine/Math.h"
#include "platform/render/Renderable.h"

namespace rl {

class TrailRenderer : public Renderable {
public:
    // ---- fields ----
    float time = 5;                  // seconds a point lives
    float startWidth = 0.5f, endWidth = 0.5f;  // world units
    Color startColor = Color::White(), endColor = Color::White();
    float minVertexDistance = 0.05f;  // world units
    bool emitting = true;

    void Clear();
    int positionCount() const { return static_cast<int>(points_.size()); }

    TrailRenderer() { UseLateUpdate(); }
    void LateUpdate() override;
    void Draw(DrawList& list, const Camera& camera) override;

private:
    struct Point {
        Vec2 position;
        double born;
    };
    std::vector<Point> points_;
};

}  // namespace rl
