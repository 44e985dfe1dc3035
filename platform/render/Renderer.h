#pragma once
// Renderer: draws the frame in the engine's render stage.
//
// Order: cameras with a target texture (by depth), then screen cameras (by
// depth); within a camera, the sprite masks it sees (stencil only; those
// lying outside every renderer that reads their group are left out), then
// its renderables by sorting layer, order in layer and creation, then the
// camera passes. After the cameras come the screen passes, in two lists: ScreenUi
// (screen-space canvases) and, in the engine's overlay stage, Overlay (the
// stand-ins' on-screen faces). Within a list, passes run by order, then by
// registration.
//
// Drawing from other modules (UI, stand-ins):
//
//   int id = rl::Renderer::Current()->AddScreenPass(rl::Renderer::Pass::ScreenUi, 10,
//       [this](rl::DrawList& d) { d.DrawRect(icon.get(), rect, tint); });   // game-view pixels
//   int id2 = rl::Renderer::Current()->AddCameraPass(0,
//       [this](const rl::Camera& cam, rl::DrawList& d) { ... });            // cam's world units,
//                                                      // called for every camera: check `cam`
//   rl::Renderer::Current()->RemovePass(id);
//
// Labels and art become textures through LabelTexture / RasterizeText
// (TextRaster.h) and SvgArt (SvgArt.h); draw them with DrawRect.
//
// Lifetime: install once the display exists, uninstall before closing it
// (the display owns the GL context).
//
// Partial redraw: the game view keeps its pixels from frame to frame. Its
// drawing (screen cameras, ScreenUi and Overlay passes) is recorded during
// the frame and carried out at the end of the overlay stage, only inside
// the areas where this frame's commands differ from the last frame's; the
// pixels there come out exactly as drawing everything would make them.
// Whatever writes a texture that drawing samples, or reads or writes the
// view, before then has the held-back drawing carried out first (all of
// it), so GL work keeps its order. SetPartialRedraw(false) draws the whole
// view every frame, as it is asked for.
//
// Blending is straight alpha for colour and "over" for coverage, so a render
// texture cleared to transparent and painted with opaque colour reads back
// exactly; a half-transparent sprite painted there reads back with its colour
// scaled by its alpha.
#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/render/DrawList.h"

namespace rl {

class Engine;
class Display;
class Camera;

class Renderer {
public:
    enum class Pass { ScreenUi, Overlay };

    // Hooks the renderer into the engine's render and overlay stages, drawing
    // into the display's game view. Replaces an earlier installation.
    static void Install(Engine& engine, Display& display);
    static void Uninstall();
    static Renderer* Current();

    // Game-view size in pixels; 1280x720 when no renderer is installed. Any
    // thread may ask (art prepared on a worker does): it is the size the
    // main thread last saw.
    static Vec2 ViewSize();
    // Says what size the game view is about to have, before a display
    // exists, so that art prepared meanwhile is made at that size.
    static void ExpectViewSize(int width, int height);

    Display& display() { return *display_; }

    using ScreenPassFn = std::function<void(DrawList&)>;
    using CameraPassFn = std::function<void(const Camera&, DrawList&)>;
    int AddScreenPass(Pass list, int order, ScreenPassFn fn);
    int AddCameraPass(int order, CameraPassFn fn);
    void RemovePass(int id);

    // What the stage hooks call; public so tools can render outside a frame.
    void RenderCameras();   // cameras and ScreenUi passes
    void RenderOverlays();  // Overlay passes
    // Renders one camera now (e.g. a photo into a render texture).
    void RenderCamera(Camera& camera);

    // On by default.
    void SetPartialRedraw(bool on);
    bool partialRedraw() const { return partial_; }
    // Checks of partial redraw: draws the frame just drawn again, all of it
    // and straight to GL (cameras and both lists of screen passes), so the
    // view can be compared before and after. Partial redraw carries on from
    // it; the last frame's areas and stats stay those of the frame itself.
    void DrawFrameAgainInFull();

    // Counters of the last frame (benchmarks, tests). The stats count what
    // the frame asked for; the areas are where the game view was drawn
    // again (the whole view when drawn in full), in view pixels.
    const DrawList::Stats& lastFrameStats() const { return lastStats_; }
    const std::vector<DrawList::Area>& lastRedrawAreas() const { return lastAreas_; }
    double lastRedrawnPixels() const;
    DrawList& drawList() { return list_; }

    ~Renderer();

private:
    Renderer(Engine& engine, Display& display);
    struct PassEntry {
        int id;
        int order;
        int kind;  // 0 ScreenUi, 1 Overlay, 2 camera
        ScreenPassFn screen;
        CameraPassFn camera;
    };
    void RunScreenPasses(int kind);
    bool HasCameraPasses() const;
    void StartDeferral();
    void FinishDeferral();
    void CarryOutDeferred();
    DrawList::Recording* RecordInto() { return deferring_ ? &frame_ : nullptr; }

    Engine* engine_;
    Display* display_;
    DrawList list_;
    DrawList::Stats lastStats_;
    static void PublishViewSize(const Display* display);
    std::vector<PassEntry> passes_;
    int nextPassId_ = 1;
    int renderHook_ = 0, overlayHook_ = 0;
    std::set<uint64_t> warnedCameras_;

    bool partial_ = true;
    bool deferring_ = false;
    DrawList replay_;
    DrawList::Recording frame_, last_;
    bool lastValid_ = false;         // last_ is what the view holds
    uint64_t lastViewVersion_ = 0;   // the view's version after last_ was drawn
    uint64_t tokens_ = 0;
    std::vector<DrawList::Area> lastAreas_;
};

}  // namespace rl
