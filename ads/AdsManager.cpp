#include "ads/AdsManager.h"

#include <algorithm>

#include "platform/engine/Log.h"
#include "platform/engine/SingleInstance.h"

namespace Vesperlin {

std::string ToString(AdsManager::ActionsWithANR v) {
    switch (v) {
        case AdsManager::ActionsWithANR::NONE: return "NONE";
        case AdsManager::ActionsWithANR::CHANGE_TO_LEVELPLAY: return "CHANGE_TO_LEVELPLAY";
        case AdsManager::ActionsWithANR::NOADS: return "NOADS";
    }
    return std::to_string(static_cast<int>(v));
}

void AdsManager::RemoteConfigStructure::RemoveNegatives() {
    for (int* f : {&TimeNoAds, &TimeHighCPM, &TimeMediumCPM, &RAM_Limit_GB, &LowEndTimeNoAds, &LowEndTimeHighCPM,
                   &LowEndTimeMediumCPM})
        *f = std::max(*f, 0);
}

// ---- lifecycle ----

void AdsManager::Awake() {
    // A later duplicate removes its component at the end of the frame and
    // takes no part in anything before that.
    rl::RegisterInstance(s_instance, this, rl::Duplicates::DestroyComponent);
}

void AdsManager::OnDisable() { UnregisterFromEvents(); }

void AdsManager::OnDestroy() {
    // Static lists must never keep a destroyed manager, even if it was never
    // disabled first.
    UnregisterFromEvents();
    rl::UnregisterInstance(s_instance, this);
}

// ---- the adapter behind the façade ----

IAdsSystem* AdsManager::Adapter(Gate gate) const {
    if (gate == Gate::NoAdsPhase && m_currentAdPhase == AdPhase::NO_ADS) return nullptr;
    return m_adsSystem.Get();
}

IAdmobFormats* AdsManager::AdmobAdapter(Gate gate) const {
    IAdsSystem* a = Adapter(gate);
    if (!a) return nullptr;
    IAdmobFormats* admob = m_adsSystem.Admob();
    if (!admob && a->NetworkName() == AdNetwork::ADMOB && !m_warnedAdmobFormats) {
        // An AdMob adapter without the AdMob-only formats is a broken build;
        // said once, and those calls do nothing.
        const_cast<AdsManager*>(this)->m_warnedAdmobFormats = true;
        rl::Log::Error("AdsManager: the AdMob adapter does not offer the AdMob-only formats; those calls do nothing");
    }
    return admob;
}

// ---- queries and commands ----

bool AdsManager::IsSDKInitialized() const {
    auto* a = Adapter();
    return a && a->IsSDKInitialized();
}

std::optional<AdNetwork> AdsManager::GetSelectedAdNetwork() const {
    if (auto* a = Adapter()) return a->NetworkName();
    return std::nullopt;
}

void AdsManager::SetAppPausedInternally() {
    if (auto* admob = AdmobAdapter()) admob->SetAppPausedInternally();
}

bool AdsManager::IsUsingAdFormat(AdFormat format) const {
    switch (format) {
        case AdFormat::INTERSTITIAL: return m_useInterstitial;
        case AdFormat::REWARDED: return m_useRewarded;
        case AdFormat::REWARDED_INTERSTITIAL: return m_useRewardedInterstitial;
        case AdFormat::APP_OPEN_AD: return m_useAppOpenAd;
        case AdFormat::BANNER: break;
    }
    return m_useBanner;
}

void AdsManager::ShowBanner(bool collapsible) {
    m_currentBanner = collapsible ? BannerType::COLLAPSIBLE : BannerType::NORMAL;
    // The wish stays recorded; it is shown when NO_ADS ends, the reset ends
    // or the SDK reports that it has started.
    if (m_isBannerResetRunning) return;
    auto* a = Adapter(Gate::NoAdsPhase);
    if (!a) return;
    // LevelPlay has no collapsible banners.
    if (a->NetworkName() == AdNetwork::LEVELPLAY) collapsible = false;
    a->ShowBanner(collapsible);
}

void AdsManager::ShowWishedBanner() {
    if (m_currentBanner != BannerType::NONE) ShowBanner(m_currentBanner == BannerType::COLLAPSIBLE);
}

bool AdsManager::IsBannerShowing() const {
    auto* a = Adapter();
    return a && a->IsBannerShowing();
}

bool AdsManager::ShouldShowBanner() const {
    auto* a = Adapter();
    return a && a->ShouldShowBanner();
}

float AdsManager::GetBannerHeight() const {
    auto* a = Adapter();
    return a ? a->GetBannerHeight() : 0.f;
}

void AdsManager::HideBanner() {
    m_currentBanner = BannerType::NONE;
    if (auto* a = Adapter(Gate::NoAdsPhase)) a->HideBanner();
}

void AdsManager::DestroyBanner() {
    m_currentBanner = BannerType::NONE;
    if (auto* a = Adapter(Gate::NoAdsPhase)) a->DestroyBanner();
}

bool AdsManager::IsInterstitialAdLoaded() const {
    auto* a = Adapter(Gate::NoAdsPhase);
    return a && a->IsInterstitialAdLoaded();
}

bool AdsManager::WillInterstitialBeShown() const {
    auto* a = Adapter(Gate::NoAdsPhase);
    return a && a->WillInterstitialBeShown();
}

void AdsManager::ShowInterstitialAd() {
    if (auto* a = Adapter(Gate::NoAdsPhase)) a->ShowInterstitialAd();
}

bool AdsManager::IsRewardedAdLoaded() const {
    auto* a = Adapter();
    return a && a->IsRewardedAdLoaded();
}

void AdsManager::SetRewardedCallback(const rl::Object* owner, RewardedCallback callback) {
    m_rewardedCallback = {};
    if (!callback) return;
    if (!owner) {
        Log("ShowRewarded: a reward callback needs its owner; the reward goes to OnRewardEarned", AdLogContext::REWARDED);
        return;
    }
    m_rewardedCallback.owner = owner->LifeToken();
    m_rewardedCallback.call = std::move(callback);
}

void AdsManager::ShowRewarded() {
    m_rewardedCallback = {};
    if (auto* a = Adapter()) a->ShowRewarded();
}

void AdsManager::ShowRewarded(const rl::Object* owner, RewardedCallback callback) {
    SetRewardedCallback(owner, std::move(callback));
    if (auto* a = Adapter()) a->ShowRewarded();
}

bool AdsManager::IsRewardedInterstitialAdLoaded() const {
    auto* admob = AdmobAdapter();
    return admob && admob->IsRewardedInterstitialAdLoaded();
}

void AdsManager::ShowRewardedInterstitial() {
    // Elsewhere than AdMob nothing happens, and the callback stays as it was.
    auto* admob = AdmobAdapter();
    if (!admob) return;
    m_rewardedCallback = {};
    admob->ShowRewardedInterstitial();
}

void AdsManager::ShowRewardedInterstitial(const rl::Object* owner, RewardedCallback callback) {
    SetRewardedCallback(owner, std::move(callback));
    if (auto* a = Adapter()) a->ShowRewarded();
}

bool AdsManager::IsAppOpenAdLoaded() const {
    auto* admob = AdmobAdapter(Gate::NoAdsPhase);
    return admob && admob->IsAppOpenAdLoaded();
}

void AdsManager::ShowAppOpenAd() {
    if (auto* admob = AdmobAdapter(Gate::NoAdsPhase)) admob->ShowAppOpenAd();
}

void AdsManager::Log(const std::string& text, AdLogContext context, bool showEngineLog) {
    if (showEngineLog) rl::Log::Info("{}", text);
    OnLogSent.Raise(text, context);
}

// ---- banner reset ----

rl::Routine AdsManager::ResetBannerSystem() {
    m_isBannerResetRunning = true;
    // Cleared however the routine ends: finished, stopped with its object's
    // deactivation, or destroyed with the component. Disabling only the
    // component does not stop it, so the flag holds back banners until then.
    struct ClearFlag {
        bool& flag;
        ~ClearFlag() { flag = false; }
    } clear{m_isBannerResetRunning};
    if (auto* a = Adapter()) a->DestroyBanner();
    co_await rl::WaitForSeconds(5);
    m_isBannerResetRunning = false;
    ShowWishedBanner();
}

}  // namespace Vesperlin
