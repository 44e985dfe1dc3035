/*
 * Carries out the ads manager's requests through the LevelPlay SDK and turns the SDK's events into
 * state flags, log lines and the shared ad events. Start-up runs from Initialize to
 * SdkInitializationCompletedEvent, which sets m_isSDKInitialized; until then requests and shows
 * stop early, though a banner wish is remembered and carried out at that point. Banner state moves
 * between ShowBanner, the loaded and failed events, BannerRetry and DestroyBanner. Interstitials
 * are loaded from Update and shown on request. Closing an interstitial or a rewarded video stamps
 * the same time on the manager, and that stamp spaces later interstitials.
 */
#include "ads/LevelPlayAdsSystem.h"

#include <cmath>

#include "ads/AdsManager.h"
#include "platform/device/Device.h"
#include "platform/engine/Engine.h"

namespace Vesperlin {

namespace sdk = rl::sdk::levelplay;

namespace {

// Dereferences the instance unchecked, so its callers need a live manager. IsUsingAdFormat asks
// Instance() itself and answers false when there is none.
AdsManager& Manager() { return *AdsManager::Instance(); }
float Now() { return static_cast<float>(rl::Engine::Current().time()); }

void General(const std::string& text) { LevelPlayAdsSystem::Log(text, AdLogContext::GENERAL); }
void Banner(const std::string& text) { LevelPlayAdsSystem::Log(text, AdLogContext::BANNER); }
void Interstitial(const std::string& text) { LevelPlayAdsSystem::Log(text, AdLogContext::INTERSTITIAL); }
void Rewarded(const std::string& text) { LevelPlayAdsSystem::Log(text, AdLogContext::REWARDED); }

}  // namespace

void LevelPlayAdsSystem::Log(const std::string& text, AdLogContext context) { OnLogSent.Raise(text, context); }

bool LevelPlayAdsSystem::IsUsingAdFormat(AdFormat format) const {
    const AdsManager* m = AdsManager::Instance();
    return m && m->IsUsingAdFormat(format);
}

// ---- start-up ----

void LevelPlayAdsSystem::Initialize() {
    AdsManager& m = Manager();
    // Backdated by one interval so that the first load need not wait. With an interval of 30 the
    // stamp is -30, and at time 0.5 the test in Update reads 30 < 30.5.
    m_lastTimeInterAdRequested = -m.TimeBetweenAdRequests();
    // Position and size are copied once; later banner requests and height calculations use these
    // copies, not the manager's current values.
    m_bannerPosition = m.LevelPlayBannerPosition();
    m_bannerSize = m.LevelPlayBannerSize();
    // Listeners start from "not ready" for each format, before the SDK can report anything.
    for (AdFormat f : kAllAdFormats) OnAdStateChanged.Raise(f, false);
    InitLevelPlaySDK();
}

void LevelPlayAdsSystem::InitLevelPlaySDK() {
    // The flag turns true only in the completion handler, so a second call before that runs the
    // whole sequence again. Subscribe therefore has a flag of its own.
    if (m_isSDKInitialized) return;
    General("Initializing LevelPlay SDK...");
    const AdsManager& m = Manager();
    // Set before Init so that the SDK already knows the child-directed choice when it starts.
    sdk::LevelPlay::SetMetaData("is_child_directed", m.TagForChildDirectedTreatment() ? "true" : "false");
    // Must come before Init, or a completion event raised early would find no listener and the
    // adapter would stay uninitialized.
    Subscribe();
    sdk::LevelPlay::ValidateIntegration();
    const std::string appKey = TrimmedId(m.LevelPlayAppKey());
    General("[Init IronSource]: " + appKey);
    sdk::LevelPlay::Init(appKey);
}

// Each handler once, however often start-up is asked for: a second list
// entry would run every event twice. Listeners go with the component.
void LevelPlayAdsSystem::Subscribe() {
    if (m_subscribed) return;
    m_subscribed = true;
    using L = LevelPlayAdsSystem;
    sdk::LevelPlayEvents::OnInitializationCompleted.Add(this, &L::SdkInitializationCompletedEvent);
    sdk::LevelPlayEvents::OnImpressionDataReady.Add(this, &L::ImpressionDataReadyEvent);

    sdk::LevelPlayBannerEvents::OnAdLoaded.Add(this, &L::BannerOnAdLoadedEvent);
    sdk::LevelPlayBannerEvents::OnAdLoadFailed.Add(this, &L::BannerOnAdLoadFailedEvent);
    sdk::LevelPlayBannerEvents::OnAdClicked.Add(this, &L::BannerOnAdClickedEvent);
    sdk::LevelPlayBannerEvents::OnAdScreenPresented.Add(this, &L::BannerOnAdScreenPresentedEvent);
    sdk::LevelPlayBannerEvents::OnAdScreenDismissed.Add(this, &L::BannerOnAdScreenDismissedEvent);
    sdk::LevelPlayBannerEvents::OnAdLeftApplication.Add(this, &L::BannerOnAdLeftApplicationEvent);

    sdk::LevelPlayInterstitialEvents::OnAdReady.Add(this, &L::InterstitialOnAdReadyEvent);
    sdk::LevelPlayInterstitialEvents::OnAdLoadFailed.Add(this, &L::InterstitialOnAdLoadFailed);
    sdk::LevelPlayInterstitialEvents::OnAdOpened.Add(this, &L::InterstitialOnAdOpenedEvent);
    sdk::LevelPlayInterstitialEvents::OnAdClicked.Add(this, &L::InterstitialOnAdClickedEvent);
    sdk::LevelPlayInterstitialEvents::OnAdShowSucceeded.Add(this, &L::InterstitialOnAdShowSucceededEvent);
    sdk::LevelPlayInterstitialEvents::OnAdShowFailed.Add(this, &L::InterstitialOnAdShowFailedEvent);
    sdk::LevelPlayInterstitialEvents::OnAdClosed.Add(this, &L::InterstitialOnAdClosedEvent);

    sdk::LevelPlayRewardedVideoEvents::OnAdOpened.Add(this, &L::RewardedVideoOnAdOpenedEvent);
    sdk::LevelPlayRewardedVideoEvents::OnAdClosed.Add(this, &L::RewardedVideoOnAdClosedEvent);
    sdk::LevelPlayRewardedVideoEvents::OnAdAvailable.Add(this, &L::RewardedVideoOnAdAvailable);
    sdk::LevelPlayRewardedVideoEvents::OnAdUnavailable.Add(this, &L::RewardedVideoOnAdUnavailable);
    sdk::LevelPlayRewardedVideoEvents::OnAdShowFailed.Add(this, &L::RewardedVideoOnAdShowFailedEvent);
    sdk::LevelPlayRewardedVideoEvents::OnAdRewarded.Add(this, &L::RewardedVideoOnAdRewardedEvent);
    sdk::LevelPlayRewardedVideoEvents::OnAdClicked.Add(this, &L::RewardedVideoOnAdClickedEvent);
}

void LevelPlayAdsSystem::SdkInitializationCompletedEvent() {
    General("[OnLevelPlayInitializedEvent]: plugin version: " + sdk::LevelPlay::PluginVersion() + ", " +
            kEngineProductName + " version: " + sdk::LevelPlay::EngineVersion());
    // Set before the event is raised, so a listener that asks for an ad straight away passes the
    // initialization checks.
    m_isSDKInitialized = true;
    OnSDKInitialized.Raise();
    // Carries out a wish recorded while the SDK was still starting.
    if (m_showBanner) ShowBanner(false);
}

void LevelPlayAdsSystem::ImpressionDataReadyEvent(const sdk::ImpressionData& impressionData) {
    OnImpressionDataReady.Raise(impressionData);
}

void LevelPlayAdsSystem::OnApplicationPause(bool paused) { sdk::LevelPlay::OnApplicationPause(paused); }

// ---- banner ----

void LevelPlayAdsSystem::ShowBanner(bool /*collapsible*/) {
    // With banners turned off the wish is not recorded either, so completing start-up will not
    // bring one up.
    if (!Manager().UseBanner()) {
        Banner("Not using banners. Show banner cancelled");
        return;
    }
    // Recorded before the SDK check: a call that comes too early still returns below, but leaves
    // the wish for SdkInitializationCompletedEvent.
    m_showBanner = true;
    Banner("Banner ENABLED");
    if (!m_isSDKInitialized) {
        Banner("SDK not initialized. Show banner cancelled");
        return;
    }
    if (m_isBannerSystemRunning) {
        Banner("Banner already requested (banner system running). Show banner cancelled");
        return;
    }
    RequestBanner();
}

// The running flag is set only by the loaded event, so a second wish while
// a load is pending asks the SDK again (its new banner replaces the first).
void LevelPlayAdsSystem::RequestBanner() {
    // Both conditions are tested again because BannerRetry comes here without passing through
    // ShowBanner, and a banner may have loaded during its wait.
    if (!m_isSDKInitialized || m_isBannerSystemRunning) return;
    Banner("Requesting banner...");
    sdk::LevelPlay::LoadBanner(m_bannerSize, m_bannerPosition);
}

// Makes one attempt per run. If that load fails too, the failure handler starts a new routine, and
// so the retries go on. With an interval of 30, a failure at time 100 leads to a request at about
// 130.
rl::Routine LevelPlayAdsSystem::BannerRetry() {
    co_await rl::WaitForSeconds(Manager().TimeBetweenAdRequests());
    RequestBanner();
}

void LevelPlayAdsSystem::DestroyBanner() {
    // RequestBanner does not look at m_showBanner, so a retry left waiting would bring back a
    // banner that was just dismissed.
    if (m_bannerRequest) StopCoroutine(m_bannerRequest);
    m_bannerRequest = {};
    m_showBanner = false;
    Banner("Banner DISABLED");
    m_isBannerSystemRunning = false;
    m_isBannerShowing = false;
    m_isBannerLoaded = false;
    OnAdStateChanged.Raise(AdFormat::BANNER, false);
    // The wish and flags are cleared and the state event raised even before start-up completes,
    // which cancels an early ShowBanner; only the SDK call needs a started SDK.
    if (!m_isSDKInitialized) return;
    Banner("Banner destroyed");
    sdk::LevelPlay::DestroyBanner();
}

void LevelPlayAdsSystem::BannerOnAdLoadedEvent() {
    Banner("[Banner.OnLoadedEvent]");
    // From here ShowBanner and RequestBanner refuse further loads until DestroyBanner clears the
    // flag. On a first load, OnBannerLoaded listeners still see IsBannerShowing() as false; it
    // turns true just before OnBannerShown.
    m_isBannerSystemRunning = true;
    m_isBannerLoaded = true;
    OnAdStateChanged.Raise(AdFormat::BANNER, true);
    OnBannerLoaded.Raise();
    // The SDK shows a loaded banner by itself.
    m_isBannerShowing = true;
    OnBannerShown.Raise();
}

void LevelPlayAdsSystem::BannerOnAdLoadFailedEvent(const sdk::LevelPlayError& error) {
    Banner("[Banner.OnFailedToLoadEvent]: " + error.GetDescription());
    OnBannerFailedToLoad.Raise();
    // When a banner is already showing, the failure leaves it and its flags alone and schedules
    // nothing.
    if (!m_isBannerShowing) m_bannerRequest = StartCoroutine(BannerRetry());
}

void LevelPlayAdsSystem::BannerOnAdClickedEvent() {
    Banner("[Banner.OnAdClickedEvent]");
    OnBannerClicked.Raise();
}
void LevelPlayAdsSystem::BannerOnAdScreenPresentedEvent() { Banner("[Banner.OnAdScreenPresentedEvent]"); }
void LevelPlayAdsSystem::BannerOnAdScreenDismissedEvent() { Banner("[Banner.OnAdScreenDismissedEvent]"); }
void LevelPlayAdsSystem::BannerOnAdLeftApplicationEvent() { Banner("[Banner.OnAdLeftApplicationEvent]"); }

// Gives the height as a fraction of the screen, whether or not a banner is showing. At 320 dpi a
// 50 dp banner is 2 * 50 = 100 pixels, which on a 2000-pixel-high screen returns 0.05.
float LevelPlayAdsSystem::GetBannerHeight() const {
    if (!Manager().UseBanner()) return 0.f;
    const float screenHeight = static_cast<float>(rl::Device::ScreenHeight());
    // A height of zero must not reach the division below.
    if (!(screenHeight > 0)) return 0.f;
    return (rl::Device::Dpi() / 160.f) * GetDP() / screenHeight;
}

float LevelPlayAdsSystem::GetDP() const {
    return static_cast<float>(BannerHeightDP(m_bannerSize, rl::Device::Dpi(), static_cast<float>(rl::Device::ScreenHeight())));
}

int LevelPlayAdsSystem::BannerHeightDP(sdk::BannerSize size, float dpi, float screenHeight) {
    switch (size) {
        case sdk::BannerSize::Banner: return 50;
        case sdk::BannerSize::Large: return 90;
        case sdk::BannerSize::Rectangle: return 250;
        // Smart has no fixed height and leaves the switch for the calculation below, as would a
        // value outside the listed ones.
        case sdk::BannerSize::Smart: break;
    }
    return CalculateSmartBannerHeightDP(dpi, screenHeight);
}

// The density factor rounded to a whole number, halves to the even
// neighbour (the default rounding of nearbyint); a factor that is not a
// finite number counts as 0.
int LevelPlayAdsSystem::CalculateSmartBannerHeightDP(float dpi, float screenHeight) {
    // At 400 dpi the factor 2.5 rounds to 2, so the limit is 1440 pixels: a height of 1440 gives
    // 50 and 1441 gives 90. At 560 dpi, 3.5 rounds to 4 and the limit is 2880.
    float r = std::nearbyint(dpi / 160.f);
    // With a factor of 0 the limit is 0, so any positive screen height gives 90.
    if (!std::isfinite(r)) r = 0;
    return screenHeight > 720.f * r ? 90 : 50;
}

// ---- interstitial ----

void LevelPlayAdsSystem::Update() {
    if (!m_isSDKInitialized) return;
    AdsManager& m = Manager();
    // The interval must be strictly exceeded. Since each request renews the stamp, a load that
    // failed or is still pending is followed by another request after the interval; the failure
    // handler schedules nothing itself.
    if (m.UseInterstitial() && m.TimeBetweenAdRequests() < Now() - m_lastTimeInterAdRequested &&
        !sdk::LevelPlay::IsInterstitialReady() && !m_interstitialShowing)
        RequestInterstitial();
}

void LevelPlayAdsSystem::RequestInterstitial() {
    if (!m_isSDKInitialized) {
        Interstitial("LevelPlay SDK not initialized. Request interstitial cancelled");
        return;
    }
    if (!Manager().UseInterstitial()) {
        Interstitial("Interstitial is not enabled. Request interstitial cancelled");
        return;
    }
    if (sdk::LevelPlay::IsInterstitialReady()) {
        Interstitial("Interstitial already loaded. Request interstitial cancelled");
        return;
    }
    Interstitial("Requesting interstitial...");
    // Stamped when asking, not when the answer arrives, so the time a load takes counts towards
    // the interval.
    m_lastTimeInterAdRequested = Now();
    sdk::LevelPlay::LoadInterstitial();
}

bool LevelPlayAdsSystem::IsInterstitialAdLoaded() const { return sdk::LevelPlay::IsInterstitialReady(); }

// Tests the same conditions as ShowInterstitialAd, without logging or showing. Keep the two in
// step, or callers will be promised an ad that is then refused.
bool LevelPlayAdsSystem::WillInterstitialBeShown() const {
    const AdsManager& m = Manager();
    return m_isSDKInitialized && m.UseInterstitial() &&
           m.TimeBetweenFullScreenAdShow() < Now() - m.m_lastTimeFullScreenAdShown &&
           sdk::LevelPlay::IsInterstitialReady();
}

void LevelPlayAdsSystem::ShowInterstitialAd() {
    const AdsManager& m = Manager();
    if (!m_isSDKInitialized) {
        Interstitial("LevelPlay SDK not initialized. Show interstitial cancelled");
        return;
    }
    if (!m.UseInterstitial()) {
        Interstitial("Interstitial is not enabled. Show interstitial cancelled");
        return;
    }
    // The exact opposite of the test in WillInterstitialBeShown. With a minimum of 60 and the last
    // ad closed at 100, a show at 160 is refused and one at 160.5 goes on.
    if (m.TimeBetweenFullScreenAdShow() >= Now() - m.m_lastTimeFullScreenAdShown) {
        Interstitial("Max interstitial interval has not been reached. Show interstitial cancelled");
        return;
    }
    if (sdk::LevelPlay::IsInterstitialReady()) {
        Interstitial("Interstitial is loaded -> Showing interstitial...");
        // Set before the SDK call, because a failure event delivered inside that call clears the
        // flag; setting it afterwards would leave it true and stop Update from loading.
        m_interstitialShowing = true;
        sdk::LevelPlay::ShowInterstitial();
        return;
    }
    Interstitial("Interstitial not loaded. Show interstitial cancelled");
}

void LevelPlayAdsSystem::InterstitialOnAdReadyEvent() {
    Interstitial("[Interstitial.OnAdReadyEvent]");
    OnAdStateChanged.Raise(AdFormat::INTERSTITIAL, true);
    OnInterstitialLoaded.Raise();
}

void LevelPlayAdsSystem::InterstitialOnAdLoadFailed(const sdk::LevelPlayError& error) {
    Interstitial("[Interstitial.OnFailedToLoadEvent]: " + error.ToString());
    OnAdStateChanged.Raise(AdFormat::INTERSTITIAL, false);
}

void LevelPlayAdsSystem::InterstitialOnAdOpenedEvent() {
    Interstitial("[Interstitial.OnAdOpenedEvent]");
    // The loaded ad is now in use, so the format counts as not ready until the next ready event.
    OnAdStateChanged.Raise(AdFormat::INTERSTITIAL, false);
}

void LevelPlayAdsSystem::InterstitialOnAdShowFailedEvent(const sdk::LevelPlayError& error) {
    // Lets Update load again. The full-screen stamp is left alone, so a failed show does not start
    // a new waiting time.
    m_interstitialShowing = false;
    Interstitial("[Interstitial.OnAdShowFailedEvent]: " + error.ToString());
}

void LevelPlayAdsSystem::InterstitialOnAdShowSucceededEvent() { Interstitial("[Interstitial.OnAdShowSucceededEvent]"); }

void LevelPlayAdsSystem::InterstitialOnAdClosedEvent() {
    Interstitial("[Interstitial.OnClosedEvent]");
    // The waiting time runs from closing, not opening, and is stamped before OnInterstitialClosed
    // so that its listeners see the new value.
    Manager().m_lastTimeFullScreenAdShown = Now();
    m_interstitialShowing = false;
    OnInterstitialClosed.Raise();
}

void LevelPlayAdsSystem::InterstitialOnAdClickedEvent() {
    Interstitial("[Interstitial.OnAdClickedEvent]");
    OnInterstitialClicked.Raise();
}

// ---- rewarded video: the SDK keeps one loaded by itself ----

bool LevelPlayAdsSystem::IsRewardedAdLoaded() const { return sdk::LevelPlay::IsRewardedVideoAvailable(); }

// Leaves m_interstitialShowing untouched, so a playing rewarded video does not itself hold back
// the interstitial loader.
void LevelPlayAdsSystem::ShowRewarded() {
    if (!m_isSDKInitialized) {
        Rewarded("LevelPlay SDK not initialized. Show rewarded ad cancelled");
        return;
    }
    if (!Manager().UseRewarded()) {
        Rewarded("Rewarded ad is not enabled. Show rewarded ad cancelled");
        return;
    }
    if (sdk::LevelPlay::IsRewardedVideoAvailable()) {
        Rewarded("Rewarded ad is loaded -> Showing rewarded ad...");
        sdk::LevelPlay::ShowRewardedVideo();
        return;
    }
    Rewarded("Rewarded ad not loaded. Show rewarded ad cancelled");
}

void LevelPlayAdsSystem::RewardedVideoOnAdAvailable() {
    Rewarded("[Rewarded.OnAdAvailable]");
    OnAdStateChanged.Raise(AdFormat::REWARDED, true);
    OnRewardedLoaded.Raise();
}

void LevelPlayAdsSystem::RewardedVideoOnAdUnavailable() {
    Rewarded("[Rewarded.OnAdUnavailable]");
    OnAdStateChanged.Raise(AdFormat::REWARDED, false);
}

void LevelPlayAdsSystem::RewardedVideoOnAdOpenedEvent() {
    Rewarded("[Rewarded.OnAdOpenedEvent]");
    // Reported as not ready from opening until the SDK announces availability again.
    OnAdStateChanged.Raise(AdFormat::REWARDED, false);
}

void LevelPlayAdsSystem::RewardedVideoOnAdShowFailedEvent(const sdk::LevelPlayError& error) {
    Rewarded("[Rewarded.OnAdShowFailedEvent]: " + error.ToString());
}

void LevelPlayAdsSystem::RewardedVideoOnAdRewardedEvent(const sdk::Placement&) {
    Rewarded("[Rewarded.OnAdRewardedEvent]");
    // The reward hangs on this event alone; closing the video grants nothing.
    OnRewardEarned.Raise();
}

void LevelPlayAdsSystem::RewardedVideoOnAdClosedEvent() {
    Rewarded("[Rewarded.OnAdClosedEvent]");
    // A rewarded video also pushes back the next interstitial, as both share this stamp.
    Manager().m_lastTimeFullScreenAdShown = Now();
}

void LevelPlayAdsSystem::RewardedVideoOnAdClickedEvent(const sdk::Placement&) {
    Rewarded("[Rewarded.OnAdClickedEvent]");
    OnRewardedClicked.Raise();
}

}  // namespace Vesperlin
