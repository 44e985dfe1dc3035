#pragma once
// RectTransform: the rectangle of a UI element inside its parent's.
//
// The element's size follows the parent rectangle between the two anchors
// plus sizeDelta; its pivot sits at anchoredPosition from the anchor point
// (the anchors' rectangle at the pivot's fraction). The object's Transform
// carries the result: position (x, y) is written by Apply(), local scale and
// sibling order are the Transform's own. Code that moves the Transform of a
// UI element directly moves its anchoredPosition by the same amount at the
// next Apply(), so both ways of moving an element work.
//
// Units are the canvas's: screen pixels divided by the canvas scale factor.
#include <optional>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace rl {

class Canvas;
class Camera;

class RectTransform : public Component {
public:
    // ---- fields ----
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition{0, 0};
    Vec2 sizeDelta{100, 100};

    // The element's rectangle in its own space (the pivot at 0, 0).
    Rect rect() const;
    Vec2 size() const;
    // The size this element has inside a parent of the given size.
    Vec2 SizeIn(Vec2 parentSize) const;
    // The parent's RectTransform, if the parent has one.
    RectTransform* parentRect() const;

    // Setters that move the element at once (its children follow through the
    // Transform hierarchy; stretched children catch up at the next layout).
    void SetAnchoredPosition(Vec2 p);
    void SetSizeDelta(Vec2 s);
    // Sets sizeDelta so that the element is exactly this large (either axis;
    // stretched anchors included).
    void SetSize(Vec2 size);
    void SetSizeAlongAxis(int axis, float size);
    void SetAnchors(Vec2 min, Vec2 max);
    // Anchors and pivot at one point of the parent (0..1), e.g. {0, 1} top left.
    void SetAnchorsAndPivot(Vec2 point);
    // Fills the parent (stretched anchors, no offsets).
    void Stretch();

    // Sets anchoredPosition and places the element there, dropping any move
    // made through its Transform since the last placement (layout groups).
    void PlaceAt(Vec2 anchoredPosition);
    // The same when the parent's size is known (layout passes).
    void PlaceAt(Vec2 anchoredPosition, Vec2 parentSize);

    // Writes the position that the fields give into the Transform. Elements
    // without a parent rectangle keep the position they have.
    void Apply();

    // Corners in world space: bottom left, bottom right, top right, top left.
    void GetWorldCorners(Vec2 out[4]) const;
    // The root canvas this element is drawn by (null outside any canvas).
    Canvas* canvas() const;
    // Axis-aligned bounds of the corners in screen pixels (origin bottom
    // left); nullopt outside a canvas or on a canvas whose camera draws into
    // a texture.
    std::optional<Rect> ScreenRect() const;
    // A screen point in this element's own space (nullopt when the
    // transform cannot be inverted or the element is on no screen).
    std::optional<Vec2> ScreenToLocal(Vec2 screen) const;
    bool ContainsScreenPoint(Vec2 screen) const;

    // Lays out this element and everything under it: Apply(), then layout
    // groups, then the children, top down. Inactive objects are skipped.
    static void LayoutTree(GameObject& root);

private:
    void ApplyIn(Vec2 parentSize);
    static void LayoutNode(GameObject& node, bool hasParentRect, Vec2 parentSize);

    bool hasWritten_ = false;
    Vec2 lastWritten_{};
};

// Creates a UI object with a RectTransform under a parent.
GameObject* CreateUiObject(std::string name, GameObject* parent);
// The RectTransform of an object, or null.
RectTransform* RectOf(const GameObject& object);

}  // namespace rl
