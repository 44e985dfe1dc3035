#pragma once
// Image: a sprite (or a plain colour without one) stretched over the
// element's rectangle, or fitted inside it with preserveAspect.
#include "platform/render/Sprite.h"
#include "platform/ui/Graphic.h"

namespace rl {

class Image : public Graphic {
public:
    // ---- fields ----
    SpritePtr sprite;
    bool preserveAspect = false;

    // Sizes the element to the sprite's pixels (at the canvas's reference
    // pixels per unit).
    void SetNativeSize();
    // Where the picture is drawn, in the element's own space.
    Rect DrawnRect() const;

    void DrawUi(DrawList& list, const Canvas& canvas) override;
};

}  // namespace rl
