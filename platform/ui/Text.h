#pragma once
// Text: a plain or rich-text label laid out by pango inside the element's
// rectangle. The texture is made again only when the text, the style or the
// on-screen size changes. Labels are not hit-testable unless raycastTarget
// is set, so a caption never takes the taps of the control it lies over.
#include <optional>
#include <string>

#include "platform/render/TextRaster.h"
#include "platform/ui/Graphic.h"

namespace rl {

// Where a label (or a layout group's children) sits inside a rectangle.
enum class TextAnchor {
    UpperLeft, UpperCenter, UpperRight,
    MiddleLeft, MiddleCenter, MiddleRight,
    LowerLeft, LowerCenter, LowerRight,
};
// Fractions of the free space: x 0 left .. 1 right, y 0 top .. 1 bottom.
Vec2 AnchorFractions(TextAnchor a);

class Text : public Graphic {
public:
    Text();

    // ---- fields ----
    std::string text;
    float fontSize = 40;  // canvas units
    bool bold = false;
    bool richText = true;
    bool wrap = true;     // wrap at the element's width
    TextAnchor alignment = TextAnchor::MiddleCenter;
    std::string font = "DejaVu Sans";
    // The element's height follows the label's (as of its last drawing), so
    // that a long text can be the content of a scroll view.
    bool fitHeight = false;

    // The label's size in canvas units as last drawn (0, 0 before).
    Vec2 renderedSize() const { return renderedSize_; }
    int rasterizations() const { return label_.rasterizations(); }

    // The size the label asks for, in canvas units, measured without drawing
    // (for fitting a rectangle to its text): the width of its lines left
    // unwrapped, and the height they take when wrapped at the element's
    // width (unwrapped too when wrap is off). Measured at the scale the label
    // is shown at, so a label that does not wrap is drawn exactly this size.
    Vec2 PreferredSize();
    int measurements() const { return unwrapped_.measurements() + wrapped_.measurements(); }

    void DrawUi(DrawList& list, const Canvas& canvas) override;

private:
    // Screen pixels per unit of this element on `canvas` (0: not shown).
    float ScreenScale(const Canvas& canvas) const;
    // The style the label is laid out in at that scale, wrapped at
    // `wrapUnits` of the element when given.
    TextStyle StyleAt(float screenScale, std::optional<float> wrapUnits, Color color) const;

    LabelTexture label_;
    LabelExtent unwrapped_, wrapped_;
    Vec2 renderedSize_{};
};

}  // namespace rl
