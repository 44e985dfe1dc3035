/*
 * Asks for a store review and falls back to the store page. Rate starts a coroutine that requests
 * and then launches the review, suspending while each operation is pending. OnApplicationFocus
 * works alongside it through abrirUrl: losing the focus clears the flag, and the coroutine reads
 * it at its end.
 */
#include "shell/RateNativo.h"

#include "platform/device/Device.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/SingleInstance.h"

namespace rl {

using sdk::review::ReviewErrorCode;

Ref<RateNativo> RateNativo::Instance;

bool OpenStorePage(std::string_view detailsPrefix) {
    const std::string url = std::string(detailsPrefix) + std::string(Device::ApplicationId());
    if (url.empty()) return false;
    return Device::OpenURL(url);
}

const MethodTable& RateNativo::Methods() const {
    static const auto table = MethodTable::Of<RateNativo>({
        {"Rate", &RateNativo::Rate},
    });
    return table;
}

void RateNativo::Awake() {
    // A duplicate has to leave right after destroying itself; the review manager is created only
    // for the registered instance.
    if (!RegisterInstance(Instance, this, Duplicates::KeepFirst)) {
        DestroyImmediate(this);
        return;
    }
    _reviewManager = std::make_unique<sdk::review::ReviewManager>();
}

void RateNativo::OnDestroy() { UnregisterInstance(Instance, this); }

void RateNativo::OnApplicationFocus(bool focused) {
    // Only the loss of focus matters. Getting it back does not set the flag again, so a dialog
    // that has already closed still counts as shown.
    if (!focused) abrirUrl = false;
}

void RateNativo::Rate() {
    // An empty handle means no flow was started yet; a handle whose routine has ended lets a new
    // one start.
    if (flow_ && Engine::Current().RoutineRunning(flow_)) {
        Log::Info("RateNativo: a review flow is already under way; not starting another");
        return;
    }
    flow_ = StartCoroutine(InitAndroidRateFlowRequestOperation());
}

Routine RateNativo::InitAndroidRateFlowRequestOperation() {
    androidRateRequested = true;
    // Set before the first wait, so a focus loss from here on cancels the page at the end of the
    // flow. The two failure branches open the page without looking at it.
    abrirUrl = true;
    auto request = _reviewManager->RequestReviewFlow();
    co_await sdk::review::Await(request);
    if (request.Error() != ReviewErrorCode::NoError) {
        Log::Warning("RateNativo: the review flow request failed ({}); opening the store page",
                     sdk::review::ToString(request.Error()));
        OpenStorePage(androidRateUrl);
        co_return;
    }
    const sdk::review::PlayReviewInfo info = request.GetResult();
    co_await NextFrame();

    auto launch = _reviewManager->LaunchReviewFlow(info);
    launch.Completed([](const auto&) {});
    co_await sdk::review::Await(launch);
    if (launch.Error() != ReviewErrorCode::NoError) {
        Log::Warning("RateNativo: the review flow launch failed ({}); opening the store page",
                     sdk::review::ToString(launch.Error()));
        OpenStorePage(androidRateUrl);
        co_return;
    }
    // Gives a focus loss time to be reported before the flag is read; reading it at once could
    // open the store page over a dialog just coming up.
    co_await WaitForSeconds(kFocusWait);
    if (abrirUrl) OpenStorePage(androidRateUrl);
    androidRateRequested = false;
}

}  // namespace rl
