/*
 * Turns SVG files into textures and sprites, keeping both the file bytes and the finished rasters
 * in memory. A request goes through Rasterize: the raster cache is searched first, then LoadSource
 * supplies bytes that have parsed once, Render draws them into an RGBA texture, and Placeholder
 * fills in when either step fails. The maps, the byte total and the use clock share cacheMutex,
 * while librsvg and cairo work runs under detail::RasterLock(). The two locks are taken one after
 * the other, not nested, so a slow drawing does not hold up cache lookups.
 */
#include "platform/render/SvgArt.h"

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

#include "platform/engine/Log.h"
#include "platform/engine/Resources.h"
#include "platform/render/Renderer.h"
#include "platform/render/detail/RasterLock.h"

namespace rl {
namespace {

// One file as read, shared as const once it is in the map, so threads can read it without a lock.
// When ok is false, problem holds the reason.
struct Source {
    bool ok = false;
    std::string bytes;
    std::string problem;
};

// Guards the maps, rasterBytes, useClock, rasterView and reported below; rasterCount is atomic
// because it is raised outside this lock.
std::mutex cacheMutex;
std::map<std::string, std::shared_ptr<const Source>> sources;

// Rasters by drawing, size and colours, least recently asked for first to
// go once they pass the budget; rasters for another view size go at once.
struct Cached {
    TexturePtr texture;
    uint64_t lastUse = 0;
};
std::map<std::string, Cached> rasters;
// Sum of byteSize() over the textures in rasters. Each insertion, Drop and clear has to keep it in
// step, since Trim decides by it.
size_t rasterBytes = 0;
// Counts requests rather than time: a larger lastUse means asked for more recently.
uint64_t useClock = 0;
Vec2 rasterView{};
// Paths whose failure has been logged. Loading and drawing share it, so a path logs one error in
// total until ClearCache.
std::set<std::string> reported;
std::atomic<int> rasterCount{0};

constexpr const char* kPlaceholderName = "svg-placeholder";

// Accepts a relative path with no ".." part. Parts are compared whole, so "a/../b" is refused
// while "a..b/c" passes. A trailing '/' gives one last empty part, which is why the loop runs
// while start equals the size.
bool SafeRelative(std::string_view path) {
    if (path.empty() || path.front() == '/') return false;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        std::string_view part = path.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (part == "..") return false;
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return true;
}

// Names are pasted into CSS selectors, so a character outside this set could end the selector
// early. The loop uses unsigned char because std::isalnum is undefined for negative values.
bool ValidSlotName(const std::string& name) {
    if (name.empty()) return false;
    for (unsigned char c : name)
        if (!std::isalnum(c) && c != '-' && c != '_') return false;
    return true;
}

// Gives a CSS rgba() term, not hexadecimal digits: (1, 0.5, 0, 1) becomes "rgba(255,128,0,1.000)",
// as 0.5 * 255 + 0.5 is cut to 128.
std::string Hex(Color c) {
    auto b = [](float v) { return static_cast<unsigned>(Clamp01(v) * 255.f + 0.5f); };
    char buf[48];
    std::snprintf(buf, sizeof buf, "rgba(%u,%u,%u,%.3f)", b(c.r), b(c.g), b(c.b), Clamp01(c.a));
    return buf;
}

// Loaded once per path; problems are logged once.
std::shared_ptr<const Source> LoadSource(const std::string& path) {
    {
        // Released before the file is read, so two threads may load the same path at once; the
        // emplace at the end settles which result is kept.
        std::lock_guard lock(cacheMutex);
        if (auto it = sources.find(path); it != sources.end()) return it->second;
    }
    auto src = std::make_shared<Source>();
    if (!SafeRelative(path)) {
        src->problem = "not a path inside the assets folder";
    } else if (auto bytes = Resources::ReadFile(path)) {
        src->bytes = std::move(*bytes);
        // This parse only proves the bytes readable and the handle is dropped again; Render and
        // the size queries parse the kept bytes anew.
        std::lock_guard lock(detail::RasterLock());
        GError* err = nullptr;
        RsvgHandle* h = rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(src->bytes.data()), src->bytes.size(), &err);
        if (h) {
            src->ok = true;
            g_object_unref(h);
        } else {
            src->problem = err ? err->message : "unreadable SVG";
            if (err) g_error_free(err);
        }
    } else {
        src->problem = "file not found";
    }
    std::lock_guard lock(cacheMutex);
    if (!src->ok && reported.insert(path).second) Log::Error("SvgArt: cannot draw '{}': {}", path, src->problem);
    // Failures are stored too, so a missing file is not looked for again until ClearCache. If
    // another thread got here first, emplace leaves its entry and that one is returned.
    return sources.emplace(path, src).first->second;
}

// Paints an opaque w x h picture without reading a file. The cell is an eighth of the shorter side
// but at least 4 pixels: 64x64 gives 8, 16x16 gives 4.
TexturePtr Placeholder(int w, int h) {
    auto t = Texture::Create(w, h);
    uint8_t* p = t->mutableData();
    int cell = std::max(4, std::min(w, h) / 8);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Cell column plus cell row alternates between even and odd from one cell to its
            // neighbour. The diagonal test below avoids division: for a square of side n, |x*n -
            // y*n| < 2n means |x - y| < 2, a line three pixels across.
            bool pink = ((x / cell) + (y / cell)) % 2 == 0;
            // Both diagonals and a border, dark, so it reads as "missing".
            bool line = std::abs(x * h - y * w) < std::max(w, h) * 2 || std::abs(x * h - (h - 1 - y) * w) < std::max(w, h) * 2 ||
                        x < 2 || y < 2 || x >= w - 2 || y >= h - 2;
            uint8_t* q = p + (static_cast<size_t>(y) * w + x) * 4;
            if (line) { q[0] = 90; q[1] = 20; q[2] = 60; }
            else if (pink) { q[0] = 255; q[1] = 105; q[2] = 180; }
            else { q[0] = q[1] = q[2] = 255; }
            q[3] = 255;
        }
    t->name = kPlaceholderName;
    return t;
}

// Draws the source into a new w x h texture. On failure it returns null with the reason in
// problem; logging and caching are left to Rasterize.
TexturePtr Render(const Source& src, int w, int h, const std::string& css, std::string& problem) {
    std::lock_guard lock(detail::RasterLock());
    GError* err = nullptr;
    // A fresh handle for each raster, because the stylesheet is attached to the handle and must
    // not carry over to a request with other colours.
    RsvgHandle* handle = rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(src.bytes.data()), src.bytes.size(), &err);
    if (!handle) {
        problem = err ? err->message : "unreadable SVG";
        if (err) g_error_free(err);
        return nullptr;
    }
    if (!css.empty() &&
        !rsvg_handle_set_stylesheet(handle, reinterpret_cast<const guint8*>(css.data()), css.size(), &err)) {
        Log::Warning("SvgArt: colour slots not applied: {}", err ? err->message : "?");
        if (err) g_error_free(err);
        // GLib wants a null error pointer going into the next call. A rejected stylesheet is not
        // fatal: the drawing goes on in its own colours.
        err = nullptr;
    }
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(surface);
    RsvgRectangle viewport{0, 0, static_cast<double>(w), static_cast<double>(h)};
    bool ok = rsvg_handle_render_document(handle, cr, &viewport, &err);
    if (!ok) {
        problem = err ? err->message : "rendering failed";
        if (err) g_error_free(err);
    }
    // Cairo requires a flush before the pixels are read directly; pending drawing could be missing
    // otherwise.
    cairo_surface_flush(surface);
    TexturePtr t;
    if (ok) {
        const unsigned char* data = cairo_image_surface_get_data(surface);
        int stride = cairo_image_surface_get_stride(surface);
        t = Texture::Create(w, h);
        uint8_t* dst = t->mutableData();
        // Premultiplied BGRA rows top down -> straight RGBA rows bottom up.
        for (int y = 0; y < h; ++y) {
            // Row y of the texture comes from row h - 1 - y of the surface: with h = 4, row 0
            // reads row 3. Rows are stride bytes apart, which may exceed w * 4.
            const uint32_t* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(h - 1 - y) * stride);
            for (int x = 0; x < w; ++x) {
                uint32_t px = row[x], a = px >> 24;
                uint32_t r = (px >> 16) & 0xff, g = (px >> 8) & 0xff, b = px & 0xff;
                // Divides the alpha back out, rounding to nearest: a = 128, r = 64 gives (16320 +
                // 64) / 128 = 128. Alpha 0 is skipped to avoid dividing by zero, and 255 needs no
                // change.
                if (a && a < 255) {
                    r = std::min(255u, (r * 255 + a / 2) / a);
                    g = std::min(255u, (g * 255 + a / 2) / a);
                    b = std::min(255u, (b * 255 + a / 2) / a);
                }
                uint8_t* q = dst + (static_cast<size_t>(y) * w + x) * 4;
                q[0] = static_cast<uint8_t>(r);
                q[1] = static_cast<uint8_t>(g);
                q[2] = static_cast<uint8_t>(b);
                q[3] = static_cast<uint8_t>(a);
            }
        }
    }
    // Success and failure both end here. The surface owns the memory behind data, so it goes after
    // the pixels have been copied.
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    g_object_unref(handle);
    return t;
}

// With cacheMutex held.
void Drop(std::map<std::string, Cached>::iterator it) {
    // Subtracted before the erase, which may destroy the texture. The iterator is dead afterwards,
    // so callers must stop or search again.
    rasterBytes -= it->second.texture->byteSize();
    rasters.erase(it);
}

// With cacheMutex held: drops everything for an earlier view size.
void ForgetOtherViewSize() {
    // Clearing drops the cache's references only; textures that sprites hold live on, uncounted
    // here.
    const Vec2 view = Renderer::ViewSize();
    if (view == rasterView) return;
    rasterView = view;
    rasters.clear();
    rasterBytes = 0;
}

// With cacheMutex held: back under the budget, rasters nobody else holds
// first (forgetting one still shown frees nothing).
void Trim(size_t budget) {
    // A use_count() of 1 means the map is the sole holder, so the first pass takes idle rasters,
    // oldest first. The second takes shared ones as well, down to the newest: a single 4096x4096
    // raster (64 MiB) exceeds a 48 MiB budget and is itself dropped.
    for (bool idleOnly : {true, false}) {
        while (rasterBytes > budget) {
            auto oldest = rasters.end();
            for (auto it = rasters.begin(); it != rasters.end(); ++it)
                if ((!idleOnly || it->second.texture.use_count() == 1) &&
                    (oldest == rasters.end() || it->second.lastUse < oldest->second.lastUse))
                    oldest = it;
            // Nothing left that this pass may take; without the break the loop would not end.
            if (oldest == rasters.end()) break;
            Drop(oldest);
        }
    }
}

}  // namespace

// 48 MiB: room for twelve 1024x1024 rasters at four bytes a pixel. It is read after each cache
// miss, so a lowered budget takes effect with the next new raster.
size_t SvgArt::cacheBudgetBytes = 48u << 20;

// The map is sorted by name, so equal slots give equal text; Rasterize relies on that when it uses
// the text in its cache key. "!important" lets a slot win over the drawing's own colours.
std::string SvgArt::SlotStylesheet(const ColorSlots& slots) {
    std::string css;
    for (auto& [name, color] : slots) {
        if (!ValidSlotName(name)) {
            Log::Warning("SvgArt: colour slot name '{}' ignored (letters, digits, '-' and '_' only)", name);
            continue;
        }
        // The stroke shade is 70% of each colour channel with alpha kept.
        Color line{color.r * 0.7f, color.g * 0.7f, color.b * 0.7f, color.a};
        css += ".slot-" + name + "{fill:" + Hex(color) + " !important}";
        css += ".slot-" + name + "-line{stroke:" + Hex(line) + " !important}";
    }
    return css;
}

TexturePtr SvgArt::Rasterize(std::string_view path, int width, int height, const ColorSlots& slots) {
    // Clamped before the key is built, so sizes 0 and 1 share one entry.
    width = std::clamp(width, 1, 8192);
    height = std::clamp(height, 1, 8192);
    std::string css = SlotStylesheet(slots);
    // For example "a.svg|64x32|" with no slots; the stylesheet follows the last bar.
    std::string key = std::string(path) + "|" + std::to_string(width) + "x" + std::to_string(height) + "|" + css;
    {
        std::lock_guard lock(cacheMutex);
        ForgetOtherViewSize();
        if (auto it = rasters.find(key); it != rasters.end()) {
            // A large raster may live only in GL. If that context is gone the entry cannot be
            // shown again, so it is dropped and drawn anew below.
            if (it->second.texture->restorable()) {
                it->second.lastUse = ++useClock;
                return it->second.texture;
            }
            Drop(it);  // its pixels went with a GL context
        }
    }
    auto src = LoadSource(std::string(path));
    TexturePtr t;
    if (src->ok) {
        std::string problem;
        t = Render(*src, width, height, css, problem);
        // Counts attempts, failed ones included; a source that did not load is not counted.
        ++rasterCount;
        if (!t) {
            std::lock_guard lock(cacheMutex);
            if (reported.insert(std::string(path)).second)
                Log::Error("SvgArt: cannot draw '{}': {}", path, problem);
        }
    }
    // The placeholder is cached under the same key, so a broken drawing is not tried again on each
    // request.
    if (!t) t = Placeholder(width, height);
    else t->name = std::string(path);
    std::lock_guard lock(cacheMutex);
    // Another thread may have added this key while the lock was free. Its texture is then kept and
    // returned, and the bytes are not counted twice.
    auto [it, added] = rasters.emplace(key, Cached{t, 0});
    if (added) rasterBytes += t->byteSize();
    it->second.lastUse = ++useClock;
    // Copied before Trim, which may erase the entry that the iterator points to; this reference
    // also makes the raster count as held in Trim's first pass.
    TexturePtr out = it->second.texture;
    Trim(cacheBudgetBytes);
    return out;
}

SpritePtr SvgArt::MakeSprite(std::string_view path, float worldHeight, float pixelsPerUnit, const ColorSlots& slots,
                             Vec2 pivot) {
    // An unreadable drawing counts as square, so its placeholder is square too.
    Vec2 size = IntrinsicSize(path).value_or(Vec2{1, 1});
    float aspect = size.y > 0 ? size.x / size.y : 1;
    // 2 units at 100 pixels per unit give 200 pixels; with aspect 1.5 the width below is 300. Both
    // are kept at 1 or more.
    int h = std::max(1, static_cast<int>(std::lround(worldHeight * pixelsPerUnit)));
    // From the unrounded height: a wide drawing would otherwise gain up to
    // half its aspect in pixels.
    int w = std::max(1, static_cast<int>(std::lround(worldHeight * pixelsPerUnit * aspect)));
    auto sprite = Sprite::Create(Rasterize(path, w, h, slots), pivot, pixelsPerUnit);
    if (sprite) sprite->name = std::string(path);
    return sprite;
}

// Asks for a size in pixels first and falls back to the view box, so a drawing sized "100%" with a
// 200x100 view box reports 200x100.
std::optional<Vec2> SvgArt::IntrinsicSize(std::string_view path) {
    auto src = LoadSource(std::string(path));
    if (!src->ok) return std::nullopt;
    std::lock_guard lock(detail::RasterLock());
    RsvgHandle* h = rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(src->bytes.data()), src->bytes.size(), nullptr);
    if (!h) return std::nullopt;
    double w = 0, hh = 0;
    std::optional<Vec2> out;
    if (rsvg_handle_get_intrinsic_size_in_pixels(h, &w, &hh) && w > 0 && hh > 0) {
        out = Vec2{static_cast<float>(w), static_cast<float>(hh)};
    } else {
        // Sized in relative units only: the view box gives the proportions.
        gboolean hasW, hasH, hasBox;
        RsvgLength lw, lh;
        RsvgRectangle box{};
        rsvg_handle_get_intrinsic_dimensions(h, &hasW, &lw, &hasH, &lh, &hasBox, &box);
        if (hasBox && box.width > 0 && box.height > 0)
            out = Vec2{static_cast<float>(box.width), static_cast<float>(box.height)};
    }
    g_object_unref(h);
    return out;
}

std::optional<Rect> SvgArt::ViewBox(std::string_view path) {
    auto src = LoadSource(std::string(path));
    if (!src->ok) return std::nullopt;
    std::lock_guard lock(detail::RasterLock());
    RsvgHandle* h = rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(src->bytes.data()), src->bytes.size(), nullptr);
    if (!h) return std::nullopt;
    gboolean hasW, hasH, hasBox;
    RsvgLength lw, lh;
    RsvgRectangle box{};
    rsvg_handle_get_intrinsic_dimensions(h, &hasW, &lw, &hasH, &lh, &hasBox, &box);
    g_object_unref(h);
    // Written as !(x > 0) so that NaN is refused along with zero and negative sizes.
    if (!hasBox || !(box.width > 0) || !(box.height > 0)) return std::nullopt;
    return Rect{static_cast<float>(box.x), static_cast<float>(box.y), static_cast<float>(box.width),
                static_cast<float>(box.height)};
}

// Goes by the name Placeholder sets, so renaming a texture changes the answer.
bool SvgArt::IsPlaceholder(const Texture& texture) { return texture.name == kPlaceholderName; }

// Files are read afresh after this and their errors may be logged again. Textures held elsewhere
// stay valid, and the rasterisation count runs on.
void SvgArt::ClearCache() {
    std::lock_guard lock(cacheMutex);
    sources.clear();
    rasters.clear();
    rasterBytes = 0;
    reported.clear();
}

// Finds the entry by pointer; null or a texture not in the cache changes nothing. The return
// straight after Drop matters, since the iterator has been erased.
void SvgArt::Forget(const Texture* texture) {
    if (!texture) return;
    std::lock_guard lock(cacheMutex);
    for (auto it = rasters.begin(); it != rasters.end(); ++it)
        if (it->second.texture.get() == texture) {
            Drop(it);
            return;
        }
}

int SvgArt::rasterizations() { return rasterCount.load(); }

size_t SvgArt::cachedBytes() {
    std::lock_guard lock(cacheMutex);
    return rasterBytes;
}

}  // namespace rl
