#pragma once
// RateController: decides, each time the selection menu's timer fires,
// whether the rating popup opens.
//
// Never on the first occasion ever (it only notes that one came), then on
// every occasion until the player has agreed to rate or asked not to be
// asked again. Both marks are stored settings, flushed as soon as they
// change:
//   PP_TRIEDSHOW  0 (absent) → set to 1, no popup
//                 1 and PP_NoShow 0 (absent) → the popup opens
//                 anything else → nothing (a value this game never writes is
//                 left as it is, and nobody is asked)
//
// Registration: every new one replaces the registered instance.
#include "platform/engine/Component.h"
#include "platform/engine/Object.h"

namespace rl {

class RateFunctions;

class RateController : public Component {
public:
    static Ref<RateController> Instance;  // the last one created

    // ---- fields ----
    Ref<RateFunctions> rateFunctions;  // the popup; its object starts inactive

    // ---- operations ----
    // The selection menu's timer: opens the popup if this occasion asks for it.
    void ShowRate();
    // The player agreed to rate or asked not to be asked again: never again.
    static void DoNotShow();

    void Awake() override;
    void OnDestroy() override;
    const MethodTable& Methods() const override;

private:
    static constexpr const char* PP_RateTriedShow = "PP_TRIEDSHOW";
    static constexpr const char* PP_NoShow = "PP_NoShow";
};

}  // namespace rl
