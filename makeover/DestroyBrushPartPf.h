#pragma once
// DestroyBrushPartPf: on a brush particle effect. Once the effect has been
// detached from the brush (at the lift of the finger) it stops emitting, lets
// its live particles finish and removes itself `seconds` later.
#include "platform/engine/Component.h"
#include "platform/engine/Object.h"
#include "platform/render/ParticleSystem.h"

namespace rl {

class DestroyBrushPartPf : public Component {
public:
    // ---- fields ----
    float seconds = 1;
    float timeStart = 0;
    bool destroy = false;
    Ref<ParticleSystem> sys;

    DestroyBrushPartPf() { UseUpdate(); }
    void Update() override;
};

}  // namespace rl
