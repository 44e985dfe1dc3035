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

    // Counters of the last frame (benchmarks, tests).
    const DrawList::Stats& lastFrameStats() const { return lastStats_; }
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

    Engine* engine_;
    Display* display_;
    DrawList list_;
    DrawList::Stats lastStats_;
    static void PublishViewSize(const Display* display);
    std::vector<PassEntry> passes_;
    int nextPassId_ = 1;
    int renderHook_ = 0, overlayHook_ = 0;
    std::set<uint64_t> warnedCameras_;
};

}  // namespace rl
