#pragma once
// ScrollRect: a scroll view. Dragging moves `content` inside `viewport`
// (its own rectangle when unset) along the enabled axes. Elastic views
// stretch past their bounds with resistance and spring back; with inertia the
// content keeps moving after the finger lifts and slows down by
// decelerationRate per second. The mouse wheel over the view moves the
// content too, scrollSensitivity canvas units a step, held to the bounds as
// a drag is (clamped, or stretched with resistance when elastic). A disabled (or inactive) view ignores drags;
// disabling it mid-drag stops it at once, and a drag that began before it was
// enabled again does not move it.
//
// The drag handlers are public so that other components can pass events on
// to the view (an element inside it that takes the pointer itself).
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Object.h"
#include "platform/ui/PointerEvents.h"
#include "platform/ui/RectTransform.h"

namespace rl {

enum class ScrollMovement { Unrestricted, Elastic, Clamped };

class ScrollRect : public Component, public PointerHandler {
public:
    // ---- fields ----
    Ref<RectTransform> content;
    Ref<RectTransform> viewport;
    bool horizontal = true;
    bool vertical = true;
    ScrollMovement movementType = ScrollMovement::Elastic;
    float elasticity = 0.1f;        // seconds the spring takes, roughly
    bool inertia = true;
    float decelerationRate = 0.135f;  // velocity kept after one second
    // A desktop wheel step scrolls about three lines of text; this is as far.
    float scrollSensitivity = 40;
    Vec2 velocity{};                // canvas units per second
    Event<Vec2> onValueChanged;     // normalized position

    bool dragging() const { return dragging_; }
    // 0..1 per axis: 0 shows the left (bottom) end of the content.
    Vec2 normalizedPosition();
    void SetNormalizedPosition(Vec2 p);
    // Stops the content where it is (no more inertia).
    void StopMovement() { velocity = {}; }

    // ---- handlers ----
    void OnInitializePotentialDrag(PointerEventData& data);
    void OnBeginDrag(PointerEventData& data);
    void OnDrag(PointerEventData& data);
    void OnEndDrag(PointerEventData& data);
    void OnScroll(PointerEventData& data);

    ScrollRect() { UseLateUpdate(); }
    void LateUpdate() override;
    void OnEnable() override;
    void OnDisable() override;
    bool Handles(PointerEventKind kind) const override;
    void OnPointerEvent(PointerEventKind kind, PointerEventData& data) override;

    // How far the content must move to be back inside its bounds, for a
    // content moved by delta (exposed for tests).
    Vec2 CalculateOffset(Vec2 delta);

private:
    RectTransform* viewRect() const;
    void UpdateBounds();
    // Where the content may go when asked to `position`: inside its bounds
    // when clamped, stretched with resistance past them when elastic.
    Vec2 Constrained(Vec2 position);
    void SetContentPosition(Vec2 p);
    static float RubberDelta(float overStretching, float viewSize);

    Rect viewBounds_{}, contentBounds_{};
    Vec2 pointerStart_{}, contentStart_{};
    Vec2 prevPosition_{};
    Rect prevViewBounds_{}, prevContentBounds_{};
    bool hasPrev_ = false;
    bool dragging_ = false;
    bool scrolling_ = false;
};

}  // namespace rl
