#pragma once
// TouchNail: on each nail of the hand view, next to its trigger collider.
// When the nail brush's collider enters, the nail reports itself and the
// polish kind it shows to the painting controller, which decides whether
// the nail or the polish changes.
#include "platform/engine/Component.h"
#include "platform/engine/Object.h"

namespace rl {

class PrincessPaintController;

class TouchNail : public Component {
public:
    // ---- fields ----
    int nailId = 0;   // 0..4
    int prevNail = -1;  // polish kind shown when last touched
    Ref<PrincessPaintController> princessPaintController;

    void OnTriggerEnter2D(Collider2D& other) override;
    // What a collider entering the trigger does.
    void Touch();
};

}  // namespace rl
