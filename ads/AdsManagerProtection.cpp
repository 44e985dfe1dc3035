// The ads manager's protection: the first low-memory warning of a run is
// reported to analytics, a hang can be provoked for trying out detection,
// and a device that hung before may have every format switched off.
#include <cmath>
#include <string>

#include "ads/AdsManager.h"
#include "ads/SystemControlKRV.h"
#include "platform/device/Device.h"
#include "services/FirebaseManager.h"

namespace Vesperlin {

void AdsManager::OnLowMemory() {
    // Set first: later warnings of the run are ignored even when nothing
    // could be sent.
    if (m_hasLowMemoryWarning) return;
    m_hasLowMemoryWarning = true;
    rl::FirebaseManager* analytics = rl::FirebaseManager::Instance();
    if (!analytics) return;
    // Whole gigabytes, halves to the even neighbour (2560 MB is 2, 3584 MB is 4).
    const double gigabytes = std::nearbyint(rl::Device::SystemMemoryMB() * 0.0009765625);
    analytics->LogEvent("low_memory", {{"memory", std::to_string(static_cast<long long>(gigabytes))},
                                       {"model", rl::Device::Model()},
                                       {"action", "none"}});
}

void AdsManager::ForceLowMemoryEvent() { OnLowMemory(); }

void AdsManager::ForceANR(rl::Button* button) {
    if (SystemControlKRV* tracker = SystemControlKRV::Instance()) tracker->CreateANR(button);
}

void AdsManager::EmergencyStopShowingAds() {
    m_useAppOpenAd = m_useBanner = m_useInterstitial = m_useRewarded = m_useRewardedInterstitial = false;
    if (m_currentBanner != BannerType::NONE) DestroyBanner();
}

}  // namespace Vesperlin
