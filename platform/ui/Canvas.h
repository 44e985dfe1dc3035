#pragma once
// Canvas: the root of a tree of UI elements, and how it sits on the screen.
//
// ScreenSpaceOverlay: drawn over every camera, in screen pixels; world
// positions of its elements are screen pixels. ScreenSpaceCamera: placed in
// worldCamera's view at planeDistance in front of it, so its elements have
// world positions (colliders and screen-to-world work on them); drawn by that
// camera among its renderables (sorting layer and order as any renderer).
// Without a camera, a camera canvas behaves as an overlay.
//
// Scaling: ConstantPixelSize uses scaleFactor; ScaleWithScreenSize scales a
// layout designed at referenceResolution to the screen, matching width (0),
// height (1) or a blend (matchWidthOrHeight) in log space.
//
// Only root canvases (no Canvas above them) act; a Canvas further down is
// part of its parent's tree.
//
// A root canvas keeps its layout and its hit rectangles until its tree is
// marked dirty (see RectTransform) or where it sits changes: the screen or
// target size, the scale, the camera and the canvas's parent.
#include <optional>
#include <vector>

#include "platform/engine/Object.h"
#include "platform/render/Renderable.h"
#include "platform/ui/HitRects.h"

namespace rl {

class Camera;
class RectTransform;

enum class CanvasRenderMode { ScreenSpaceOverlay, ScreenSpaceCamera };
enum class CanvasScaleMode { ConstantPixelSize, ScaleWithScreenSize };

class Canvas : public Renderable {
public:
    Canvas();
    ~Canvas() override;

    // ---- fields ----
    CanvasRenderMode renderMode = CanvasRenderMode::ScreenSpaceOverlay;
    Ref<Camera> worldCamera;
    float planeDistance = 10;
    CanvasScaleMode scaleMode = CanvasScaleMode::ConstantPixelSize;
    float scaleFactor = 1;
    Vec2 referenceResolution{1920, 1080};
    float matchWidthOrHeight = 0;
    float referencePixelsPerUnit = 100;

    bool isRootCanvas() const;
    // The camera the canvas is drawn by (null: overlay).
    Camera* eventCamera() const;
    // Screen pixels per canvas unit.
    float ScaleFactor() const;
    // Pixel size of what the canvas covers (the game view or the camera's
    // target).
    Vec2 PixelSize() const;
    bool onScreen() const;  // not drawn into a texture
    Vec2 ScreenToWorld(Vec2 screen) const;
    Vec2 WorldToScreen(Vec2 world) const;

    // Sizes and places the canvas for its screen, then lays out its tree,
    // unless nothing changed since the last time.
    void UpdateLayout();
    // The tree's hit rectangles as it stands now (rebuilt when stale).
    const HitRects& hitRects();
    // How many times the tree was laid out, and the hit rectangles built
    // (tests of the cache).
    int layouts() const { return layouts_; }
    int hitBuilds() const { return hitBuilds_; }
    // Every enabled root canvas, in creation order.
    static std::vector<Canvas*> RootCanvases();
    // Lays out every enabled root canvas (before hit tests and dumps).
    static void UpdateAll();
    // Root canvases from the top-most drawn to the bottom-most.
    static std::vector<Canvas*> TopFirst();
    // The same into `out` (emptied first), which keeps its storage: a hit
    // test that runs for every pointer event allocates nothing.
    static void TopFirst(std::vector<Canvas*>& out);

    void Awake() override;
    void OnEnable() override;
    void LateUpdate() override;
    void Draw(DrawList& list, const Camera& camera) override;

    // Draws the tree in the units of the canvas's world (pixels for an
    // overlay); clip rectangles are converted to target pixels.
    void DrawTree(DrawList& list);

private:
    // Everything outside the tree that the layout and the hit rectangles
    // depend on.
    struct Placement {
        float scale = 0;
        Vec2 pixels{};
        const Camera* camera = nullptr;
        bool onScreen = true;
        Vec3 cameraPosition{};
        float cameraSize = 0;
        float planeDistance = 0;
        float parent[6] = {};
        bool operator==(const Placement&) const = default;
    };
    Placement CurrentPlacement() const;
    static void EnsureOverlayPass();

    std::optional<Placement> laidOut_;
    bool tracked_ = false;  // the last layout found every element marked
    HitRects hits_;
    std::optional<Placement> hitsAt_;
    bool hitsStale_ = true;
    int layouts_ = 0;
    int hitBuilds_ = 0;
};

}  // namespace rl
