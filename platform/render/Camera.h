#pragma once
// Orthographic cameras. A camera shows the world rectangle centred on its
// position, orthographicSize world units from the centre to the top, as wide
// as its target's aspect. It draws into its target render texture, or into
// the game view when it has none.
//
// Screen points are pixels of the camera's target, origin bottom left, y up.
// The camera's rotation is not used.
#include <cstdint>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/render/RenderTexture.h"

namespace rl {

enum class CameraClear { SolidColor, Nothing };

class Camera : public Component {
public:
    Camera();
    ~Camera() override;

    // ---- fields ----
    float orthographicSize = 5;
    CameraClear clearFlags = CameraClear::SolidColor;
    Color backgroundColor = Color::Rgb(0x31324d);
    uint32_t cullingMask = 0xffffffffu;  // bit n: objects on layer n are drawn
    float depth = 0;                     // lower draws first
    RenderTexturePtr targetTexture;      // null: the screen (game view)
    // A camera whose target is read only now and then (a paint camera read
    // back when a stroke is baked) can draw only in the frames that ask for
    // it: with onDemand set, an enabled camera draws in a frame only after
    // RenderThisFrame() was called before that frame's drawing. Its target
    // keeps what it last drew in between.
    bool onDemand = false;
    void RenderThisFrame() { renderRequested_ = true; }
    // Whether the renderer draws it this frame (and takes the request).
    bool TakeRenderTurn() {
        if (!onDemand) return true;
        const bool asked = renderRequested_;
        renderRequested_ = false;
        return asked;
    }

    // The first enabled camera tagged "MainCamera", else the first screen
    // camera; null when there is none.
    static Camera* main();
    // Every camera, enabled or not, in creation order.
    static const std::vector<Camera*>& all();

    // Target size in pixels (the game view's for screen cameras).
    Vec2 pixelSize() const;
    float aspect() const;
    // The world rectangle the camera shows.
    Rect WorldRect() const;
    bool Sees(int layer) const { return layer >= 0 && layer < 32 && (cullingMask >> layer) & 1u; }

    // z: world z = camera z + screen z, and back.
    Vec3 ScreenToWorldPoint(Vec3 screen) const;
    Vec3 WorldToScreenPoint(Vec3 world) const;

private:
    bool renderRequested_ = false;
};

}  // namespace rl
