#pragma once
// FadeAnimController: the full-screen fade overlay that covers scene changes.
//
// Activating its object plays the fade once: the overlay's animation (scene
// data) ends by calling Disable(), which hides the object again. Each
// activation also removes the ad banner, so none stays over a scene change.
#include "platform/engine/Component.h"

namespace rl {

class FadeAnimController : public Component {
public:
    void Disable();

    void OnEnable() override;
    const MethodTable& Methods() const override;
};

}  // namespace rl
