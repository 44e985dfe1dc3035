#pragma once
// AndroidRate: the plain form of the review flow (see RateNativo): the
// store's in-app review, and the store page only when the request or the
// launch fails, each failure logged with its error's name. A launch that
// succeeds ends the flow whether or not the dialog came up.
//
// Registration: as RateNativo's, with an instance of its own.
#include <memory>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"
#include "platform/sdk/review/Review.h"

namespace rl {

class AndroidRate : public Component {
public:
    static Ref<AndroidRate> Instance;

    // ---- fields ----
    // Set as a flow starts; cleared only by a flow whose launch succeeded.
    bool androidRateRequested = false;

    // ---- operations ----
    // Starts the flow, unless one is under way already.
    void RateAndroid();
    Routine InitAndroidRateFlowRequestOperation();

    void Awake() override;
    void OnDestroy() override;
    const MethodTable& Methods() const override;

private:
    std::unique_ptr<sdk::review::ReviewManager> _reviewManager;
    std::string androidRateUrl;
    RoutineHandle flow_;
};

}  // namespace rl
