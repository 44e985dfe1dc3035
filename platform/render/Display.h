#pragma once
// The screen the game is shown on: a desktop window or an offscreen surface.
//
// Both kinds draw the game view into an offscreen render texture of the
// view's size (16:9 letterboxed inside the window when windowed); Present()
// shows it, Screenshot() saves it. One display exists at a time, since it owns
// the GL context every texture of the run belongs to.
#include <memory>
#include <string>
#include <vector>

namespace rl {

class RenderTexture;

struct DisplayEvent {
    enum class Kind {
        PointerDown, PointerUp, PointerMove, Scroll, Back, FocusLost, FocusGained, Pause, Resume, Quit, Resized,
    };
    Kind kind;
    // Pointer events and Scroll: game-view pixels, origin bottom left, y up.
    // Resized: the new game-view width and height.
    float x = 0, y = 0;
    // Scroll: how far the wheel turned, in wheel steps (fractions from
    // smooth wheels and touchpads); y positive away from the user, x
    // positive to the right.
    float wheelX = 0, wheelY = 0;
};

class Display {
public:
    virtual ~Display();
    // Game view size in pixels.
    virtual int width() const = 0;
    virtual int height() const = 0;
    virtual bool windowed() const = 0;
    // What the screen under the view reports; 0 when it does not say
    // (offscreen surfaces have neither).
    virtual float dpi() const { return 0; }
    virtual int refreshRate() const { return 0; }
    // Appends what happened since the last call.
    virtual void PollEvents(std::vector<DisplayEvent>& out) = 0;
    // Shows the last rendered frame in the window; nothing headless.
    virtual void Present() = 0;
    // Waits until the GL has carried out everything asked of it so far.
    void Finish();
    // PNG of the last rendered frame, written through a temporary file and a
    // rename. False with the reason in `error`.
    virtual bool Screenshot(const std::string& path, std::string& error);

    // The render texture screen cameras draw into (the game view).
    virtual RenderTexture& view() = 0;
    // Makes this display's GL context current on the calling thread.
    virtual void MakeCurrent() = 0;
};

// Offscreen GLES 3.0 context through EGL without a window (Mesa's surfaceless
// platform, or a pbuffer where that is missing). w, h <= 0 mean 1280x720.
std::unique_ptr<Display> CreateHeadlessDisplay(int w, int h, std::string& error);
// A resizable SDL2 window titled "Rosalume" with a GLES 3.0 context.
// w, h <= 0 mean 1280x720.
std::unique_ptr<Display> CreateWindowDisplay(int w, int h, std::string& error);

}  // namespace rl
