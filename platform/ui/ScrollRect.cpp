/*
 * Drags, wheel steps and the per-frame step move the content through SetContentPosition, which
 * holds disabled axes still and remeasures after a move. UpdateBounds puts the view's and the
 * content's boxes into the view's local space; CalculateOffset compares those stored boxes, so
 * they must be fresh before it runs. A drag works from positions saved at its start, while
 * LateUpdate learns the speed from the content's movement between frames and, once the drag ends,
 * spends it as inertia or springs the content back.
 */
#include "platform/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/engine/Time.h"

namespace rl {
namespace {

float Get(Vec2 v, int axis) { return axis == 0 ? v.x : v.y; }
void Set(Vec2& v, int axis, float value) { (axis == 0 ? v.x : v.y) = value; }
float Min(Rect r, int axis) { return axis == 0 ? r.x : r.y; }
float Max(Rect r, int axis) { return axis == 0 ? r.x + r.w : r.y + r.h; }
float Size(Rect r, int axis) { return axis == 0 ? r.w : r.h; }

// A critically damped spring towards target (the usual smooth-damp step).
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
    // Keeps the division below finite when the smoothing time is zero.
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2.f / smoothTime;
    float x = omega * dt;
    // Approximates e to the power -x: it falls from 1 towards 0 as dt grows, so a long frame damps
    // the motion more instead of making it diverge.
    float exp = 1.f / (1.f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * exp;
    float output = target + (change + temp) * exp;
    // Do not overshoot.
    if ((target - current > 0) == (output > target)) {
        output = target;
        velocity = dt > 0 ? (output - target) / dt : 0;
    }
    return output;
}

}  // namespace

RectTransform* ScrollRect::viewRect() const {
    if (RectTransform* v = viewport.Get()) return v;
    return GetComponent<RectTransform>();
}

bool ScrollRect::Handles(PointerEventKind kind) const { return IsDragKind(kind) || kind == PointerEventKind::Scroll; }

void ScrollRect::OnPointerEvent(PointerEventKind kind, PointerEventData& data) {
    switch (kind) {
        case PointerEventKind::InitializePotentialDrag: OnInitializePotentialDrag(data); break;
        case PointerEventKind::BeginDrag: OnBeginDrag(data); break;
        case PointerEventKind::Drag: OnDrag(data); break;
        case PointerEventKind::EndDrag: OnEndDrag(data); break;
        case PointerEventKind::Scroll: OnScroll(data); break;
        default: break;
    }
}

// With no previous frame, the next LateUpdate just records where things stand: no event for
// changes made while disabled, and no speed computed across the gap.
void ScrollRect::OnEnable() { hasPrev_ = false; }

void ScrollRect::OnDisable() {
    dragging_ = false;
    scrolling_ = false;
    velocity = {};
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData&) {
    if (!isActiveAndEnabled()) return;
    velocity = {};
}

void ScrollRect::OnBeginDrag(PointerEventData& data) {
    if (!isActiveAndEnabled() || !content) return;
    RectTransform* view = viewRect();
    if (!view) return;
    UpdateBounds();
    auto local = view->ScreenToLocal(data.position);
    if (!local) return;
    pointerStart_ = *local;
    contentStart_ = content->anchoredPosition;
    dragging_ = true;
}

void ScrollRect::OnEndDrag(PointerEventData&) { dragging_ = false; }

void ScrollRect::OnDrag(PointerEventData& data) {
    if (!dragging_ || !isActiveAndEnabled() || !content) return;
    RectTransform* view = viewRect();
    auto local = view ? view->ScreenToLocal(data.position) : std::nullopt;
    if (!local) return;
    UpdateBounds();
    // The target is rebuilt from the start of the drag instead of adding up steps, so resistance
    // applies once to the whole stretch and moving the pointer back retraces the same path.
    SetContentPosition(Constrained(contentStart_ + (*local - pointerStart_)));
}

void ScrollRect::OnScroll(PointerEventData& data) {
    if (!isActiveAndEnabled() || !content) return;
    UpdateBounds();
    Vec2 delta = data.scrollDelta;
    // A wheel turned away from the user brings what lies above into view:
    // the content moves down.
    delta.y = -delta.y;
    if (vertical && !horizontal) {
        // A one-axis view takes the stronger component, so a sideways wheel works too: a delta of
        // (3, 1) scrolls by 3.
        if (std::fabs(delta.x) > std::fabs(delta.y)) delta.y = delta.x;
        delta.x = 0;
    }
    if (horizontal && !vertical) {
        // The sign of y is already flipped here: a wheel step of (0, 1) becomes x = -1.
        if (std::fabs(delta.y) > std::fabs(delta.x)) delta.x = delta.y;
        delta.y = 0;
    }
    // A drag sets the position from its own start, so a wheel step taken now would be undone by
    // the next drag event.
    if (dragging_) return;
    // Makes the spring three times slower in the next LateUpdate, which then clears the flag.
    scrolling_ = true;
    SetContentPosition(Constrained(content->anchoredPosition + delta * scrollSensitivity));
}

// The stored boxes belong to the content's current position, so CalculateOffset is given the
// distance from there to the wanted one. Adding the offset clamps; an elastic view then gives part
// of the stretch back. Pulled 100 units past the left edge of a view 500 wide, offset.x is -100
// and RubberDelta about -49.5, leaving the content about 49.5 units past the edge.
Vec2 ScrollRect::Constrained(Vec2 position) {
    Vec2 offset = CalculateOffset(position - content->anchoredPosition);
    position += offset;
    if (movementType == ScrollMovement::Elastic) {
        if (offset.x != 0) position.x -= RubberDelta(offset.x, viewBounds_.w);
        if (offset.y != 0) position.y -= RubberDelta(offset.y, viewBounds_.h);
    }
    return position;
}

void ScrollRect::LateUpdate() {
    if (!content) return;
    UpdateBounds();
    float dt = Time::deltaTime();
    Vec2 offset = CalculateOffset({});
    if (dt > 0 && !dragging_ && (offset != Vec2{} || velocity != Vec2{})) {
        Vec2 position = content->anchoredPosition;
        for (int axis = 0; axis < 2; ++axis) {
            float v = Get(velocity, axis);
            // The axes are handled apart: one may spring back while the other still coasts.
            if (movementType == ScrollMovement::Elastic && Get(offset, axis) != 0) {
                float smoothTime = elasticity * (scrolling_ ? 3.f : 1.f);
                float p = Get(position, axis);
                Set(position, axis, SmoothDamp(p, p + Get(offset, axis), v, smoothTime, dt));
                if (std::fabs(v) < 1) v = 0;
            } else if (inertia) {
                // Raising the rate to dt makes the slowdown independent of the frame rate: at
                // 0.135, a speed of 1000 is 135 after one second, however many frames that took.
                v *= std::pow(decelerationRate, dt);
                if (std::fabs(v) < 1) v = 0;
                Set(position, axis, Get(position, axis) + v * dt);
            } else {
                v = 0;
            }
            Set(velocity, axis, v);
        }
        // Inertia may have carried the content past an edge in this step. The boxes still describe
        // the position before it, hence the difference.
        if (movementType == ScrollMovement::Clamped) position += CalculateOffset(position - content->anchoredPosition);
        SetContentPosition(position);
    }
    // Must run before prevPosition_ is overwritten below. The blend smooths out uneven pointer
    // movement: a frame of 0.02 s moves the velocity a fifth of the way to the latest speed.
    if (dt > 0 && dragging_ && inertia && hasPrev_) {
        Vec2 now = (content->anchoredPosition - prevPosition_) / dt;
        float t = std::min(1.f, dt * 10);
        velocity = {Lerp(velocity.x, now.x, t), Lerp(velocity.y, now.y, t)};
    }
    if (!hasPrev_ || content->anchoredPosition != prevPosition_ || !(viewBounds_ == prevViewBounds_) ||
        !(contentBounds_ == prevContentBounds_)) {
        if (hasPrev_) onValueChanged.Raise(normalizedPosition());
        prevPosition_ = content->anchoredPosition;
        prevViewBounds_ = viewBounds_;
        prevContentBounds_ = contentBounds_;
        hasPrev_ = true;
    }
    scrolling_ = false;
}

void ScrollRect::UpdateBounds() {
    RectTransform* view = viewRect();
    if (!view) return;
    viewBounds_ = view->rect();
    if (!content) {
        contentBounds_ = {};
        return;
    }
    Vec2 corners[4];
    content->GetWorldCorners(corners);
    // The content may be rotated or scaled against the view, so its box is the smallest upright
    // one around its four corners in view space.
    Affine2 toView = view->transform().WorldToLocal();
    Vec2 lo{std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
    Vec2 hi{-lo.x, -lo.y};
    for (Vec2 w : corners) {
        Vec2 p = toView.Apply(w);
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
    }
    // Content smaller than the view counts as the view's size, placed by its
    // pivot, so that short content rests where its pivot says.
    Vec2 size = hi - lo, centre = (lo + hi) * 0.5f;
    Vec2 pivot = content->pivot;
    for (int axis = 0; axis < 2; ++axis) {
        float excess = Size(viewBounds_, axis) - Get(size, axis);
        if (excess > 0) {
            // With a view of 500, content of 300 and a pivot of 1, the excess is 200 and the
            // centre moves by -100: the upper edge stays put and the box grows downwards.
            Set(centre, axis, Get(centre, axis) - excess * (Get(pivot, axis) - 0.5f));
            Set(size, axis, Size(viewBounds_, axis));
        }
    }
    contentBounds_ = {centre.x - size.x / 2, centre.y - size.y / 2, size.x, size.y};
}

Vec2 ScrollRect::CalculateOffset(Vec2 delta) {
    Vec2 offset{};
    if (movementType == ScrollMovement::Unrestricted) return offset;
    Vec2 min{contentBounds_.x + delta.x, contentBounds_.y + delta.y};
    Vec2 max{contentBounds_.x + contentBounds_.w + delta.x, contentBounds_.y + contentBounds_.h + delta.y};
    if (horizontal) {
        float maxOffset = Max(viewBounds_, 0) - max.x;
        float minOffset = Min(viewBounds_, 0) - min.x;
        // UpdateBounds never leaves the content box smaller than the view, so a gap can open at
        // one end only. The tolerance ignores rounding errors that would keep the spring awake.
        if (minOffset < -0.001f) offset.x = minOffset;
        else if (maxOffset > 0.001f) offset.x = maxOffset;
    }
    if (vertical) {
        float maxOffset = Max(viewBounds_, 1) - max.y;
        float minOffset = Min(viewBounds_, 1) - min.y;
        if (maxOffset > 0.001f) offset.y = maxOffset;
        else if (minOffset < -0.001f) offset.y = minOffset;
    }
    return offset;
}

float ScrollRect::RubberDelta(float overStretching, float viewSize) {
    // Without a view size there is nothing to scale by: the stretch is returned whole, which
    // cancels the clamping in Constrained.
    if (viewSize <= 0) return overStretching;
    float s = overStretching < 0 ? -1.f : 1.f;
    return (1 - 1 / (std::fabs(overStretching) * 0.55f / viewSize + 1)) * viewSize * s;
}

void ScrollRect::SetContentPosition(Vec2 p) {
    if (!content) return;
    if (!horizontal) p.x = content->anchoredPosition.x;
    if (!vertical) p.y = content->anchoredPosition.y;
    if (p != content->anchoredPosition) {
        content->SetAnchoredPosition(p);
        UpdateBounds();
    }
}

Vec2 ScrollRect::normalizedPosition() {
    UpdateBounds();
    Vec2 out{};
    for (int axis = 0; axis < 2; ++axis) {
        float hidden = Size(contentBounds_, axis) - Size(viewBounds_, axis);
        // Nothing is hidden, so there is no range to divide by and the result is one end or the
        // other.
        if (hidden <= 0) Set(out, axis, Min(viewBounds_, axis) > Min(contentBounds_, axis) ? 1.f : 0.f);
        else Set(out, axis, (Min(viewBounds_, axis) - Min(contentBounds_, axis)) / hidden);
    }
    return out;
}

void ScrollRect::SetNormalizedPosition(Vec2 value) {
    if (!content) return;
    UpdateBounds();
    Vec2 p = content->anchoredPosition;
    for (int axis = 0; axis < 2; ++axis) {
        float hidden = Size(contentBounds_, axis) - Size(viewBounds_, axis);
        // The inverse of normalizedPosition: with 300 units hidden, a view starting at 0 and a
        // value of 0.5, the content must start at -150, and it is shifted by the difference from
        // where it starts now.
        float minPos = Min(viewBounds_, axis) - Get(value, axis) * hidden;
        Set(p, axis, Get(p, axis) + minPos - Min(contentBounds_, axis));
    }
    content->SetAnchoredPosition(p);
    UpdateBounds();
    velocity = {};
}

}  // namespace rl
