/*
 * DrawUi rasterises the label at its on-screen pixel size, divides that size by the same scale to
 * return to element units, and places the quad by the alignment. PreferredSize goes through the
 * same scale and style but keeps its own cached extents, so measuring does not disturb the drawn
 * texture.
 */
#include "platform/ui/Text.h"

#include <algorithm>
#include <cmath>

#include "platform/render/DrawList.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

namespace rl {

Vec2 AnchorFractions(TextAnchor a) {
    // Relies on TextAnchor listing rows of three from the top: MiddleRight is 5, giving column 2
    // and row 1, so (1, 0.5).
    int i = static_cast<int>(a);
    return {(i % 3) * 0.5f, (i / 3) * 0.5f};
}

// Labels let taps through unless told otherwise, so a caption laid over a
// control never takes the control's taps.
Text::Text() { raycastTarget = false; }

float Text::ScreenScale(const Canvas& canvas) const {
    float canvasScale = std::fabs(canvas.transform().lossyScale().y);
    float ownScale = std::fabs(transform().lossyScale().y);
    // The canvas's own scale is divided out, leaving the element's scale relative to it; a canvas
    // scaled to zero counts as a ratio of 1.
    return canvas.ScaleFactor() * (canvasScale > 0 ? ownScale / canvasScale : 1);
}

TextStyle Text::StyleAt(float screenScale, std::optional<float> wrapUnits, Color color) const {
    Vec2 frac = AnchorFractions(alignment);
    TextStyle style;
    style.font = font;
    style.size = fontSize * screenScale;
    style.bold = bold;
    style.color = color;
    style.align = frac.x == 0 ? TextAlign::Left : (frac.x == 1 ? TextAlign::Right : TextAlign::Center);
    // Zero stands for no wrapping, so a very narrow element is held at one pixel.
    style.wrapWidth = wrapUnits ? std::max(1, static_cast<int>(std::lround(*wrapUnits * screenScale))) : 0;
    style.richText = richText;
    return style;
}

Vec2 Text::PreferredSize() {
    RectTransform* rt = rectTransform();
    if (!rt || text.empty()) return {};
    // Outside a canvas a unit is a pixel.
    Canvas* canvas = rt->canvas();
    float screenScale = canvas ? ScreenScale(*canvas) : 1;
    if (screenScale <= 0) return {};
    // Colour plays no part in the layout: a fixed one keeps the cache warm
    // while a label fades.
    const TextExtent& flat = unwrapped_.Update(text, StyleAt(screenScale, std::nullopt, Color::Black()));
    float height = static_cast<float>(flat.height);
    if (wrap) height = static_cast<float>(wrapped_.Update(text, StyleAt(screenScale, rt->rect().w, Color::Black())).height);
    return {static_cast<float>(flat.width) / screenScale, height / screenScale};
}

void Text::DrawUi(DrawList& list, const Canvas& canvas) {
    RectTransform* rt = rectTransform();
    if (!rt || text.empty()) return;
    Color c = DrawColor();
    if (c.a <= 0) return;

    // Rasterised at the size it is shown.
    float screenScale = ScreenScale(canvas);
    if (screenScale <= 0) return;

    Rect r = rt->rect();
    Vec2 frac = AnchorFractions(alignment);
    const TexturePtr& tex = label_.Update(text, StyleAt(screenScale, wrap ? std::optional(r.w) : std::nullopt, c));
    if (!tex) return;

    Vec2 size{tex->width() / screenScale, tex->height() / screenScale};
    renderedSize_ = size;
    if (fitHeight && std::fabs(r.h - size.y) > 0.01f) {
        rt->SetSizeAlongAxis(1, size.y);
        // Resizing can move the rectangle's origin as well as its height, so it is read again
        // before placing the label.
        r = rt->rect();
    }
    float x = r.x + (r.w - size.x) * frac.x;
    // The fraction counts from the top while y grows upwards, hence the reversal.
    float y = r.y + (r.h - size.y) * (1 - frac.y);
    Affine2 m = transform().LocalToWorld();
    Vec2 corners[4] = {m.Apply({x, y}), m.Apply({x + size.x, y}), m.Apply({x + size.x, y + size.y}),
                       m.Apply({x, y + size.y})};
    // The colour is already in the texture; white avoids tinting it twice.
    list.DrawQuad(tex.get(), corners, Color::White());
}

}  // namespace rl
