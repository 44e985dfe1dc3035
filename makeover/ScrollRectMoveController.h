#pragma once
// ScrollRectMoveController: on a tray that carries a scroll view and a box
// collider over its area. The scroll view follows drags only while the
// pointer is over the tray, and the painting brush hides there (OnScroll).
#include "platform/engine/Component.h"
#include "platform/engine/Object.h"
#include "platform/physics2d/Collider2D.h"
#include "platform/ui/ScrollRect.h"

namespace rl {

class ScrollRectMoveController : public Component {
public:
    // The pointer is over the area of the tray that ran last.
    static inline bool OnScroll = false;

    void Start() override;
    ScrollRectMoveController() { UseUpdate(); }
    void Update() override;

private:
    Ref<BoxCollider2D> box;
    Ref<ScrollRect> scroll;
};

}  // namespace rl
