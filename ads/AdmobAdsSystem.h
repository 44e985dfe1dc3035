#pragma once
// AdmobAdsSystem: the network adapter that serves every format through the
// AdMob SDK. The ads manager adds it to its own object when AdMob is the
// run's network, calls Initialize once and drives it through IAdsSystem and
// the AdMob-only operations of IAdmobFormats. It keeps no settings of its
// own: it reads them from the ads manager whenever it needs one.
//
// Banner: a wish (m_currentBanner) that is carried out once the SDK has
// started; a view that fails to load is replaced by a new one after the
// manager's TimeBetweenAdRequests, for as long as a banner is wanted.
// Hiding is destroying.
//
// Full-screen formats: a per-frame loader keeps each format in use loaded
// (interstitial and app-open share one load slot and wait while ads are
// held back; rewarded kinds always load), shows go through fixed guards,
// only interstitials wait for the minimum time since the last full-screen
// ad, app-open ads expire after four hours of wall-clock time, and a return
// to the foreground shows an app-open ad unless the game or an ad sent the
// player away.
//
// Threads: the SDK calls back on its own thread. Each callback only
// captures its arguments and hands its body to the SDK layer's main-thread
// queue; all state here is the main thread's.
//
// Files: AdmobAdsSystem.cpp (start-up, requests, banner, shut-down),
// AdmobFullScreen.cpp (the full-screen formats, the loader, the resume).
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "ads/AdEvents.h"
#include "ads/AdTypes.h"
#include "ads/IAdsSystem.h"
#include "platform/engine/Component.h"
#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"
#include "platform/sdk/admob/AdValue.h"
#include "platform/sdk/admob/MobileAds.h"

namespace Vesperlin {

class AdsManager;

class AdmobAdsSystem : public rl::Component,
                       public IAdsSystem,
                       public IAdmobFormats,
                       public NetworkEvents<AdmobAdsSystem>,
                       public AdmobFormatEvents<AdmobAdsSystem> {
public:
    // STANDARD is the fixed-size banner (leaderboard on tablets), ADAPTIVE
    // the anchored adaptive banner.
    enum class BannerSize { STANDARD = 0, ADAPTIVE = 1 };

    // The Android id set edited in the ads manager's settings.
    struct PlacementIds {
        PhasesAdId m_banner;
        PhasesAdId m_interstitial;
        std::string m_rewarded;
        std::string m_rewardedInterstitial;
        std::string m_appOpenAd;

        bool operator==(const PlacementIds&) const = default;
    };

    // Carried in the settings; an Android build reads only the Android set.
    struct PlacementIds_iOS {
        PhasesAdId_iOS m_banner;
        PhasesAdId_iOS m_interstitial;
        std::string m_rewarded;
        std::string m_rewardedInterstitial;
        std::string m_appOpenAd;

        bool operator==(const PlacementIds_iOS&) const = default;
    };

    // Revenue of one impression and the class name of the mediation adapter
    // that served it, passed on untouched.
    using Admob_PaidEvent = void(const rl::sdk::admob::AdValue& adValue, const std::string& mediationAdapterClassName);
    static inline EventOf<Admob_PaidEvent> OnPaidEvent;

    // Google's published test ad units.
    static constexpr const char* m_testAndroidBannerID = "ca-app-pub-3940256099942544/6300978111";
    static constexpr const char* m_testAndroidInterstitialID = "ca-app-pub-3940256099942544/1033173712";
    static constexpr const char* m_testAndroidRewardedID = "ca-app-pub-3940256099942544/5224354917";
    static constexpr const char* m_testAndroidRewardedInterstitialID = "ca-app-pub-3940256099942544/5354046379";
    static constexpr const char* m_testAndroidAppOpenAdID = "ca-app-pub-3940256099942544/3419835294";
    static constexpr const char* m_testiOSBannerID = "ca-app-pub-3940256099942544/2934735716";
    static constexpr const char* m_testiOSInterstitialID = "ca-app-pub-3940256099942544/4411468910";
    static constexpr const char* m_testiOSRewardedID = "ca-app-pub-3940256099942544/1712485313";
    static constexpr const char* m_testiOSRewardedInterstitialID = "ca-app-pub-3940256099942544/6978759866";
    static constexpr const char* m_testiOSAppOpenAdID = "ca-app-pub-3940256099942544/5662855259";

    // An app-open ad older than this counts as not loaded.
    static constexpr std::chrono::minutes kAppOpenAdLifetime{240};

    AdmobAdsSystem() { UseUpdate(); }

    // ---- IAdsSystem ----
    AdNetwork NetworkName() const override { return AdNetwork::ADMOB; }
    void Initialize() override { InitAdsSystem(); }
    bool IsSDKInitialized() const override { return m_isSDKInitialized; }
    bool ShouldShowBanner() const override { return m_currentBanner != BannerType::NONE; }
    bool IsBannerShowing() const override { return m_isBannerShowing; }
    float GetBannerHeight() const override;
    void ShowBanner(bool collapsible) override;
    void HideBanner() override { DestroyBanner(); }
    void DestroyBanner() override;
    bool WillInterstitialBeShown() const override;
    bool IsInterstitialAdLoaded() const override;
    void ShowInterstitialAd() override;
    bool IsRewardedAdLoaded() const override;
    void ShowRewarded() override;

    // ---- IAdmobFormats ----
    void ShutDown() override;
    void SetAppPausedInternally() override { m_appPausedInternally = true; }
    bool IsRewardedInterstitialAdLoaded() const override;
    void ShowRewardedInterstitial() override;
    bool IsAppOpenAdLoaded() const override;
    void ShowAppOpenAd() override;

    void InitAdsSystem();
    bool IsUsingAdFormat(AdFormat format) const;
    // A new request with the extras every load carries.
    static rl::sdk::admob::AdRequest RequestBuilder(bool collapsibleBanner);
    static void Log(const std::string& text, AdLogContext context);

    // ---- engine hooks ----
    void Update() override;  // the loader
    void OnApplicationPause(bool paused) override;

    // ---- state, for the framework's tests and the ad log overlay ----
    std::optional<AdFormat> currentRequest() const { return m_currentRequest; }
    bool bannerSystemRunning() const { return m_isBannerSystemRunning; }
    bool bannerLoaded() const { return m_isBannerLoaded; }
    bool appPausedInternally() const { return m_appPausedInternally; }

private:
    std::optional<AdFormat> m_currentRequest;
    bool m_rewardedRequested = false;
    bool m_rewardedInterstitialRequested = false;
    bool m_isBannerLoaded = false;
    BannerType m_currentBanner = BannerType::NONE;
    bool m_isBannerSystemRunning = false;
    bool m_isBannerShowing = false;
    rl::RoutineHandle m_bannerRequest;
    float m_lastTimeInterAdRequested = 0;
    bool m_interstitialShowing = false;
    float m_lastTimeRewardedAdRequested = 0;
    bool m_rewardedShowing = false;
    float m_lastTimeRewardedInterstitialAdRequested = 0;
    bool m_rewardedInterstitialShowing = false;
    bool m_appOpenShowing = false;
    float m_lastTimeAppOpenAdRequested = 0;
    bool m_isShowingAppOpenAd = false;
    std::chrono::system_clock::time_point m_appOpenAdLoadTime = std::chrono::system_clock::time_point::min();
    bool m_appPausedInternally = false;
    bool m_isSDKInitialized = false;
    PhasesAdId m_interstitialID;
    PhasesAdId m_bannerID;
    std::string m_rewardedID;
    std::string m_rewardedInterstitialID;
    std::string m_appOpenAdID;
    std::shared_ptr<rl::sdk::admob::BannerView> m_bannerAd;
    std::shared_ptr<rl::sdk::admob::InterstitialAd> m_interstitialAd;
    std::shared_ptr<rl::sdk::admob::RewardedAd> m_rewardedAd;
    std::shared_ptr<rl::sdk::admob::RewardedInterstitialAd> m_rewardedInterstitialAd;
    std::shared_ptr<rl::sdk::admob::AppOpenAd> m_appOpenAd;
    bool m_appJustLaunchedPause = true;

    // ---- start-up and banner (AdmobAdsSystem.cpp) ----
    void InitGoogleMobileAdsSDK();
    void HandleInitCompleteAction();
    void RequestBanner(bool collapsible);
    void ShowLoadedBanner();
    rl::sdk::admob::AdSize GetBannerSize() const;
    rl::Routine BannerRetry();
    void SubscribeBannerEvents(rl::sdk::admob::BannerView& view);

    // ---- full-screen formats (AdmobFullScreen.cpp) ----
    void RequestInterstitial();
    void RequestRewardedAd();
    void RequestRewardedInterstitialAd();
    void RequestAppOpenAd();
    void OnInterstitialLoad(std::shared_ptr<rl::sdk::admob::InterstitialAd> ad, std::optional<rl::sdk::admob::LoadAdError> error);
    void OnRewardedLoad(std::shared_ptr<rl::sdk::admob::RewardedAd> ad, std::optional<rl::sdk::admob::LoadAdError> error);
    void OnRewardedInterstitialLoad(std::shared_ptr<rl::sdk::admob::RewardedInterstitialAd> ad,
                                    std::optional<rl::sdk::admob::LoadAdError> error);
    void OnAppOpenAdLoad(std::shared_ptr<rl::sdk::admob::AppOpenAd> ad, std::optional<rl::sdk::admob::LoadAdError> error);
    void OnRewardEarnedBy(AdFormat format);
    // The mediation adapter of whichever of the loaded ads this is.
    std::string AdapterNameOf(const rl::sdk::admob::FullScreenAd* ad) const;

    // Hands an SDK callback's body to the main thread while this adapter
    // exists. Made on the main thread (the handle is taken there); the
    // callback it returns may run on any thread.
    template <class... A>
    std::function<void(A...)> OnMain(void (AdmobAdsSystem::*body)(A...));
    rl::Ref<AdmobAdsSystem> Self() { return rl::Ref<AdmobAdsSystem>(this); }

    friend struct AdmobHandlers;
    friend struct FullScreenHandlers;
};

std::string ToString(AdmobAdsSystem::BannerSize v);

}  // namespace Vesperlin

#include <cassert>

namespace Vesperlin {

template <class... A>
std::function<void(A...)> AdmobAdsSystem::OnMain(void (AdmobAdsSystem::*body)(A...)) {
    rl::Ref<AdmobAdsSystem> self(this);
    return [self, body](A... args) {
        rl::sdk::admob::MobileAdsEventExecutor::ExecuteInUpdate([self, body, args...]() mutable {
            AdmobAdsSystem* adapter = self.Get();
            if (!adapter) return;
            assert(rl::sdk::admob::MobileAdsEventExecutor::IsMainThread());
            (adapter->*body)(std::move(args)...);
        });
    };
}

}  // namespace Vesperlin
