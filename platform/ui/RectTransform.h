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
//
// Layout and hit rectangles are cached per canvas. An element is marked
// dirty, with every element above it, by whatever can move, size, show, hide
// or reorder it: an assignment to one of its fields, a change of its
// Transform, its active flag, its parent, its children or their order, or
// its components. A canvas lays out again only when it is dirty or its
// screen or scale changed. The fields are assigned whole (their coordinates
// read only), so no change slips past the mark.
#include <optional>

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Math.h"

namespace rl {

class Canvas;
class Camera;
class RectTransform;

// A Vec2 field of a RectTransform: reads as a Vec2, and an assignment that
// changes it marks its element dirty.
class RectField : public Vec2 {
public:
    RectField(RectTransform* owner, Vec2 v) : Vec2(v), owner_(owner) {}
    // Read-only coordinates: a field is assigned whole, so that every change
    // marks its element (writing one coordinate would slip past the mark).
    const float& x = Vec2::x;
    const float& y = Vec2::y;
    RectField(const RectField&) = delete;
    RectField& operator=(const RectField& o) { return *this = static_cast<const Vec2&>(o); }
    RectField& operator=(Vec2 v);
    RectField& operator+=(Vec2 v) { return *this = static_cast<const Vec2&>(*this) + v; }
    RectField& operator-=(Vec2 v) { return *this = static_cast<const Vec2&>(*this) - v; }

private:
    RectTransform* owner_;
};

class RectTransform : public Component, public TransformWatcher {
public:
    RectTransform() = default;
    ~RectTransform() override;

    // ---- fields ----
    RectField anchorMin{this, {0.5f, 0.5f}};
    RectField anchorMax{this, {0.5f, 0.5f}};
    RectField pivot{this, {0.5f, 0.5f}};
    RectField anchoredPosition{this, {0, 0}};
    RectField sizeDelta{this, {100, 100}};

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
    // False when an active object in the tree has no RectTransform: nothing
    // marks a change of its Transform, so the tree's cache cannot be trusted.
    static bool LayoutTree(GameObject& root);

    // Marks this element and the elements above it as needing layout (what
    // layout groups whose settings changed, and code that changes what the
    // marks do not see, call).
    void MarkDirty();
    // Something under this element changed since it was last laid out.
    bool dirty() const { return dirty_; }
    void OnTransformChanged() override { MarkDirty(); }

private:
    void ApplyIn(Vec2 parentSize);
    static bool LayoutNode(GameObject& node, bool hasParentRect, Vec2 parentSize);

    bool hasWritten_ = false;
    Vec2 lastWritten_{};
    bool dirty_ = true;
};

// Creates a UI object with a RectTransform under a parent.
GameObject* CreateUiObject(std::string name, GameObject* parent);
// The RectTransform of an object, or null.
RectTransform* RectOf(const GameObject& object);

}  // namespace rl
