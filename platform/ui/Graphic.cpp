/*
 * Works out a graphic's drawn colour and answers screen-point hits by taking the point into the
 * element's own space; without a RectTransform or a usable conversion nothing is hit.
 */
#include "platform/ui/Graphic.h"

#include "platform/ui/RectTransform.h"

namespace rl {

RectTransform* Graphic::rectTransform() const { return GetComponent<RectTransform>(); }

Color Graphic::DrawColor() const {
    return {color.r * stateTint.r, color.g * stateTint.g, color.b * stateTint.b, color.a * stateTint.a};
}

bool Graphic::HitTest(Vec2 screen) const {
    RectTransform* rt = rectTransform();
    if (!rt) return false;
    auto local = rt->ScreenToLocal(screen);
    return local && HitTestLocal(*local, rt->rect());
}

}  // namespace rl
