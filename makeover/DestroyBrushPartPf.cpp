/*
 * Polls each frame for a missing parent; the `destroy` flag latches, so stopping and noting the
 * time happen once.
 */
#include "makeover/DestroyBrushPartPf.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Time.h"

namespace rl {

void DestroyBrushPartPf::Update() {
    if (!gameObject().parent() && !destroy) {
        if (sys) sys->Stop();
        destroy = true;
        timeStart = Time::time();
    }
    if (destroy && Time::time() - timeStart > seconds) Destroy(&gameObject());
}

}  // namespace rl
