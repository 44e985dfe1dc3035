#pragma once
// The dressing room's controller. For now only its photo-mode flag, which the
// painting controller reads every frame.
#include "platform/engine/Component.h"

namespace rl {

class VestidorController : public Component {
public:
    // True while the photo mode is open: nothing is painted.
    static inline bool cameraOpen = false;
};

}  // namespace rl
