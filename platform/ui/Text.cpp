#include "platform/ui/Text.h"

#include <algorithm>
#include <cmath>

#include "platform/render/DrawList.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

namespace rl {

Vec2 AnchorFractions(TextAnchor a) {
    int i = static_cast<int>(a);
    return {(i % 3) * 0.5f, (i / 3) * 0.5f};
}

// Labels let taps through unless told otherwise, so a caption laid over a
// control never takes the control's taps.
Text::Text() { raycastTarget = false; }

void Text::DrawUi(DrawList& list, const Canvas& canvas) {
    RectTransform* rt = rectTransform();
    if (!rt || text.empty()) return;
    Color c = DrawColor();
    if (c.a <= 0) return;

    // Screen pixels per unit of this element, so the label is rasterised at
    // the size it is shown.
    float canvasScale = std::fabs(canvas.transform().lossyScale().y);
    float ownScale = std::fabs(transform().lossyScale().y);
    float screenScale = canvas.ScaleFactor() * (canvasScale > 0 ? ownScale / canvasScale : 1);
    if (screenScale <= 0) return;

    Rect r = rt->rect();
    Vec2 frac = AnchorFractions(alignment);
    TextStyle style;
    style.font = font;
    style.size = fontSize * screenScale;
    style.bold = bold;
    style.color = c;
    style.align = frac.x == 0 ? TextAlign::Left : (frac.x == 1 ? TextAlign::Right : TextAlign::Center);
    style.wrapWidth = wrap ? std::max(1, static_cast<int>(std::lround(r.w * screenScale))) : 0;
    style.richText = richText;
    const TexturePtr& tex = label_.Update(text, style);
    if (!tex) return;

    Vec2 size{tex->width() / screenScale, tex->height() / screenScale};
    renderedSize_ = size;
    if (fitHeight && std::fabs(r.h - size.y) > 0.01f) {
        rt->SetSizeAlongAxis(1, size.y);
        r = rt->rect();
    }
    float x = r.x + (r.w - size.x) * frac.x;
    float y = r.y + (r.h - size.y) * (1 - frac.y);
    Affine2 m = transform().LocalToWorld();
    Vec2 corners[4] = {m.Apply({x, y}), m.Apply({x + size.x, y}), m.Apply({x + size.x, y + size.y}),
                       m.Apply({x, y + size.y})};
    list.DrawQuad(tex.get(), corners, Color::White());
}

}  // namespace rl
