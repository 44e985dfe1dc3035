#include "shell/FadeAnimController.h"

#include "ads/AdsManager.h"
#include "platform/anim/Animator.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"

namespace rl {

namespace {

// The only place the shell reaches the ad framework.
void RemoveBanner() {
    if (Vesperlin::AdsManager* ads = Vesperlin::AdsManager::Instance()) ads->DestroyBanner();
}

}  // namespace

const MethodTable& FadeAnimController::Methods() const {
    static const auto table = MethodTable::Of<FadeAnimController>({{"Disable", &FadeAnimController::Disable}});
    return table;
}

void FadeAnimController::OnEnable() { RemoveBanner(); }

void FadeAnimController::Disable() { gameObject().SetActive(false); }

void FadeAnimController::HoldUntilLoad() {
    Animator* animator = GetComponent<Animator>();
    if (!animator) return;  // nothing moves, so nothing uncovers
    if (!holding_) speed_ = animator->speed;
    animator_.Reset(animator);
    holding_ = true;
    heldAt_ = Time::timeAsDouble();
    // The engine tells no one about loads; a hidden object of the scene
    // being left does, by going with it.
    if (!leavingScene_) {
        GameObject* marker = GameObject::Create("FadeHoldsUntilLoad");
        marker->SetActive(false);
        leavingScene_.Reset(marker);
    }
}

void FadeAnimController::Update() {
    if (!holding_) return;
    Animator* animator = animator_.Get();
    if (!animator || !leavingScene_) {
        Release();  // the load is done: uncover the new scene
        return;
    }
    if (Time::timeAsDouble() - heldAt_ > maxHoldSeconds) {
        Log::Warning("FadeAnimController: no scene was loaded within {} s of the hold; uncovering", maxHoldSeconds);
        Release();
        return;
    }
    const float step = Time::deltaTime() * speed_;
    const float left = coverTime - animator->stateTime();
    if (left <= 0) animator->speed = 0;
    else if (step > left) animator->speed = left / Time::deltaTime();
    else animator->speed = speed_;
}

void FadeAnimController::OnDisable() {
    if (holding_) Release();
}

void FadeAnimController::Release() {
    holding_ = false;
    if (Animator* animator = animator_.Get()) animator->speed = speed_;
    animator_.Reset();
    if (GameObject* marker = leavingScene_.Get()) Destroy(marker);
    leavingScene_.Reset();
}

}  // namespace rl
