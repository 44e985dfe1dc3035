/*
 * Lines up an element's active children along a main axis (0 is x, 1 is y) and aligns them on the
 * other. Layout looks up the element's size, while a layout pass hands LayoutIn one already
 * computed. LayoutIn measures the children first, then fits the element if asked, and positions
 * the children last, because alignment needs the final free space.
 */
#include "platform/ui/LayoutGroup.h"

#include <algorithm>
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/ui/RectTransform.h"

namespace rl {

void LayoutGroup::OnEnable() { Layout(); }

void LayoutGroup::Layout() {
    if (RectTransform* self = GetComponent<RectTransform>()) LayoutIn(self->size());
}

void LayoutGroup::LayoutIn(Vec2 own) {
    RectTransform* self = GetComponent<RectTransform>();
    if (!self) return;
    std::vector<RectTransform*> children;
    for (auto& child : gameObject().children())
        if (child->activeSelf())
            if (auto* rt = RectOf(*child)) children.push_back(rt);
    ++layouts_;

    const int main = axis_, cross = 1 - axis_;
    const Padding padding = this->padding;
    const float spacing = this->spacing;
    const float padMain = main == 0 ? padding.left + padding.right : padding.top + padding.bottom;
    const float padCross = cross == 0 ? padding.left + padding.right : padding.top + padding.bottom;
    auto along = [](Vec2 v, int axis) { return axis == 0 ? v.x : v.y; };
    const bool controlMain = main == 0 ? controlChildWidth : controlChildHeight;
    const bool controlCross = cross == 0 ? controlChildWidth : controlChildHeight;

    float innerMain = along(own, main) - padMain;
    float innerCross = along(own, cross) - padCross;
    const size_t n = children.size();
    const float gaps = n > 1 ? spacing * static_cast<float>(n - 1) : 0;

    std::vector<Vec2> sizes;  // (main, cross) per child
    sizes.reserve(n);
    float total = gaps;
    for (RectTransform* c : children) {
        Vec2 s = c->SizeIn(own);
        // Three children in an inner length of 320 with spacing 10 get (320 - 20) / 3 = 100 each.
        // Spacing wider than the element gives zero, not a negative length.
        float m = controlMain ? std::max(0.f, (innerMain - gaps) / static_cast<float>(n)) : along(s, main);
        float x = controlCross ? std::max(0.f, innerCross) : along(s, cross);
        sizes.push_back({m, x});
        total += m;
    }
    // Fitting is skipped when the children's lengths come from the element's own, which would be
    // circular. Afterwards no free space is left, so the row starts at the padding.
    if (fitContent && !controlMain) {
        self->SetSizeAlongAxis(main, total + padMain);
        (main == 0 ? own.x : own.y) = total + padMain;
        innerMain = total;
    }

    const Vec2 frac = AnchorFractions(static_cast<TextAnchor>(childAlignment));  // x: left..right, y: top..bottom
    const float fracMain = main == 0 ? frac.x : frac.y;
    const float fracCross = cross == 0 ? frac.x : frac.y;
    const float startMain = main == 0 ? padding.left : padding.top;
    const float startCross = cross == 0 ? padding.left : padding.top;

    // Offsets are measured from the element's top left corner: x right, y down.
    float cursor = startMain + (innerMain - total) * fracMain;
    for (size_t i = 0; i < n; ++i) {
        RectTransform* c = children[i];
        float m = sizes[i].x, x = sizes[i].y;
        float crossOffset = startCross + (innerCross - x) * fracCross;
        float left = main == 0 ? cursor : crossOffset;
        float top = main == 0 ? crossOffset : cursor;
        float w = main == 0 ? m : x, h = main == 0 ? x : m;
        // Both anchors sit at the parent's top left, so sizeDelta is the full size and offsets
        // count from that corner.
        c->anchorMin = c->anchorMax = {0, 1};
        c->sizeDelta = {w, h};
        // Turns a top left corner into a pivot position with y up: left 10, top 5, size 100 by 40
        // and a centred pivot give (60, -25).
        c->PlaceAt({left + c->pivot.x * w, -(top + (1 - c->pivot.y) * h)}, own);
        cursor += m + spacing;
    }
}

}  // namespace rl
