#pragma once
// Art: SVG drawings from the assets folder rasterised by librsvg at the size
// they are shown, cached per drawing, size and colours.
//
// Colour slots let one drawing serve many variants: an element with class
// "slot-NAME" takes the slot's colour as its fill, one with class
// "slot-NAME-line" takes a darker shade of it as its stroke (the outline
// rule of the art). Slot names are letters, digits, '-' and '_'.
//
// Rasters are cached up to cacheBudgetBytes (the least recently asked for go
// first, those no sprite holds before those still shown), and the cache is
// emptied when the view changes size: art is rasterised for the size it is
// shown at, so the old sizes will not be asked for again.
//
// A missing or broken file logs one error naming it and gives a placeholder
// (a pink and white checkerboard with a cross), never a crash. Rasterising is
// thread-safe (background scene loads); textures reach GL when drawn.
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/engine/Math.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture.h"

namespace rl {

using ColorSlots = std::map<std::string, Color>;

class SvgArt {
public:
    // The drawing at `path` (relative to the assets folder) fitted into
    // width x height pixels (aspect kept, centred).
    static TexturePtr Rasterize(std::string_view path, int width, int height, const ColorSlots& slots = {});
    // A sprite of the drawing shown `worldHeight` units high at
    // `pixelsPerUnit`, its width following the drawing's aspect.
    static SpritePtr MakeSprite(std::string_view path, float worldHeight, float pixelsPerUnit = 100,
                                const ColorSlots& slots = {}, Vec2 pivot = {0.5f, 0.5f});
    // The drawing's own size in pixels; nullopt when it cannot be read.
    static std::optional<Vec2> IntrinsicSize(std::string_view path);
    // The drawing's view box (x, y, width, height in its own units, y down);
    // nullopt when it cannot be read or has none. Drawings that share one
    // frame of coordinates use it to say where in the frame they lie.
    static std::optional<Rect> ViewBox(std::string_view path);
    static bool IsPlaceholder(const Texture& texture);
    // The CSS that recolours the slots (exposed for tests).
    static std::string SlotStylesheet(const ColorSlots& slots);
    static void ClearCache();
    // Leaves out of the cache the raster that is `texture` (a picture its
    // holder lets go and will not ask for again soon): its memory goes once
    // the last holder lets it go, rather than when the cache is over budget.
    static void Forget(const Texture* texture);
    // Number of rasterisations done (tests: a cache hit adds none).
    static int rasterizations();
    // Bytes of pixels the raster cache holds, and the most it keeps.
    static size_t cachedBytes();
    static size_t cacheBudgetBytes;
};

}  // namespace rl
