#include "shell/FadeAnimController.h"

#include "ads/AdsManager.h"
#include "platform/engine/GameObject.h"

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

}  // namespace rl
