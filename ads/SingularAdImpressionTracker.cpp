/*
 * Passes paid-ad events from AdsManager on to the Singular SDK. Awake claims the single-instance
 * slot and only then subscribes one handler per network. Each handler turns its event into a
 * SingularAdData and sends it straight away, so nothing is queued between events.
 */
#include "ads/SingularAdImpressionTracker.h"

#include "ads/AdsManager.h"
#include "platform/engine/SingleInstance.h"
#include "platform/sdk/attribution/Singular.h"

namespace Vesperlin {

using rl::sdk::attribution::SingularAdData;
using rl::sdk::attribution::SingularSDK;

void SingularAdImpressionTracker::Awake() {
    if (!rl::RegisterInstance(s_instance, this, rl::Duplicates::DestroyComponent)) return;
    AdsManager::OnPaidEvent_Admob.Add(this, &SingularAdImpressionTracker::AdmobOnPaidEvent);
    AdsManager::OnPaidEvent_LevelPlay.Add(this, &SingularAdImpressionTracker::LevelPlayOnPaidEvent);
    m_listening = true;
}

void SingularAdImpressionTracker::OnDestroy() {
    // A duplicate leaves Awake before subscribing, so it has no handlers to remove.
    if (!m_listening) return;
    AdsManager::OnPaidEvent_Admob.Remove(this, &SingularAdImpressionTracker::AdmobOnPaidEvent);
    AdsManager::OnPaidEvent_LevelPlay.Remove(this, &SingularAdImpressionTracker::LevelPlayOnPaidEvent);
}

double SingularAdImpressionTracker::AdmobRevenue(int64_t micros) {
    // A float holds about seven significant digits: 1,500,000 micros give exactly 1.5, but longer
    // amounts are rounded, and widening to double does not restore the lost digits.
    const float revenue = static_cast<float>(micros) / 1000000.f;
    return static_cast<double>(revenue);
}

void SingularAdImpressionTracker::AdmobOnPaidEvent(const rl::sdk::admob::AdValue& adValue,
                                                   const std::string& mediationAdapterClassName) {
    SingularAdData data("Admob", adValue.CurrencyCode, AdmobRevenue(adValue.Value));
    data.WithNetworkName(mediationAdapterClassName);
    SingularSDK::AdRevenue(data);
}

void SingularAdImpressionTracker::LevelPlayOnPaidEvent(const rl::sdk::levelplay::ImpressionData& impressionData) {
    // An impression without revenue is still reported, as 0. The currency is fixed here, while the
    // AdMob handler passes on the event's own code.
    SingularAdData data("IronSource", "USD", impressionData.revenue.value_or(0));
    data.WithAdUnitId(impressionData.instanceId)
        .WithAdUnitName(impressionData.instanceName)
        .WithImpressionId(impressionData.auctionId)
        .WithNetworkName(impressionData.adNetwork)
        .WithPlacementName(impressionData.placement)
        .WithAdType(impressionData.adUnit);
    SingularSDK::AdRevenue(data);
}

}  // namespace Vesperlin
