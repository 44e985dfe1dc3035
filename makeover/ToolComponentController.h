#pragma once
// ToolComponentController: tells a tray item's upward drag, which applies the
// item, from a sideways drag, which belongs to the tray's scroll view.
//
// PointDown and Drag are bound in the scene to the item's pointer events. A
// gesture is decided once: past minDragThreshold, more than kDecide units
// sideways (and more sideways than up) is a scroll, more than kDecide up is
// a choice; between the two nothing is decided yet. Every drag event also
// closes the item's click for a while, so the click that ends a drag is not
// a second choice.
#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Object.h"

namespace rl {

class IsLocked;
class VestidorController;

class ToolComponentController : public Component {
public:
    static constexpr float kDecide = 1.5f;  // world units along one axis

    Vec2 startDragPoint{};
    Ref<VestidorController> vCont;

private:
    bool ignoreDrag = false;

public:
    float minDragThreshold = 0.5f;

private:
    Ref<IsLocked> isLocked;

public:
    void Start() override;
    const MethodTable& Methods() const override;

    void PointDown();
    void Drag();

    bool gestureDecided() const { return ignoreDrag; }

private:
    // The pointer in world units through the main camera.
    Vec2 PointerWorld();
    bool warnedNoCamera_ = false;
    bool warnedNoRoom_ = false;
    bool warnedNoLock_ = false;
};

}  // namespace rl
