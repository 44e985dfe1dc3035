/*
 * Sizes, fits and draws a sprite or plain quad: DrawUi takes the rectangle from DrawnRect and
 * sends its world corners to the draw list, skipping transparent or empty results.
 */
#include "platform/ui/Image.h"

#include "platform/render/DrawList.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

namespace rl {

void Image::SetNativeSize() {
    RectTransform* rt = rectTransform();
    if (!sprite || !rt) return;
    float refPpu = 100;
    if (Canvas* c = rt->canvas()) refPpu = c->referencePixelsPerUnit;
    // A sprite 64 pixels wide at 200 pixels per unit, with a reference of 100, gives ratio 2 and a
    // width of 32.
    float ratio = sprite->pixelsPerUnit() / (refPpu > 0 ? refPpu : 100);
    Rect r = sprite->rect();
    // With both anchors at one point the parent's size drops out, and sizeDelta is the whole size.
    rt->anchorMax = rt->anchorMin;
    rt->SetSizeDelta({r.w / ratio, r.h / ratio});
}

Rect Image::DrawnRect() const {
    RectTransform* rt = rectTransform();
    if (!rt) return {};
    Rect r = rt->rect();
    if (!preserveAspect || !sprite || r.w <= 0 || r.h <= 0) return r;
    Rect s = sprite->rect();
    if (s.w <= 0 || s.h <= 0) return r;
    float spriteAspect = s.w / s.h, rectAspect = r.w / r.h;
    RectTransform& t = *rt;
    if (spriteAspect > rectAspect) {
        float h = r.w / spriteAspect;
        return {r.x, r.y + (r.h - h) * t.pivot.y, r.w, h};
    }
    // The pivot shares out the slack: a square sprite in a 200 by 100 rectangle with pivot x 0.5
    // is 100 wide and starts 50 in.
    float w = r.h * spriteAspect;
    return {r.x + (r.w - w) * t.pivot.x, r.y, w, r.h};
}

void Image::DrawUi(DrawList& list, const Canvas&) {
    Color c = DrawColor();
    if (c.a <= 0) return;
    Rect r = DrawnRect();
    if (r.w == 0 || r.h == 0) return;
    Affine2 m = transform().LocalToWorld();
    Vec2 corners[4] = {m.Apply({r.x, r.y}), m.Apply({r.x + r.w, r.y}), m.Apply({r.x + r.w, r.y + r.h}),
                       m.Apply({r.x, r.y + r.h})};
    if (sprite && sprite->texture()) list.DrawQuad(sprite->texture().get(), corners, c, sprite->uv());
    else list.DrawQuad(nullptr, corners, c);
}

}  // namespace rl
