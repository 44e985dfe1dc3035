#pragma once
// HideInSeconds: hides (or destroys) its object a number of seconds after
// it last became active.
#include "platform/engine/Component.h"

namespace rl {

class HideInSeconds : public Component {
public:
    // ---- fields ----
    float seconds = 1;
    bool destroy = false;  // destroy the object instead of hiding it

    float timeStart() const { return timeStart_; }

    void OnEnable() override;
    HideInSeconds() { UseUpdate(); }
    void Update() override;

private:
    float timeStart_ = 0;
};

}  // namespace rl
