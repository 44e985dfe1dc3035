#pragma once
// RateNativo: the player agreed to rate the game; the store's in-app review
// takes it from here, and the game's page in the store opens instead
// whenever the review cannot come up.
//
// The flow (Rate starts it; one at a time):
//   1. ask the store for a review flow; it fails → the store page
//   2. a frame later, launch it; it fails → the store page
//   3. a quarter of a second after the launch has ended, the store page
//      too, unless the application lost its focus meanwhile: that is the
//      review dialog coming up over the game. The store may decide not to
//      show it, and says nothing when it does not.
// The store page is androidRateUrl followed by the application's id.
//
// Registration: the first one registers; a later one, while the first still
// exists, destroys itself at once. The scene puts it on an object that
// survives loads, so a flow goes on when the player leaves the menu.
#include <memory>
#include <string>
#include <string_view>

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"
#include "platform/sdk/review/Review.h"

namespace rl {

// Opens the store's page of this application: `detailsPrefix` followed by
// its id. False (with a warning) when it could not be opened.
bool OpenStorePage(std::string_view detailsPrefix);

class RateNativo : public Component {
public:
    static Ref<RateNativo> Instance;
    static constexpr const char* kStoreDetailsPrefix = "https://play.google.com/store/apps/details?id=";
    static constexpr float kFocusWait = 0.25f;

    // ---- fields ----
    // Set as a flow starts; cleared only by a flow that ends after a
    // successful launch.
    bool androidRateRequested = false;

    // ---- operations ----
    // Starts the flow, unless one is under way already.
    void Rate();
    // The flow itself.
    Routine InitAndroidRateFlowRequestOperation();

    void Awake() override;
    void OnDestroy() override;
    void OnApplicationFocus(bool focused) override;
    const MethodTable& Methods() const override;

private:
    std::unique_ptr<sdk::review::ReviewManager> _reviewManager;
    std::string androidRateUrl = kStoreDetailsPrefix;
    bool abrirUrl = false;  // open the store page at the end of the flow
    RoutineHandle flow_;
};

}  // namespace rl
