#pragma once
// Renderable: a component the cameras draw, sorted by sorting layer, then
// order in layer, then creation. Sprite renderers and particle systems are
// renderables; so can be any component that draws itself in world space
// (a camera-space canvas, for one): derive, fill Draw.
//
// Mask interaction: VisibleInsideMask shows the renderer only where a sprite
// mask of its mask group was drawn by the same camera this frame;
// VisibleOutsideMask only where none was. Groups (0..7) keep one feature's
// masks from revealing another feature's colour layer.
#include <cstdint>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/render/DrawList.h"

namespace rl {

class Camera;

class Renderable : public Component {
public:
    Renderable();
    ~Renderable() override;

    // ---- fields ----
    int sortingLayer = 0;
    int sortingOrder = 0;
    MaskInteraction maskInteraction = MaskInteraction::None;
    int maskGroup = 0;

    // Draws in world units; the stencil state is already set.
    virtual void Draw(DrawList& list, const Camera& camera) = 0;

    uint64_t creationIndex() const { return creation_; }
    // Every renderable, enabled or not.
    static const std::vector<Renderable*>& all();

private:
    uint64_t creation_;
    size_t slot_;
};

}  // namespace rl
