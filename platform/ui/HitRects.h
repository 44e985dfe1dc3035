#pragma once
// HitRects: a canvas's hit-testable graphics as flat data, so that finding
// what lies under the pointer is one scan instead of a walk of the tree.
//
// Built from the tree as it stands, in drawing order: for each enabled
// graphic the world bounds of its rectangle (a quick reject), the inverse of
// its world transform and its rectangle (the exact test, through the
// graphic's HitTestLocal), and the chain of masks above it. What a tap may
// change without marking the tree (raycastTarget, enabled, being destroyed)
// is read from the graphic itself when the bounds contain the point.
#include <vector>

#include "platform/engine/Math.h"
#include "platform/engine/Object.h"

namespace rl {

class GameObject;
class Graphic;

class HitRects {
public:
    // Rebuilds the list for the tree under root.
    void Build(GameObject& root);
    // The top-most graphic whose shape contains the world point (null: none).
    Graphic* Top(Vec2 world) const;
    // Every graphic containing the point, in drawing order (bottom first).
    void All(Vec2 world, std::vector<Graphic*>& out) const;
    size_t size() const { return bounds_.size(); }

private:
    struct Shape {
        Affine2 worldToLocal;
        Rect rect;
        int mask = -1;  // the nearest mask above, or -1
    };
    struct Target {
        Ref<Graphic> graphic;
        Shape shape;
    };
    struct Mask {
        Rect bounds;
        Shape shape;  // mask: the mask above this one
    };

    void Visit(GameObject& node, const Affine2& parentWorld, bool hasParentRect, Vec2 parentSize, int mask);
    Graphic* Hit(size_t i, Vec2 world) const;

    // Kept apart from the rest so the scan reads only these.
    std::vector<Rect> bounds_;
    std::vector<Target> targets_;
    std::vector<Mask> masks_;
};

}  // namespace rl
