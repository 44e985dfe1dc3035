#pragma once
// Text into textures: pango lays a label out and cairo rasterises it.
//
// Rich text understands <color=NAME>, <color=#RRGGBB> and <color=#RRGGBBAA>
// ... </color>, nested; every other character, '<' and '&' included, is
// shown as written. Fonts come through fontconfig ("DejaVu Sans" covers the
// game's languages).
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/engine/Math.h"
#include "platform/render/Texture.h"

namespace rl {

enum class TextAlign { Left, Center, Right };

struct TextStyle {
    std::string font = "DejaVu Sans";
    float size = 32;     // font size in pixels (the em square, as CSS px)
    bool bold = false;
    Color color = Color::Black();
    TextAlign align = TextAlign::Left;
    int wrapWidth = 0;   // pixels; 0: one line per line of the text
    bool richText = true;
    bool operator==(const TextStyle&) const = default;
};

// A colour of the rich-text names (red, blue, pink, ...) or #RRGGBB[AA].
std::optional<Color> ParseTextColor(std::string_view name);
// The text as pango markup: colour tags become spans, the rest is escaped.
std::string RichTextToMarkup(std::string_view text, bool richText);

// The size in pixels of a label's texture, found by laying it out the way
// RasterizeText does, without drawing it (no texture, no GL).
struct TextExtent {
    int width = 0, height = 0;
    bool operator==(const TextExtent&) const = default;
};
TextExtent MeasureText(std::string_view text, const TextStyle& style);

// The largest side of a label's texture, in pixels.
inline constexpr int kMaxLabelPixels = 8192;

// Rasterises a label into a texture exactly as large as its layout (at least
// 1x1, at most kMaxLabelPixels a side: a longer label is cut and keeps its
// beginning). Thread-safe; the texture reaches GL when first drawn.
TexturePtr RasterizeText(std::string_view text, const TextStyle& style);

// A label's texture, made again only when its text or style changes.
class LabelTexture {
public:
    const TexturePtr& Update(std::string_view text, const TextStyle& style);
    const TexturePtr& texture() const { return texture_; }
    int rasterizations() const { return rasterizations_; }

private:
    std::string text_;
    TextStyle style_;
    TexturePtr texture_;
    int rasterizations_ = 0;
};

// A label's measured size, measured again only when its text or style changes.
class LabelExtent {
public:
    const TextExtent& Update(std::string_view text, const TextStyle& style);
    int measurements() const { return measurements_; }

private:
    std::string text_;
    TextStyle style_;
    TextExtent extent_;
    bool measured_ = false;
    int measurements_ = 0;
};

}  // namespace rl
