// The relay of adapter events onto the manager's own set. The adapters'
// lists are heard only here; game code listens to the manager.
#include <functional>
#include <type_traits>
#include <vector>

#include "ads/AdmobAdsSystem.h"
#include "ads/AdsManager.h"
#include "ads/LevelPlayAdsSystem.h"

namespace Vesperlin {

// One row of the relay table: an event of each adapter class (null where that
// network does not raise it) and the manager handler that hears it.
class AdsRelay {
public:
    template <class... A>
    AdsRelay(std::type_identity_t<rl::Event<A...>>* admob, std::type_identity_t<rl::Event<A...>>* levelPlay,
             void (AdsManager::*handler)(A...))
        : connect_([admob, levelPlay, handler](AdsManager& manager, AdNetwork network, bool on) {
              rl::Event<A...>* event = network == AdNetwork::ADMOB ? admob : levelPlay;
              if (!event) return;
              if (on) event->Add(&manager, handler);
              else event->Remove(&manager, handler);
          }) {}

    void Connect(AdsManager& manager, AdNetwork network, bool on) const { connect_(manager, network, on); }

    static const std::vector<AdsRelay>& Table();

private:
    std::function<void(AdsManager&, AdNetwork, bool)> connect_;
};

const std::vector<AdsRelay>& AdsRelay::Table() {
    using A = AdmobAdsSystem;
    using L = LevelPlayAdsSystem;
    using M = AdsManager;
    static const std::vector<AdsRelay> table = {
        {&A::OnSDKInitialized, &L::OnSDKInitialized, &M::OnSDKInitializedReceived},
        {&A::OnLogSent, &L::OnLogSent, &M::OnLogReceived},
        {&A::OnBannerLoaded, &L::OnBannerLoaded, &M::OnBannerLoadedReceived},
        {&A::OnBannerFailedToLoad, &L::OnBannerFailedToLoad, &M::OnBannerFailedToLoadReceived},
        {&A::OnBannerShown, &L::OnBannerShown, &M::OnBannerShownReceived},
        {&A::OnBannerClicked, &L::OnBannerClicked, &M::OnBannerClickedReceived},
        {&A::OnInterstitialLoaded, &L::OnInterstitialLoaded, &M::OnInterstitialLoadedReceived},
        {&A::OnInterstitialClosed, &L::OnInterstitialClosed, &M::OnInterstitialClosedReceived},
        {&A::OnInterstitialClicked, &L::OnInterstitialClicked, &M::OnInterstitialClickedReceived},
        {&A::OnRewardEarned, &L::OnRewardEarned, &M::OnRewardEarnedReceived},
        {&A::OnRewardedLoaded, &L::OnRewardedLoaded, &M::OnRewardedLoadedReceived},
        {&A::OnRewardedClicked, &L::OnRewardedClicked, &M::OnRewardedClickedReceived},
        {&A::OnAdStateChanged, &L::OnAdStateChanged, &M::OnAdStateChangedReceived},
        {&A::OnRewardedInterstitialLoaded, nullptr, &M::OnRewardedInterstitialLoadedReceived},
        {&A::OnRewardedInterstitialClicked, nullptr, &M::OnRewardedInterstitialClickedReceived},
        {&A::OnAppOpenAdLoaded, nullptr, &M::OnAppOpenAdLoadedReceived},
        {&A::OnAppOpenAdClosed, nullptr, &M::OnAppOpenAdClosedReceived},
        {&A::OnAppOpenAdClicked, nullptr, &M::OnAppOpenAdClickedReceived},
        {nullptr, &L::OnImpressionDataReady, &M::OnLevelPlayPaidEventReceived},
        {&A::OnPaidEvent, nullptr, &M::OnAdmobPaidEventReceived},
    };
    return table;
}

void AdsManager::RegisterToEvents() {
    auto* a = Adapter();
    // Once per network: a second call must not make every event arrive twice.
    if (!a || m_relayedNetwork) return;
    m_relayedNetwork = a->NetworkName();
    for (auto& relay : AdsRelay::Table()) relay.Connect(*this, *m_relayedNetwork, true);
}

void AdsManager::UnregisterFromEvents() {
    // By the network registered on, not the adapter's: the adapter may be
    // gone by now, and the lists must still let go of this manager.
    if (!m_relayedNetwork) return;
    for (auto& relay : AdsRelay::Table()) relay.Connect(*this, *m_relayedNetwork, false);
    m_relayedNetwork.reset();
}

// ---- handlers ----

void AdsManager::OnSDKInitializedReceived() {
    OnSDKInitialized.Raise();
    ShowWishedBanner();
}

void AdsManager::OnLogReceived(const std::string& text, AdLogContext context) { Log(text, context, true); }

void AdsManager::OnAdmobPaidEventReceived(const rl::sdk::admob::AdValue& adValue, const std::string& mediationAdapterClassName) {
    OnPaidEvent_Admob.Raise(adValue, mediationAdapterClassName);
}

void AdsManager::OnLevelPlayPaidEventReceived(const rl::sdk::levelplay::ImpressionData& impressionData) {
    OnPaidEvent_LevelPlay.Raise(impressionData);
}

void AdsManager::OnRewardEarnedReceived() {
    // A callback whose owner has gone is dropped; the reward is then the
    // game's at large.
    if (m_rewardedCallback && m_rewardedCallback.owner.expired()) m_rewardedCallback = {};
    if (!m_rewardedCallback) {
        OnRewardEarned.Raise();
        return;
    }
    // A copy runs: the callback may itself ask for the next rewarded ad and
    // so replace the one that is running.
    auto callback = m_rewardedCallback.call;
    callback();
}

void AdsManager::OnBannerLoadedReceived() { OnBannerLoaded.Raise(); }
void AdsManager::OnBannerFailedToLoadReceived() { OnBannerFailedToLoad.Raise(); }
void AdsManager::OnBannerShownReceived() { OnBannerShown.Raise(); }
void AdsManager::OnBannerClickedReceived() { OnBannerClicked.Raise(); }
void AdsManager::OnInterstitialLoadedReceived() { OnInterstitialLoaded.Raise(); }
void AdsManager::OnInterstitialClosedReceived() { OnInterstitialClosed.Raise(); }
void AdsManager::OnInterstitialClickedReceived() { OnInterstitialClicked.Raise(); }
void AdsManager::OnRewardedLoadedReceived() { OnRewardedLoaded.Raise(); }
void AdsManager::OnRewardedClickedReceived() { OnRewardedClicked.Raise(); }
void AdsManager::OnRewardedInterstitialLoadedReceived() { OnRewardedInterstitialLoaded.Raise(); }
void AdsManager::OnRewardedInterstitialClickedReceived() { OnRewardedInterstitialClicked.Raise(); }
void AdsManager::OnAppOpenAdLoadedReceived() { OnAppOpenAdLoaded.Raise(); }
void AdsManager::OnAppOpenAdClosedReceived() { OnAppOpenAdClosed.Raise(); }
void AdsManager::OnAppOpenAdClickedReceived() { OnAppOpenAdClicked.Raise(); }
void AdsManager::OnAdStateChangedReceived(AdFormat format, bool isLoaded) { OnAdStateChanged.Raise(format, isLoaded); }

}  // namespace Vesperlin
