#pragma once
// LevelPlayAdsSystem: the network adapter that serves banners,
// interstitials and rewarded videos through the LevelPlay SDK, when the ads
// manager picks LevelPlay for the run (the Russia region, or after recorded
// hangs). The manager adds it to its own object, calls Initialize once and
// drives it through IAdsSystem; the adapter reads its settings from the
// manager whenever it needs one.
//
// Thinner than the AdMob adapter: the SDK starts with the app key alone (no
// ad units), shows a banner as soon as it has loaded one, loads rewarded
// videos by itself, and raises its events on the main thread, so the
// handlers here run in the call that delivers them.
//
// Banner: a wish (m_showBanner) carried out once the SDK has started; a
// failed load while nothing shows is tried again after the manager's
// TimeBetweenAdRequests, without limit, until the banner is destroyed.
// Interstitials: a per-frame loader spaced by the same interval; shows wait
// for the minimum time since the last full-screen ad. Rewarded videos have
// neither a loader nor an interval.
#include <string>

#include "ads/AdEvents.h"
#include "ads/AdTypes.h"
#include "ads/IAdsSystem.h"
#include "platform/engine/Component.h"
#include "platform/engine/Routine.h"
#include "platform/sdk/levelplay/ImpressionData.h"
#include "platform/sdk/levelplay/LevelPlay.h"

namespace Vesperlin {

class LevelPlayAdsSystem : public rl::Component, public IAdsSystem, public NetworkEvents<LevelPlayAdsSystem> {
public:
    // The impression data of one impression, passed on untouched.
    using LevelPlay_ImpressionDataReadyEvent = void(const rl::sdk::levelplay::ImpressionData& impressionData);
    static inline EventOf<LevelPlay_ImpressionDataReadyEvent> OnImpressionDataReady;

    // What the log line of a completed start-up calls the engine.
    static constexpr const char* kEngineProductName = "Rosalume engine";

    LevelPlayAdsSystem() { UseUpdate(); }

    // ---- IAdsSystem ----
    AdNetwork NetworkName() const override { return AdNetwork::LEVELPLAY; }
    void Initialize() override;
    bool IsSDKInitialized() const override { return m_isSDKInitialized; }
    bool ShouldShowBanner() const override { return m_showBanner; }
    bool IsBannerShowing() const override { return m_isBannerShowing; }
    float GetBannerHeight() const override;
    void ShowBanner(bool collapsible) override;  // collapsible banners do not exist here
    void HideBanner() override { DestroyBanner(); }
    void DestroyBanner() override;
    bool WillInterstitialBeShown() const override;
    bool IsInterstitialAdLoaded() const override;
    void ShowInterstitialAd() override;
    bool IsRewardedAdLoaded() const override;
    void ShowRewarded() override;

    bool IsUsingAdFormat(AdFormat format) const;
    static void Log(const std::string& text, AdLogContext context);

    // ---- engine hooks ----
    void Update() override;  // the interstitial loader
    void OnApplicationPause(bool paused) override;

    // ---- state, for the framework's tests and the ad log overlay ----
    bool bannerSystemRunning() const { return m_isBannerSystemRunning; }
    bool bannerLoaded() const { return m_isBannerLoaded; }
    bool interstitialShowing() const { return m_interstitialShowing; }
    rl::sdk::levelplay::BannerSize bannerSize() const { return m_bannerSize; }

    // The banner's height in density-independent pixels for a size, at a
    // screen's dots per inch and height in pixels.
    static int BannerHeightDP(rl::sdk::levelplay::BannerSize size, float dpi, float screenHeight);

private:
    rl::sdk::levelplay::BannerPosition m_bannerPosition = rl::sdk::levelplay::BannerPosition::Bottom;
    rl::sdk::levelplay::BannerSize m_bannerSize = rl::sdk::levelplay::BannerSize::Banner;
    bool m_isBannerLoaded = false;
    bool m_showBanner = false;
    bool m_isBannerSystemRunning = false;
    bool m_isBannerShowing = false;
    rl::RoutineHandle m_bannerRequest;
    float m_lastTimeInterAdRequested = 0;
    bool m_interstitialShowing = false;
    bool m_isSDKInitialized = false;
    bool m_subscribed = false;

    void InitLevelPlaySDK();
    void RequestBanner();
    void RequestInterstitial();
    float GetDP() const;
    static int CalculateSmartBannerHeightDP(float dpi, float screenHeight);
    rl::Routine BannerRetry();
    void Subscribe();

    // ---- the SDK's events ----
    void SdkInitializationCompletedEvent();
    void ImpressionDataReadyEvent(const rl::sdk::levelplay::ImpressionData& impressionData);
    void BannerOnAdLoadedEvent();
    void BannerOnAdLoadFailedEvent(const rl::sdk::levelplay::LevelPlayError& error);
    void BannerOnAdClickedEvent();
    void BannerOnAdScreenPresentedEvent();
    void BannerOnAdScreenDismissedEvent();
    void BannerOnAdLeftApplicationEvent();
    void InterstitialOnAdReadyEvent();
    void InterstitialOnAdLoadFailed(const rl::sdk::levelplay::LevelPlayError& error);
    void InterstitialOnAdOpenedEvent();
    void InterstitialOnAdClickedEvent();
    void InterstitialOnAdShowSucceededEvent();
    void InterstitialOnAdShowFailedEvent(const rl::sdk::levelplay::LevelPlayError& error);
    void InterstitialOnAdClosedEvent();
    void RewardedVideoOnAdOpenedEvent();
    void RewardedVideoOnAdClosedEvent();
    void RewardedVideoOnAdAvailable();
    void RewardedVideoOnAdUnavailable();
    void RewardedVideoOnAdShowFailedEvent(const rl::sdk::levelplay::LevelPlayError& error);
    void RewardedVideoOnAdRewardedEvent(const rl::sdk::levelplay::Placement& placement);
    void RewardedVideoOnAdClickedEvent(const rl::sdk::levelplay::Placement& placement);
};

}  // namespace Vesperlin
