/*
 * Lays labels out with pango and draws them through cairo into textures, or only measures them.
 * RichTextToMarkup turns colour tags into pango spans, LaidOutText builds the layout and fixes its
 * pixel size, and MeasureText and RasterizeText both start from that class, so their sizes agree.
 * One pango context serves the whole process, which is why both hold the raster lock for as long
 * as a layout exists. LabelTexture and LabelExtent sit on top and repeat the work when the text or
 * style differs from the last call.
 */
#include "platform/render/TextRaster.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/engine/Log.h"
#include "platform/render/detail/RasterLock.h"

namespace rl {
namespace {

// The colour is 0xRRGGBB. Names are lower case, because ParseTextColor lowers its input before
// comparing.
struct NamedColor {
    const char* name;
    unsigned rgb;
};
// The names rich text has always offered.
constexpr NamedColor kNamedColors[] = {
    {"aqua", 0x00ffff},    {"black", 0x000000},   {"blue", 0x0000ff},      {"brown", 0xa52a2a},
    {"cyan", 0x00ffff},    {"darkblue", 0x0000a0}, {"fuchsia", 0xff00ff},  {"green", 0x008000},
    {"grey", 0x808080},    {"gray", 0x808080},    {"lightblue", 0xadd8e6}, {"lime", 0x00ff00},
    {"magenta", 0xff00ff}, {"maroon", 0x800000},  {"navy", 0x000080},      {"olive", 0x808000},
    {"orange", 0xffa500},  {"pink", 0xffc0cb},    {"purple", 0x800080},    {"red", 0xff0000},
    {"silver", 0xc0c0c0},  {"teal", 0x008080},    {"white", 0xffffff},     {"yellow", 0xffff00},
};

// Value 0 to 15 of a digit in either case, or -1, which callers must check before combining
// digits.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Replaces the characters that have a meaning in markup and copies other bytes unchanged, so UTF-8
// sequences survive being passed in one byte at a time.
void AppendEscaped(std::string& out, std::string_view text) {
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&apos;"; break;
            default: out += c;
        }
    }
}

// Leaves alpha out; RichTextToMarkup writes it as a separate attribute. A channel of 0.5 becomes
// 128, written "80".
std::string HexOf(Color c) {
    char buf[16];
    auto b = [](float v) { return static_cast<unsigned>(Clamp01(v) * 255.f + 0.5f); };
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x", b(c.r), b(c.g), b(c.b));
    return buf;
}

// One font map and context for the process (under the raster lock): pango's
// default map is per thread, so workers would each build and tear down their
// own. The context is set up once for drawing into image surfaces, so the
// layout that is measured is the layout that is drawn.
PangoContext* SharedContext() {
    // Built on the first call and kept until the process ends; later calls return the same
    // pointer.
    static PangoContext* context = [] {
        PangoFontMap* map = pango_cairo_font_map_new();
        PangoContext* c = pango_font_map_create_context(map);
        g_object_unref(map);  // the context keeps it
        // This surface is not drawn on. It passes an image surface's font options and resolution
        // to the context.
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
        cairo_t* draw = cairo_create(surface);
        pango_cairo_update_context(draw, c);
        cairo_destroy(draw);
        cairo_surface_destroy(surface);
        return c;
    }();
    return context;
}

// A label laid out for drawing, and the size of the texture it needs.
class LaidOutText {
public:
    // Under the raster lock.
    LaidOutText(std::string_view text, const TextStyle& style) : layout_(pango_layout_new(SharedContext())) {
        PangoFontDescription* font = pango_font_description_from_string(style.font.c_str());
        // An absolute size is in device units, so the resolution does not scale it as it would
        // points. Pango counts in 1/1024 pixel: size 32 becomes 32768. Sizes under 1 are raised to
        // 1.
        pango_font_description_set_absolute_size(font, std::max(1.0, static_cast<double>(style.size)) * PANGO_SCALE);
        if (style.bold) pango_font_description_set_weight(font, PANGO_WEIGHT_BOLD);
        pango_layout_set_font_description(layout_, font);
        // The layout took its own copy of the description.
        pango_font_description_free(font);
        // Without a width pango breaks lines at the text's own line ends only. WORD_CHAR breaks
        // inside a word when the word alone is too wide.
        if (style.wrapWidth > 0) {
            pango_layout_set_width(layout_, style.wrapWidth * PANGO_SCALE);
            pango_layout_set_wrap(layout_, PANGO_WRAP_WORD_CHAR);
        }
        pango_layout_set_alignment(layout_, style.align == TextAlign::Left     ? PANGO_ALIGN_LEFT
                                            : style.align == TextAlign::Center ? PANGO_ALIGN_CENTER
                                                                               : PANGO_ALIGN_RIGHT);
        // Font, wrapping and text must all be in place before the size is asked for below, as each
        // affects it.
        SetText(text, style.richText);
        pango_layout_get_pixel_size(layout_, &width_, &height_);
        // Centred and right-aligned lines are placed within the wrap width,
        // so the texture spans all of it.
        if (style.wrapWidth > 0 && style.align != TextAlign::Left) width_ = std::max(width_, style.wrapWidth);
        // Empty text can have zero width, and a texture needs at least one pixel a side.
        width_ = std::max(width_, 1);
        height_ = std::max(height_, 1);
    }
    // Must run under the raster lock like the constructor; callers declare the lock first so that
    // it is released last.
    ~LaidOutText() { g_object_unref(layout_); }
    // The object owns one reference to the layout; a copy would release it twice.
    LaidOutText(const LaidOutText&) = delete;
    LaidOutText& operator=(const LaidOutText&) = delete;

    PangoLayout* layout() const { return layout_; }
    int width() const { return width_; }
    int height() const { return height_; }

private:
    // Parses the markup into bare text and attributes and gives both to the layout. The layout
    // copies the text and takes its own reference to the attributes, so both are released here.
    void SetText(std::string_view text, bool richText) {
        std::string markup = RichTextToMarkup(text, richText);
        GError* parseError = nullptr;
        PangoAttrList* attrs = nullptr;
        char* plain = nullptr;
        if (pango_parse_markup(markup.c_str(), -1, 0, &attrs, &plain, nullptr, &parseError)) {
            pango_layout_set_text(layout_, plain, -1);
            pango_layout_set_attributes(layout_, attrs);
            pango_attr_list_unref(attrs);
            g_free(plain);
            return;
        }
        // Invalid UTF-8 and the like: show the text plainly rather than nothing.
        Log::Warning("Text: cannot lay out a label as written ({}); shown as plain text",
                     parseError ? parseError->message : "unknown");
        if (parseError) g_error_free(parseError);
        std::string safe(text);
        const gchar* end = nullptr;
        // On failure end points at the first bad byte, and the text is cut there: "ab", a bad
        // byte, "cd" shows "ab". Tags appear as typed on this path, because no attributes are set.
        if (!g_utf8_validate(safe.data(), static_cast<gssize>(safe.size()), &end)) safe.resize(end - safe.data());
        pango_layout_set_text(layout_, safe.c_str(), -1);
    }

    PangoLayout* layout_;
    int width_ = 1, height_ = 1;
};

}  // namespace

// Reads "#RRGGBB", "#RRGGBBAA" or a name in any letter case. Anything else gives nullopt, which
// makes RichTextToMarkup show the tag as text.
std::optional<Color> ParseTextColor(std::string_view name) {
    if (!name.empty() && name[0] == '#') {
        std::string_view hex = name.substr(1);
        // Only even lengths get through, so hex[i + 1] in the loop stays inside the view.
        if (hex.size() != 6 && hex.size() != 8) return std::nullopt;
        // Alpha starts at 255, so six digits give an opaque colour. "#ff000080" fills in 255, 0,
        // 0, 128, an alpha of about 0.5.
        unsigned v[4] = {0, 0, 0, 255};
        for (size_t i = 0; i < hex.size(); i += 2) {
            int hi = HexDigit(hex[i]), lo = HexDigit(hex[i + 1]);
            if (hi < 0 || lo < 0) return std::nullopt;
            v[i / 2] = static_cast<unsigned>(hi * 16 + lo);
        }
        return Color(v[0] / 255.f, v[1] / 255.f, v[2] / 255.f, v[3] / 255.f);
    }
    std::string lower(name);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    for (auto& n : kNamedColors)
        if (lower == n.name) return Color::Rgb(n.rgb);
    return std::nullopt;
}

// Walks the text once: "<color=red>a</color>" becomes a span with foreground "#ff0000" around "a".
// With richText false the tags are escaped like other text.
std::string RichTextToMarkup(std::string_view text, bool richText) {
    std::string out;
    out.reserve(text.size() + 16);
    // Spans opened and not yet closed. It keeps the markup balanced, which pango's parser insists
    // on: a closing tag with none open is shown as text, and spans still open at the end are
    // closed there.
    int open = 0;
    size_t i = 0;
    while (i < text.size()) {
        if (richText && text[i] == '<') {
            if (text.compare(i, 7, "<color=") == 0) {
                size_t end = text.find('>', i + 7);
                if (end != std::string_view::npos) {
                    std::string_view value = text.substr(i + 7, end - i - 7);
                    // Takes off one pair of matching quotes, so "red" in double or single quotes
                    // reads as red; a quote on one side only stays and the colour is not
                    // recognised.
                    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
                        value = value.substr(1, value.size() - 2);
                    if (auto c = ParseTextColor(value)) {
                        out += "<span foreground=\"" + HexOf(*c) + "\"";
                        // Pango's alpha runs from 1 to 65535, hence the lower bound. For
                        // "#ff000080" it is 128/255 * 65535 = 32896.
                        if (c->a < 1) out += " fgalpha=\"" + std::to_string(std::max(1L, std::lround(c->a * 65535))) + "\"";
                        out += ">";
                        ++open;
                        i = end + 1;
                        continue;
                    }
                }
            } else if (text.compare(i, 8, "</color>") == 0 && open > 0) {
                out += "</span>";
                --open;
                i += 8;
                continue;
            }
        }
        // Ordinary characters and tags that were not accepted arrive here. Only the '<' of such a
        // tag is escaped now; the rest follows in later turns.
        AppendEscaped(out, text.substr(i, 1));
        ++i;
    }
    while (open-- > 0) out += "</span>";
    return out;
}

// Applies the same cap as RasterizeText, so the result is the size of the texture that would be
// made.
TextExtent MeasureText(std::string_view text, const TextStyle& style) {
    std::lock_guard lock(detail::RasterLock());
    LaidOutText laid(text, style);
    return {std::min(laid.width(), kMaxLabelPixels), std::min(laid.height(), kMaxLabelPixels)};
}

// Draws the layout on a transparent surface and copies it to a texture. It returns a texture even
// when no surface can be had: a single clear pixel.
TexturePtr RasterizeText(std::string_view text, const TextStyle& style) {
    std::lock_guard lock(detail::RasterLock());
    LaidOutText laid(text, style);
    // A texture holds at most kMaxLabelPixels a side (cairo refuses a surface
    // much larger, and GL would refuse the texture): a longer label is cut
    // there and shows its beginning.
    const int w = std::min(laid.width(), kMaxLabelPixels), h = std::min(laid.height(), kMaxLabelPixels);
    if (w < laid.width() || h < laid.height())
        Log::Warning("text: a label of {}x{} pixels is cut to {}x{}, the largest a label's texture may be",
                     laid.width(), laid.height(), w, h);

    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    // Cairo reports failure through the surface's status rather than a null pointer, and the
    // failed surface still has to be destroyed.
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        Log::Error("text: no {}x{} surface for a label: {}", w, h, cairo_status_to_string(cairo_surface_status(surface)));
        cairo_surface_destroy(surface);
        const uint8_t clear[4] = {0, 0, 0, 0};
        return Texture::FromTopDownRgba(1, 1, clear, 4);
    }
    cairo_t* draw = cairo_create(surface);
    // The label's base colour; spans with a foreground of their own replace it for their text.
    cairo_set_source_rgba(draw, style.color.r, style.color.g, style.color.b, style.color.a);
    cairo_move_to(draw, 0, 0);
    pango_cairo_show_layout(draw, laid.layout());
    // Cairo needs this before its pixel memory is read directly.
    cairo_surface_flush(surface);

    // Cairo keeps premultiplied BGRA words; textures take straight RGBA.
    const unsigned char* src = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    // Rows stay top down here; FromTopDownRgba turns them over.
    std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        const uint32_t* row = reinterpret_cast<const uint32_t*>(src + static_cast<size_t>(y) * stride);
        uint8_t* dst = &rgba[static_cast<size_t>(y) * w * 4];
        for (int x = 0; x < w; ++x) {
            uint32_t p = row[x];
            uint32_t a = p >> 24;
            uint32_t r = (p >> 16) & 0xff, g = (p >> 8) & 0xff, b = p & 0xff;
            // Undoes the premultiplying, rounded to nearest: a = 51, r = 25 gives (6375 + 25) / 51
            // = 125. Clear pixels are left out, as they would divide by zero.
            if (a && a < 255) {
                r = std::min(255u, (r * 255 + a / 2) / a);
                g = std::min(255u, (g * 255 + a / 2) / a);
                b = std::min(255u, (b * 255 + a / 2) / a);
            }
            dst[x * 4 + 0] = static_cast<uint8_t>(r);
            dst[x * 4 + 1] = static_cast<uint8_t>(g);
            dst[x * 4 + 2] = static_cast<uint8_t>(b);
            dst[x * 4 + 3] = static_cast<uint8_t>(a);
        }
    }
    cairo_destroy(draw);
    cairo_surface_destroy(surface);
    auto texture = Texture::FromTopDownRgba(w, h, rgba.data(), static_cast<size_t>(w) * 4);
    texture->name = "label";
    return texture;
}

// A null texture_ marks the first call. The style comparison covers all its fields, so a new
// colour alone draws the label again. The returned reference is to the member, so a later Update
// can change what it refers to.
const TexturePtr& LabelTexture::Update(std::string_view text, const TextStyle& style) {
    if (!texture_ || text != text_ || !(style == style_)) {
        text_ = std::string(text);
        style_ = style;
        texture_ = RasterizeText(text_, style_);
        ++rasterizations_;
    }
    return texture_;
}

// Needs its own flag, since the extent has no value that says "not measured yet". A change of
// colour also measures again, although the size does not depend on it.
const TextExtent& LabelExtent::Update(std::string_view text, const TextStyle& style) {
    if (!measured_ || text != text_ || !(style == style_)) {
        text_ = std::string(text);
        style_ = style;
        extent_ = MeasureText(text_, style_);
        measured_ = true;
        ++measurements_;
    }
    return extent_;
}

}  // namespace rl
