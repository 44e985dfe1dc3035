/*
 * Keeps a picture in two places, a CPU pixel array and a GL texture, and moves it between them on
 * demand. CPU edits set cpuDirty_ and reach GL through GlTexture and Upload; GPU drawing sets
 * gpuNewer_ and comes back through EnsureCpu. Large pictures may lose their CPU copy after an
 * upload, and untouched ones (lazyClear_) need none. Drawing that is held back is settled before
 * GL contents it may depend on are changed or read. Each GL name is tied to a context generation,
 * so a name from a lost context is neither used nor deleted.
 */
#include <cmath>
#include "platform/render/Texture.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <thread>
#include <unordered_set>

#include "platform/engine/Log.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/detail/Gl.h"

namespace rl {
namespace {
// Clamps, then rounds to nearest: 0.5 gives 128, and values outside 0 to 1 give 0 or 255.
uint8_t ToByte(float v) { return static_cast<uint8_t>(Clamp01(v) * 255.f + 0.5f); }

// Texture versions come from one counter; textures are made on any thread.
std::atomic<uint64_t> lastVersion{0};
// The drawing held back, set and carried out on the main thread; a texture
// let go on another thread leaves it alone.
std::atomic<uint64_t> deferredToken{0};
// This and deferredThread are plain variables. SetDeferred writes them before it publishes the
// token, and SettleDeferred reads them after it has seen that token.
void (*deferredCarryOut)() = nullptr;
std::thread::id deferredThread;
// Every live texture, for the totals (textures are made on any thread).
std::mutex& RegistryMutex() {
    static std::mutex m;
    return m;
}
std::unordered_set<const Texture*>& Registry() {
    // The set is not deleted, so a texture destroyed while the program exits can still take itself
    // out.
    static auto* r = new std::unordered_set<const Texture*>();
    return *r;
}
}  // namespace

// fetch_add returns the old value, so the first version is 1. A number is not given to two
// textures, which lets a version identify contents across all of them. Relaxed order is enough for
// uniqueness.
void Texture::Touch() { version_ = lastVersion.fetch_add(1, std::memory_order_relaxed) + 1; }

// The token is stored last, with release order, so a thread that sees it also sees the function
// and thread written above.
void Texture::SetDeferred(uint64_t token, void (*carryOut)()) {
    deferredCarryOut = carryOut;
    deferredThread = std::this_thread::get_id();
    deferredToken.store(token, std::memory_order_release);
}

// Carries out the held-back drawing if this texture bears its token and the caller is on the
// thread that set it. Token 0 means there is nothing to settle.
void Texture::SettleDeferred() const {
    if (deferredToken_ == 0 || deferredToken_ != deferredToken.load(std::memory_order_acquire)) return;
    if (deferredCarryOut && std::this_thread::get_id() == deferredThread) deferredCarryOut();
}

// Registers the texture for LiveTotals and ForEachLive. Sizes below 1 are raised to 1 with a
// warning, so later code can divide by the row size.
Texture::Texture(int width, int height, TextureFormat format)
    : width_(std::max(width, 1)), height_(std::max(height, 1)), format_(format) {
    if (width < 1 || height < 1) Log::Warning("Texture: size {}x{} raised to at least 1x1", width, height);
    Touch();
    std::lock_guard lock(RegistryMutex());
    Registry().insert(this);
}

Texture::~Texture() {
    // Comes before the GL name is deleted, because the held-back drawing may still use it.
    SettleDeferred();
    {
        std::lock_guard lock(RegistryMutex());
        Registry().erase(this);
    }
    // After a context is lost, the same number may name another texture in the new one, so the
    // generation must match before deleting.
    if (gl_ && glGeneration_ == gl::Generation() && gl::HasContext()) glDeleteTextures(1, &gl_);
}

std::shared_ptr<Texture> Texture::Create(int width, int height, TextureFormat format) {
    return std::make_shared<Texture>(width, height, format);
}

// White pixels whose alpha depends on the distance from the middle. Pixel centres map to -1..1:
// with n = 4, x = 0 gives -0.75 and x = 3 gives 0.75. Corners lie beyond 1, so alpha must accept r
// up to about 1.41.
std::shared_ptr<Texture> Texture::Radial(int n, const std::function<float(float r)>& alpha, std::string name) {
    auto t = Create(n, n);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            float dx = (x + 0.5f) / n * 2 - 1, dy = (y + 0.5f) / n * 2 - 1;
            t->SetPixel(x, y, Color(1, 1, 1, Clamp01(alpha(std::sqrt(dx * dx + dy * dy)))));
        }
    t->name = std::move(name);
    return t;
}

// Row 0 of the texture is the bottom one, so it takes the last row of the input. stride is in
// bytes and may be larger than width * 4.
std::shared_ptr<Texture> Texture::FromTopDownRgba(int width, int height, const uint8_t* rgba, size_t stride) {
    auto t = Create(width, height, TextureFormat::RGBA32);
    uint8_t* dst = t->mutableData();
    for (int y = 0; y < t->height(); ++y)
        std::memcpy(dst + static_cast<size_t>(y) * t->width() * 4, rgba + static_cast<size_t>(t->height() - 1 - y) * stride,
                    static_cast<size_t>(t->width()) * 4);
    return t;
}

// May read the picture back from GL first. The pointer holds until the pixel array is replaced,
// which an upload of a large texture can do.
const uint8_t* Texture::data() const {
    EnsureCpu();
    return pixels_.data();
}

// Existing pixels are fetched first, so a partial edit keeps the rest. The upload mark is set here
// rather than at the write, so after GlTexture a further edit needs a new call to be noticed.
uint8_t* Texture::mutableData() {
    EnsureCpu();
    cpuDirty_ = true;
    return pixels_.data();
}

// Outside the picture the result is clear; without an alpha channel alpha reads as 1.
Color Texture::GetPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return Color::Clear();
    EnsureCpu();
    const uint8_t* p = pixels_.data() + (static_cast<size_t>(y) * width_ + x) * bytesPerPixel();
    return {p[0] / 255.f, p[1] / 255.f, p[2] / 255.f, hasAlpha() ? p[3] / 255.f : 1.f};
}

// Writes outside the picture are ignored. Each call marks the whole texture for upload, which
// waits until GlTexture.
void Texture::SetPixel(int x, int y, Color c) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    uint8_t* p = mutableData() + (static_cast<size_t>(y) * width_ + x) * bytesPerPixel();
    p[0] = ToByte(c.r);
    p[1] = ToByte(c.g);
    p[2] = ToByte(c.b);
    if (hasAlpha()) p[3] = ToByte(c.a);
}

void Texture::Fill(Color c) {
    uint8_t px[4] = {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)};
    int bpp = bytesPerPixel();
    // Every pixel is written: no need to fetch a dropped copy first.
    if (cpuDropped_ || gpuNewer_ || lazyClear_) {
        // With the flags cleared, EnsureCpu inside mutableData returns at once instead of reading
        // back pixels about to be overwritten.
        pixels_.assign(byteSize(), 0);
        cpuDropped_ = gpuNewer_ = lazyClear_ = false;
    }
    uint8_t* d = mutableData();
    for (size_t i = 0; i < pixels_.size(); i += bpp) std::memcpy(d + i, px, bpp);
}

// Records the choice only; GlTexture passes it to GL when the texture is next needed.
void Texture::SetFilterLinear(bool linear) {
    if (linear_ != linear) filterDirty_ = true;
    linear_ = linear;
}

void Texture::Apply() {
    if (!gl::HasContext()) return;  // uploaded when first drawn
    GlTexture();
}

// Brings the GL side up to date and returns its name, or 0 without a context. The order matters: a
// stale name is dropped, then storage is made, then the filter set, then pixels sent.
uint32_t Texture::GlTexture() {
    if (!gl::HasContext()) return 0;
    if (gl_ && glGeneration_ != gl::Generation()) {
        // The context that owned the name is gone; the CPU copy is the truth.
        gl_ = 0;
        cpuDirty_ = true;
        // Filter settings belong to the GL texture object, so they were lost with it.
        filterDirty_ = true;
        if (cpuDropped_) {
            Log::Error("Texture '{}': its pixels went with the GL context that held them; drawn clear", name);
            pixels_.assign(byteSize(), 0);
            cpuDropped_ = gpuNewer_ = false;
        }
    }
    if (!gl_) {
        // Pixels must be at hand before storage is created and filled; a texture not yet written
        // is left out, since Upload sends its zeros without a CPU copy.
        if (!lazyClear_) EnsureCpu();
        glGenTextures(1, &gl_);
        glGeneration_ = gl::Generation();
        glBindTexture(GL_TEXTURE_2D, gl_);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        GLenum internal = hasAlpha() ? GL_RGBA8 : GL_RGB8;
        // Storage is fixed in size and format with a single level, and its contents start
        // undefined. Marking the pixels dirty makes the upload below certain.
        glTexStorage2D(GL_TEXTURE_2D, 1, internal, width_, height_);
        cpuDirty_ = true;
    }
    if (filterDirty_) {
        // Drawing held back so far must sample with the old filter, so it is carried out before
        // the change.
        SettleDeferred();
        Touch();
        glBindTexture(GL_TEXTURE_2D, gl_);
        GLint f = linear_ ? GL_LINEAR : GL_NEAREST;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, f);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, f);
        filterDirty_ = false;
    }
    if (cpuDirty_) Upload();
    return gl_;
}

// Sends the pixels and works out which parts are covered and which are not opaque. Expects gl_ to
// name a texture of the current context.
void Texture::Upload() {
    SettleDeferred();
    Touch();
    glBindTexture(GL_TEXTURE_2D, gl_);
    // Rows are packed without padding. An RGB row of width 5 is 15 bytes, and GL's default
    // alignment of 4 would step 16.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const GLenum layout = hasAlpha() ? GL_RGBA : GL_RGB;
    cpuDirty_ = false;
    gpuNewer_ = false;
    if (lazyClear_) {
        // Never written: clear, sent in bands from one small block of zeros
        // rather than a whole picture of them.
        const size_t row = static_cast<size_t>(width_) * bytesPerPixel();
        // A row of 1024 RGBA pixels is 4096 bytes, so a band is 65536 / 4096 = 16 rows. A row
        // longer than 64 KiB still goes one at a time, and the last band is cut to what remains.
        const int rows = static_cast<int>(std::clamp<size_t>((64u << 10) / row, 1, static_cast<size_t>(height_)));
        const std::vector<uint8_t> zeros(row * rows, 0);
        for (int y = 0; y < height_; y += rows)
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, y, width_, std::min(rows, height_ - y), layout, GL_UNSIGNED_BYTE,
                            zeros.data());
        // Zeros mean different things by format: without alpha they are opaque black and cover
        // everything; with alpha they are clear and cover nothing.
        glOpaque_ = !hasAlpha();
        glTranslucent_ = glOpaque_ ? Rect{} : Rect{0, 0, static_cast<float>(width_), static_cast<float>(height_)};
        glCoverage_ = glOpaque_ ? Rect{0, 0, static_cast<float>(width_), static_cast<float>(height_)} : Rect{};
        return;
    }
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width_, height_, layout, GL_UNSIGNED_BYTE, pixels_.data());
    // These values hold for a picture without alpha, which returns before the scan and so also
    // keeps its CPU copy.
    glOpaque_ = true;
    glTranslucent_ = {};
    glCoverage_ = {0, 0, static_cast<float>(width_), static_cast<float>(height_)};
    if (!hasAlpha()) return;
    int x0 = width_, y0 = height_, x1 = -1, y1 = -1;    // alpha above 0
    int tx0 = width_, ty0 = height_, tx1 = -1, ty1 = -1;  // alpha below 255
    // Points at the first pixel's alpha and moves on four bytes a pixel. An alpha of 1 to 254
    // widens both boxes.
    const uint8_t* p = pixels_.data() + 3;
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x, p += 4) {
            if (*p != 255) {
                tx0 = std::min(tx0, x);
                tx1 = std::max(tx1, x);
                ty0 = std::min(ty0, y);
                ty1 = std::max(ty1, y);
            }
            if (*p == 0) continue;
            x0 = std::min(x0, x);
            x1 = std::max(x1, x);
            y0 = std::min(y0, y);
            y1 = std::max(y1, y);
        }
    // Turns inclusive limits into a rectangle: 2 to 5 gives position 2 and size 4. A maximum still
    // at -1 means that no pixel matched, and gives an empty rectangle.
    auto box = [](int a0, int b0, int a1, int b1) {
        return a1 < 0 ? Rect{} : Rect{static_cast<float>(a0), static_cast<float>(b0), static_cast<float>(a1 - a0 + 1),
                                       static_cast<float>(b1 - b0 + 1)};
    };
    glOpaque_ = tx1 < 0;
    glTranslucent_ = box(tx0, ty0, tx1, ty1);
    glCoverage_ = box(x0, y0, x1, y1);
    // Has to come last, as the scan above reads the array this may free.
    DropPixelsIfUnneeded();
}

void Texture::DropPixelsIfUnneeded() {
    if (keepPixels || byteSize() < kDropPixelsBytes) return;
    // Swapping with an empty vector gives the memory back, where clear() would keep the capacity.
    // EnsureCpu reads the pixels from GL if they are wanted again.
    std::vector<uint8_t>().swap(pixels_);
    cpuDropped_ = true;
}

bool Texture::holdsGl() const { return gl_ && glGeneration_ == gl::Generation() && gl::HasContext(); }

// A dropped CPU copy counts as 0 bytes, and GL memory is worked out from the picture's size rather
// than asked of the driver.
Texture::Totals Texture::LiveTotals() {
    Totals t;
    ForEachLive([&](const Texture& x) {
        ++t.textures;
        t.cpuBytes += x.pixels_.size();
        if (x.holdsGl()) {
            ++t.glTextures;
            t.glBytes += x.byteSize();
        }
    });
    return t;
}

// The registry lock is held while f runs, so f must not create or destroy a texture: both take the
// same lock and would deadlock.
void Texture::ForEachLive(const std::function<void(const Texture&)>& f) {
    std::lock_guard lock(RegistryMutex());
    for (const Texture* t : Registry()) f(*t);
}

// False when the pixels are in neither place: the CPU copy dropped and the GL texture gone with
// its context. SvgArt uses this to decide whether to draw again.
bool Texture::restorable() const {
    return !cpuDropped_ || (gl_ && glGeneration_ == gl::Generation() && gl::HasContext());
}

// Makes pixels_ hold the current picture. It returns at once if the CPU copy is up to date, fills
// in zeros if the picture is clear or lost, and otherwise reads from GL.
void Texture::EnsureCpu() const {
    if (!gpuNewer_ && !cpuDropped_ && !lazyClear_) return;
    const bool fromGl = gl::HasContext() && gl_ && glGeneration_ == gl::Generation();
    if (cpuDropped_ || lazyClear_) {
        pixels_.assign(byteSize(), 0);
        if (cpuDropped_ && !fromGl)
            Log::Error("Texture '{}': its pixels went with the GL context that held them; read as clear", name);
        cpuDropped_ = false;
        // Clear until the GPU draws into it: the zeros are the pixels.
        const bool cleared = lazyClear_ && !gpuNewer_;
        lazyClear_ = false;
        if (cleared) return;
    }
    // Cleared even when GL cannot be read: the CPU copy is then the only one left.
    gpuNewer_ = false;
    if (!fromGl) return;
    // The read has to include drawing that is still held back.
    SettleDeferred();
    // The framebuffer binding belongs to the caller, so it is noted here and put back after the
    // read.
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    GLuint fbo = 0;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, gl_, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    if (hasAlpha()) {
        glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, pixels_.data());
    } else {
        // GL is read as four bytes a pixel and the fourth is left out: pixel i moves from offset
        // 4i to 3i.
        std::vector<uint8_t> rgba(static_cast<size_t>(width_) * height_ * 4);
        glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        for (size_t i = 0, n = static_cast<size_t>(width_) * height_; i < n; ++i)
            std::memcpy(&pixels_[i * 3], &rgba[i * 4], 3);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, previous);
    glDeleteFramebuffers(1, &fbo);
    gl::CheckErrors("Texture read from GL");
}

// Copies a rectangle of the active render texture, or else of the game view, into this texture.
// The copy stays on the GPU; the CPU side catches up when it is next read.
void Texture::ReadPixels(Rect source, int destX, int destY) {
    if (!gl::HasContext()) {
        Log::Error("Texture::ReadPixels: no GL context");
        return;
    }
    RenderTexture* from = RenderTexture::active();
    if (!from) from = RenderTexture::gameView();
    if (!from) {
        Log::Error("Texture::ReadPixels: nothing to read (no active render texture and no game view)");
        return;
    }
    int sx = static_cast<int>(source.x), sy = static_cast<int>(source.y);
    int w = static_cast<int>(source.w), h = static_cast<int>(source.h);
    // Clip against the source and the destination, shifting both together.
    if (sx < 0) { w += sx; destX -= sx; sx = 0; }
    if (sy < 0) { h += sy; destY -= sy; sy = 0; }
    // A negative target moves the source along by the same amount: destX = -2 with w = 10 leaves w
    // = 8, sx two further on and destX = 0. The minimum below then trims whatever passes the far
    // edges.
    if (destX < 0) { w += destX; sx -= destX; destX = 0; }
    if (destY < 0) { h += destY; sy -= destY; destY = 0; }
    w = std::min({w, from->width() - sx, width_ - destX});
    h = std::min({h, from->height() - sy, height_ - destY});
    if (w != static_cast<int>(source.w) || h != static_cast<int>(source.h))
        Log::Warning("Texture::ReadPixels: {}x{} at ({}, {}) clipped to {}x{}", source.w, source.h, source.x, source.y,
                     std::max(w, 0), std::max(h, 0));
    if (w <= 0 || h <= 0) return;

    // Both sides are settled: the source so that its held-back drawing is in the copy, this
    // texture so that drawing made with its old contents is done first.
    from->colorTexture()->SettleDeferred();
    SettleDeferred();
    uint32_t fromFbo = from->GlFramebuffer();
    if (!fromFbo) {
        Log::Error("Texture::ReadPixels: the render texture has no framebuffer");
        return;
    }
    // Unapplied CPU edits must not be overwritten by a later upload, nor lost.
    uint32_t name = GlTexture();
    if (!name) return;
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_FRAMEBUFFER, fromFbo);
    glBindTexture(GL_TEXTURE_2D, name);
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, destX, destY, sx, sy, w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, previous);
    // What is covered now: the source's covered part of the copied rectangle,
    // moved to its place, and what was covered outside that rectangle.
    const Rect from0 = from->colorTexture()->glCoverage();
    // If the source is covered from x = 10 to 30 and 20 pixels are copied from sx = 20, the
    // overlap is 20 to 30. With destX = 5 it lands at x = 5, width 10.
    const float cx0 = std::max(from0.x, static_cast<float>(sx)), cy0 = std::max(from0.y, static_cast<float>(sy));
    const float cx1 = std::min(from0.x + from0.w, static_cast<float>(sx + w));
    const float cy1 = std::min(from0.y + from0.h, static_cast<float>(sy + h));
    Rect covered{};
    if (cx1 > cx0 && cy1 > cy0)
        covered = {cx0 - sx + destX, cy0 - sy + destY, cx1 - cx0, cy1 - cy0};
    // A copy over the full texture leaves none of the old contents, so the old coverage is
    // forgotten.
    const bool whole = destX == 0 && destY == 0 && w == width_ && h == height_;
    const Rect old = glCoverage_;
    if (!whole && old.w > 0 && old.h > 0) {
        if (!(covered.w > 0 && covered.h > 0)) {
            covered = old;
        } else {
            // The smallest rectangle around both parts. It may take in clear pixels between them
            // but leaves no covered one out: 0 to 4 and 10 to 12 become 0 to 12.
            const float x0 = std::min(old.x, covered.x), y0 = std::min(old.y, covered.y);
            covered = {x0, y0, std::max(old.x + old.w, covered.x + covered.w) - x0,
                       std::max(old.y + old.h, covered.y + covered.h) - y0};
        }
    }
    MarkGpuWritten(covered);
    gl::CheckErrors("Texture::ReadPixels");
}

}  // namespace rl
