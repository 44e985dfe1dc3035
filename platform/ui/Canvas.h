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
#include <vector>

#include "platform/engine/Object.h"
#include "platform/render/Renderable.h"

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

    // Sizes and places the canvas for its screen, then lays out its tree.
    void UpdateLayout();
    // Every enabled root canvas, in creation order.
    static std::vector<Canvas*> RootCanvases();
    // Lays out every enabled root canvas (before hit tests and dumps).
    static void UpdateAll();
    // Root canvases from the top-most drawn to the bottom-most.
    static std::vector<Canvas*> TopFirst();

    void Awake() override;
    void OnEnable() override;
    void LateUpdate() override;
    void Draw(DrawList& list, const Camera& camera) override;

    // Draws the tree in the units of the canvas's world (pixels for an
    // overlay); clip rectangles are converted to target pixels.
    void DrawTree(DrawList& list);

private:
    static void EnsureOverlayPass();
};

}  // namespace rl
