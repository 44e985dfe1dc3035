// Offscreen display: an EGL context with no window (Mesa's surfaceless
// platform, else the default display with a 1x1 pbuffer) drawing into the
// game view render texture.
#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <memory>
#include <string>

#include "platform/engine/Log.h"
#include "platform/render/Display.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/detail/Gl.h"
#include "platform/render/detail/OpenDisplay.h"

namespace rl {
namespace {

// eglGetError reports on the last EGL call of this thread and then resets, so this must run
// directly after the failed call; any EGL call in between would replace the code.
std::string EglErrorText(const char* what) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "%s failed (EGL error 0x%x)", what, eglGetError());
    return buf;
}

class HeadlessDisplay final : public Display {
public:
    // The order matters: the context is made current so that view_ can delete its framebuffer, and
    // the game view pointer is cleared before the object it names may go. Only then is the context
    // reported gone.
    ~HeadlessDisplay() override {
        MakeCurrent();
        RenderTexture::SetGameView(nullptr);
        view_.reset();
        gl::OnContextDestroyed();
        // eglDestroyContext only marks a context for deletion while it is still current, so it is
        // released from the thread first.
        eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        if (surface_ != EGL_NO_SURFACE) eglDestroySurface(display_, surface_);
        eglDestroyContext(display_, context_);
        // The EGL display stays initialised: later displays of the run reuse it.
    }

    // Runs from the display to the first GL objects and stops at the first failure with `error`
    // set; handles made by then stay in the members, where the destructor finds them.
    bool Open(int w, int h, std::string& error) {
        width_ = w;
        height_ = h;
        auto getPlatformDisplay =
            reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
        const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
        // A non-null entry point does not prove the extension is supported, so the client
        // extension string is searched too; that string is null where EGL has no client
        // extensions.
        bool surfaceless = getPlatformDisplay && clientExtensions &&
                           std::string(clientExtensions).find("EGL_MESA_platform_surfaceless") != std::string::npos;
        if (surfaceless) display_ = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (display_ == EGL_NO_DISPLAY) {
            // Cleared because the configuration and the pbuffer below depend on which display was
            // really obtained.
            surfaceless = false;
            display_ = eglGetDisplay(EGL_DEFAULT_DISPLAY);
        }
        if (display_ == EGL_NO_DISPLAY) {
            error = "no EGL display available";
            return false;
        }
        EGLint major = 0, minor = 0;
        if (!eglInitialize(display_, &major, &minor)) {
            error = EglErrorText("eglInitialize");
            return false;
        }
        if (!eglBindAPI(EGL_OPENGL_ES_API)) {
            error = EglErrorText("eglBindAPI(OpenGL ES)");
            return false;
        }
        // A surface type of 0 matches any configuration. Leaving the attribute out would ask for
        // window support, its default, which a surfaceless display need not offer.
        const EGLint configAttributes[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES3_BIT, EGL_SURFACE_TYPE,
                                           surfaceless ? 0 : EGL_PBUFFER_BIT, EGL_NONE};
        EGLConfig config = nullptr;
        EGLint count = 0;
        if (!eglChooseConfig(display_, configAttributes, &config, 1, &count) || count == 0) {
            error = "no EGL configuration for OpenGL ES 3";
            return false;
        }
        const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0, EGL_NONE};
        context_ = eglCreateContext(display_, config, EGL_NO_CONTEXT, contextAttributes);
        if (context_ == EGL_NO_CONTEXT) {
            error = EglErrorText("creating an OpenGL ES 3.0 context");
            return false;
        }
        if (!surfaceless) {
            const EGLint pbuffer[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
            surface_ = eglCreatePbufferSurface(display_, config, pbuffer);
            if (surface_ == EGL_NO_SURFACE) {
                error = EglErrorText("eglCreatePbufferSurface");
                return false;
            }
        }
        // On the surfaceless path surface_ is still EGL_NO_SURFACE, so the context becomes current
        // with no surface and drawing needs a framebuffer object.
        if (!eglMakeCurrent(display_, surface_, surface_, context_)) {
            error = EglErrorText("eglMakeCurrent");
            return false;
        }
        // Must come before the view is built: GlFramebuffer returns 0 until gl::HasContext is
        // true.
        gl::OnContextCreated();
        view_ = RenderTexture::Create(width_, height_);
        // Create makes no framebuffer by itself; asking for it here turns a driver's refusal into
        // a failed Open instead of a failure at the first draw.
        if (!view_->GlFramebuffer()) {
            error = "cannot create the offscreen game view";
            return false;
        }
        RenderTexture::SetGameView(view_.get());
        Log::Info("Display: headless {}x{}, {} ({})", width_, height_,
                  reinterpret_cast<const char*>(glGetString(GL_RENDERER)),
                  reinterpret_cast<const char*>(glGetString(GL_VERSION)));
        return true;
    }

    int width() const override { return width_; }
    int height() const override { return height_; }
    bool windowed() const override { return false; }
    void PollEvents(std::vector<DisplayEvent>&) override {}
    void Present() override { glFlush(); }
    RenderTexture& view() override { return *view_; }
    void MakeCurrent() override { eglMakeCurrent(display_, surface_, surface_, context_); }

private:
    int width_ = 0, height_ = 0;
    EGLDisplay display_ = EGL_NO_DISPLAY;
    EGLContext context_ = EGL_NO_CONTEXT;
    EGLSurface surface_ = EGL_NO_SURFACE;
    std::shared_ptr<RenderTexture> view_;
};

}  // namespace

std::unique_ptr<Display> CreateHeadlessDisplay(int w, int h, std::string& error) {
    return detail::OpenDisplay<HeadlessDisplay>(w, h, "headless display", error);
}

}  // namespace rl
