/*
 * Holds the parts that do not depend on the kind of display: waiting for the GL and saving the
 * game view as a PNG. Screenshot reads the view's framebuffer into memory, turns the rows over,
 * drops the alpha and passes the result to the encoder and then to the file writer.
 */
#include "platform/render/Display.h"

#include <cstring>
#include <vector>

#include "platform/render/Png.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/detail/Gl.h"
#include "platform/engine/Files.h"

namespace rl {

Display::~Display() = default;

void Display::Finish() {
    MakeCurrent();
    glFinish();
}

bool Display::Screenshot(const std::string& path, std::string& error) {
    if (path.empty()) {
        error = "no file name given for the screenshot";
        return false;
    }
    MakeCurrent();
    RenderTexture& v = view();
    v.colorTexture()->SettleDeferred();
    uint32_t fbo = v.GlFramebuffer();
    if (!fbo) {
        error = "the game view has no framebuffer";
        return false;
    }
    int w = v.width(), h = v.height();
    std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4);
    GLint previous = 0;
    // The caller's framebuffer is remembered and bound again before the error check, so a failed
    // read leaves the binding as it was too.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glBindFramebuffer(GL_FRAMEBUFFER, previous);
    if (!gl::CheckErrors("Display::Screenshot")) {
        error = "reading the game view failed";
        return false;
    }
    // GL rows run bottom up; the file's run top down. The view is opaque.
    std::vector<uint8_t> rgb(static_cast<size_t>(w) * h * 3);
    for (int y = 0; y < h; ++y) {
        // With h = 720, file row 0 comes from GL row 719 and file row 719 from GL row 0.
        const uint8_t* src = &rgba[static_cast<size_t>(h - 1 - y) * w * 4];
        uint8_t* dst = &rgb[static_cast<size_t>(y) * w * 3];
        for (int x = 0; x < w; ++x) std::memcpy(dst + x * 3, src + x * 4, 3);
    }
    std::string bytes;
    if (!EncodePng(w, h, rgb.data(), 3, bytes, error)) return false;
    // An empty result means the file was written; otherwise it holds the reason.
    std::string failure = WriteFileAtomically(path, bytes, 0644);
    if (!failure.empty()) {
        error = "screenshot " + path + ": " + failure;
        return false;
    }
    return true;
}

}  // namespace rl
