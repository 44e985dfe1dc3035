#pragma once
// Graphic: a UI element that draws itself inside its RectTransform and can
// take the pointer (raycastTarget off lets taps through to what is below).
#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace rl {

class DrawList;
class RectTransform;
class Canvas;

class Graphic : public Component {
public:
    // ---- fields ----
    Color color = Color::White();
    bool raycastTarget = true;
    // Multiplies color when drawn; buttons use it for their pressed and
    // disabled looks, so the element's own colour stays as set.
    Color stateTint = Color::White();

    RectTransform* rectTransform() const;
    Color DrawColor() const;

    // Draws in the canvas's world units (screen pixels for an overlay).
    virtual void DrawUi(DrawList& list, const Canvas& canvas) = 0;
    // True when a screen point falls on the element.
    bool HitTest(Vec2 screen) const;
    // The same for a point in the element's own space, given its rectangle
    // (what the event system asks; a graphic with holes would override it).
    virtual bool HitTestLocal(Vec2 local, const Rect& rect) const { return rect.Contains(local); }
};

}  // namespace rl
