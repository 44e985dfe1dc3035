/*
 * Runs the in-app review as one coroutine in two awaited stages, request and then launch, where
 * the launch needs the info the request returned. RateAndroid is the guarded way in: it keeps the
 * routine's handle in flow_ so that a second call cannot overlap the first.
 */
#include "shell/AndroidRate.h"

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/SingleInstance.h"
#include "shell/RateNativo.h"

namespace rl {

using sdk::review::ReviewErrorCode;

Ref<AndroidRate> AndroidRate::Instance;

const MethodTable& AndroidRate::Methods() const {
    static const auto table = MethodTable::Of<AndroidRate>({
        {"RateAndroid", &AndroidRate::RateAndroid},
    });
    return table;
}

void AndroidRate::Awake() {
    // A duplicate removes itself and returns before it builds a review manager.
    if (!RegisterInstance(Instance, this, Duplicates::KeepFirst)) {
        DestroyImmediate(this);
        return;
    }
    androidRateUrl = RateNativo::kStoreDetailsPrefix;
    _reviewManager = std::make_unique<sdk::review::ReviewManager>();
}

void AndroidRate::OnDestroy() { UnregisterInstance(Instance, this); }

void AndroidRate::RateAndroid() {
    // The handle stays set after a flow has ended, so it is also checked for still running; a
    // finished flow may be followed by a new one.
    if (flow_ && Engine::Current().RoutineRunning(flow_)) {
        Log::Info("AndroidRate: a review flow is already under way; not starting another");
        return;
    }
    flow_ = StartCoroutine(InitAndroidRateFlowRequestOperation());
}

Routine AndroidRate::InitAndroidRateFlowRequestOperation() {
    androidRateRequested = true;
    auto request = _reviewManager->RequestReviewFlow();
    co_await sdk::review::Await(request);
    // Leaving here keeps GetResult from being called on a failed request.
    if (request.Error() != ReviewErrorCode::NoError) {
        Log::Warning("Android Request flow operation error: {}", sdk::review::ToString(request.Error()));
        OpenStorePage(androidRateUrl);
        co_return;
    }
    const sdk::review::PlayReviewInfo info = request.GetResult();
    co_await NextFrame();

    auto launch = _reviewManager->LaunchReviewFlow(info);
    launch.Completed([](const auto&) {});
    co_await sdk::review::Await(launch);
    if (launch.Error() != ReviewErrorCode::NoError) {
        Log::Warning("Android Request launch operation error: {}", sdk::review::ToString(launch.Error()));
        OpenStorePage(androidRateUrl);
        co_return;
    }
    androidRateRequested = false;
}

}  // namespace rl
