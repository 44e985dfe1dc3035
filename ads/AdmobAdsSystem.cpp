/*
 * Starts the AdMob SDK, builds its requests and takes the banner from wish to screen and back.
 * InitAdsSystem picks the ids and starts the SDK; on completion HandleInitCompleteAction sets the
 * flag that the request paths test and carries out a banner wish made in the meantime. ShowBanner
 * leads to RequestBanner, the loaded event of the view to ShowLoadedBanner, and a failed load to
 * BannerRetry, which tears the view down and asks again. m_currentBanner holds the wish, the
 * running, loaded and showing flags hold the progress, and DestroyBanner resets all four.
 */
#include "ads/AdmobAdsSystem.h"

#include <algorithm>

#include "ads/AdsManager.h"
#include "ads/ConsentUtilities.h"
#include "platform/device/Device.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"

namespace Vesperlin {

namespace sdk = rl::sdk::admob;

namespace {

// Needs a live manager, as the pointer is dereferenced untested. IsUsingAdFormat and
// RequestBuilder call Instance() themselves because they accept a null manager.
AdsManager& Manager() { return *AdsManager::Instance(); }

void Banner(const std::string& text) { AdmobAdsSystem::Log(text, AdLogContext::BANNER); }

}  // namespace

std::string ToString(AdmobAdsSystem::BannerSize v) {
    switch (v) {
        case AdmobAdsSystem::BannerSize::STANDARD: return "STANDARD";
        case AdmobAdsSystem::BannerSize::ADAPTIVE: return "ADAPTIVE";
    }
    return std::to_string(static_cast<int>(v));
}

void AdmobAdsSystem::Log(const std::string& text, AdLogContext context) { OnLogSent.Raise(text, context); }

bool AdmobAdsSystem::IsUsingAdFormat(AdFormat format) const {
    const AdsManager* m = AdsManager::Instance();
    if (!m) return false;
    switch (format) {
        case AdFormat::INTERSTITIAL: return m->UseInterstitial();
        case AdFormat::REWARDED: return m->UseRewarded();
        case AdFormat::REWARDED_INTERSTITIAL: return m->UseRewardedInterstitial();
        case AdFormat::APP_OPEN_AD: return m->UseAppOpenAd();
        // BANNER leaves the switch for the return below, and so does a value outside the
        // enumeration.
        case AdFormat::BANNER: break;
    }
    return m->UseBanner();
}

// ---- start-up ----

void AdmobAdsSystem::InitAdsSystem() {
    AdsManager& m = Manager();
    const float interval = m.TimeBetweenAdRequests();
    // Placing the last request times one interval in the past lets the loader ask without a first
    // wait: with an interval of 10, at time 0.5 the elapsed time is 0.5 - (-10) = 10.5, which is
    // over 10.
    m_lastTimeInterAdRequested = m_lastTimeRewardedAdRequested = m_lastTimeRewardedInterstitialAdRequested =
        m_lastTimeAppOpenAdRequested = -interval;
    sdk::MobileAds::SetiOSAppPauseOnBackground(true);
    if (m.TestAds()) {
        const std::string banner = TrimmedId(m_testAndroidBannerID), inter = TrimmedId(m_testAndroidInterstitialID);
        // The test unit does not vary by phase, so one id fills all three slots and the choice by
        // phase works unchanged.
        m_bannerID = {banner, banner, banner};
        m_interstitialID = {inter, inter, inter};
        m_rewardedID = TrimmedId(m_testAndroidRewardedID);
        m_rewardedInterstitialID = TrimmedId(m_testAndroidRewardedInterstitialID);
        m_appOpenAdID = TrimmedId(m_testAndroidAppOpenAdID);
    } else {
        m_bannerID = m.AdmobBannerID();
        m_interstitialID = m.AdmobInterstitialID();
        m_rewardedID = TrimmedId(m.AdmobRewardedID());
        m_rewardedInterstitialID = TrimmedId(m.AdmobRewardedInterstitialID());
        m_appOpenAdID = TrimmedId(m.AdmobAppOpenAdID());
    }
    for (AdFormat f : kAllAdFormats) OnAdStateChanged.Raise(f, false);
    InitGoogleMobileAdsSDK();
}

void AdmobAdsSystem::InitGoogleMobileAdsSDK() {
    if (m_isSDKInitialized) return;
    Log("Initializing Google Mobile Ads...", AdLogContext::GENERAL);
    const AdsManager& m = Manager();
    const bool childDirected = m.TagForChildDirectedTreatment();
    sdk::RequestConfiguration configuration;
    configuration.TagForChildDirectedTreatment =
        childDirected ? sdk::TagForChildDirectedTreatment::True : sdk::TagForChildDirectedTreatment::False;
    if (childDirected) configuration.MaxAdContentRating = sdk::MaxAdContentRating::G;
    // Outside GDPR the under-age tag keeps its default; inside, it follows the child-directed
    // setting.
    if (m.IsUserUnderGDPR())
        configuration.TagForUnderAgeOfConsent =
            childDirected ? sdk::TagForUnderAgeOfConsent::True : sdk::TagForUnderAgeOfConsent::False;
    // Consent and the request configuration are handed over before Initialize, so they are in
    // place when the SDK starts.
    MediatedNetworksUserConsent::SetConsent();
    sdk::MobileAds::SetRequestConfiguration(configuration);
    auto complete = OnMain(&AdmobAdsSystem::HandleInitCompleteAction);
    sdk::MobileAds::Initialize([complete](const sdk::InitializationStatus&) { complete(); });
}

void AdmobAdsSystem::HandleInitCompleteAction() {
    Log("[OnGMAInitializedEvent]: version " + sdk::MobileAds::GetPluginVersion(), AdLogContext::GENERAL);
    // Set before ShowBanner, which would otherwise stop at its own SDK check and leave the wish
    // waiting.
    m_isSDKInitialized = true;
    if (m_currentBanner != BannerType::NONE) ShowBanner(m_currentBanner == BannerType::COLLAPSIBLE);
    OnSDKInitialized.Raise();
}

sdk::AdRequest AdmobAdsSystem::RequestBuilder(bool collapsibleBanner) {
    sdk::AdRequest request;
    const AdsManager* m = AdsManager::Instance();
    if (m && m->TagForChildDirectedTreatment()) request.Extras["npa"] = "1";
    if (collapsibleBanner && m) {
        // The extra names the edge the banner folds towards, so it follows the banner position; a
        // position other than Top or Bottom adds no extra.
        if (m->AdmobBannerPosition() == sdk::AdPosition::Top) request.Extras["collapsible"] = "top";
        else if (m->AdmobBannerPosition() == sdk::AdPosition::Bottom) request.Extras["collapsible"] = "bottom";
    }
    return request;
}

// ---- banner ----

void AdmobAdsSystem::ShowBanner(bool collapsible) {
    if (!Manager().UseBanner()) {
        Banner("Not using banners. Show banner cancelled");
        return;
    }
    // The wish is stored before the checks below, so a call made too early is not lost:
    // HandleInitCompleteAction repeats it. While a view is already running only the wish changes,
    // and a switch from NORMAL to COLLAPSIBLE takes effect with the next request.
    m_currentBanner = collapsible ? BannerType::COLLAPSIBLE : BannerType::NORMAL;
    Banner("Banner ENABLED");
    if (!m_isSDKInitialized) {
        Banner("SDK not initialized. Show banner cancelled");
        return;
    }
    if (m_isBannerSystemRunning) {
        Banner("Banner already requested (banner system running). Show banner cancelled");
        return;
    }
    RequestBanner(collapsible);
}

void AdmobAdsSystem::RequestBanner(bool collapsible) {
    if (!m_isSDKInitialized || m_isBannerSystemRunning) return;
    m_isBannerSystemRunning = true;
    Banner("Requesting banner...");
    const std::optional<AdPhase> phase = Manager().CurrentAdPhase();
    Banner(phase ? ToString(*phase) : std::string());
    // NO_ADS, NORMAL_CPM and an absent phase all take the normal id.
    const std::string& id = phase == AdPhase::HIGH_CPM     ? m_bannerID.m_highCPM
                            : phase == AdPhase::MEDIUM_CPM ? m_bannerID.m_mediumCPM
                                                           : m_bannerID.m_normalCPM;
    m_bannerAd = std::make_shared<sdk::BannerView>(id, GetBannerSize(), Manager().AdmobBannerPosition());
    // The view is stored and its handlers are set before LoadAd: a handler runs only if m_bannerAd
    // is the view it was made for, and an event raised before subscription would be missed.
    SubscribeBannerEvents(*m_bannerAd);
    m_bannerAd->LoadAd(RequestBuilder(collapsible));
}

// The handlers of one banner view. An event of a view that has since been
// replaced or destroyed (on its way when that happened) is dropped.
struct AdmobHandlers {
    static void Banner(AdmobAdsSystem& a, const sdk::BannerView* view, const std::function<void(AdmobAdsSystem&)>& body) {
        // The view pointer is compared but not followed, so it may belong to a view that no longer
        // exists.
        if (a.m_bannerAd.get() == view) body(a);
    }
};

void AdmobAdsSystem::SubscribeBannerEvents(sdk::BannerView& view) {
    rl::Ref<AdmobAdsSystem> self(this);
    const sdk::BannerView* key = &view;
    // Each SDK callback only hands its body to the main thread.
    auto onMain = [self, key](std::function<void(AdmobAdsSystem&)> body) {
        sdk::MobileAdsEventExecutor::ExecuteInUpdate([self, key, body = std::move(body)] {
            AdmobAdsSystem* a = self.Get();
            if (!a) return;
            assert(sdk::MobileAdsEventExecutor::IsMainThread());
            AdmobHandlers::Banner(*a, key, body);
        });
    };
    view.OnBannerAdLoaded = [onMain] {
        onMain([](AdmobAdsSystem& a) {
            ::Vesperlin::Banner("[Banner.OnLoadedEvent]");
            a.m_isBannerLoaded = true;
            OnAdStateChanged.Raise(AdFormat::BANNER, true);
            OnBannerLoaded.Raise();
            // A view can report further loads while it is on screen; those skip Show because
            // m_isBannerShowing is already set.
            if (a.m_currentBanner != BannerType::NONE && !a.m_isBannerShowing) a.ShowLoadedBanner();
        });
    };
    view.OnBannerAdLoadFailed = [onMain](const sdk::LoadAdError& error) {
        onMain([error](AdmobAdsSystem& a) {
            ::Vesperlin::Banner("[Banner.OnFailedToLoadEvent]: " + error.GetMessage());
            OnBannerFailedToLoad.Raise();
            // When a banner is already on screen, a failed load leaves it there and starts no
            // retry.
            if (!a.m_isBannerShowing) a.m_bannerRequest = a.StartCoroutine(a.BannerRetry());
        });
    };
    view.OnAdFullScreenContentOpened = [onMain] { onMain([](AdmobAdsSystem&) { ::Vesperlin::Banner("[Banner.OnOpenedEvent]"); }); };
    view.OnAdImpressionRecorded = [onMain] { onMain([](AdmobAdsSystem&) { ::Vesperlin::Banner("[Banner.OnImpressionEvent]"); }); };
    view.OnAdClicked = [onMain] {
        onMain([](AdmobAdsSystem& a) {
            ::Vesperlin::Banner("[Banner.OnClickedEvent]");
            // A click can take the player out of the app; the flag makes ShowAppOpenAd skip the
            // return.
            a.m_appPausedInternally = true;
            OnBannerClicked.Raise();
        });
    };
    view.OnAdFullScreenContentClosed = [onMain] { onMain([](AdmobAdsSystem&) { ::Vesperlin::Banner("[Banner.OnClosedEvent]"); }); };
    view.OnAdPaid = [onMain](const sdk::AdValue& value) {
        onMain([value](AdmobAdsSystem& a) {
            ::Vesperlin::Banner("[Banner.OnPaidEvent]");
            OnPaidEvent.Raise(value, a.m_bannerAd ? a.m_bannerAd->GetResponseInfo().GetMediationAdapterClassName() : std::string());
        });
    };
}

// Moves a loaded banner to the screen, logging the reason when a check stops it. m_isBannerLoaded
// is set only by an event of the current view and cleared wherever that view is dropped, so past
// the checks m_bannerAd is not null.
void AdmobAdsSystem::ShowLoadedBanner() {
    if (!Manager().UseBanner()) return Banner("Not using banners. Show loaded banner cancelled");
    if (m_currentBanner == BannerType::NONE) return Banner("Banner should not be shown. Show loaded banner cancelled");
    if (!m_isSDKInitialized) return Banner("SDK not initialized. Show loaded banner cancelled");
    if (!m_isBannerSystemRunning) return Banner("Banner system NOT running. Show loaded banner cancelled");
    if (!m_isBannerLoaded) return Banner("Banner is NOT loaded...");
    Banner("Banner is loaded -> Showing loaded banner...");
    m_bannerAd->Show();
    m_isBannerShowing = true;
    OnBannerShown.Raise();
}

rl::Routine AdmobAdsSystem::BannerRetry() {
    Banner("Banner temporarily DISABLED");
    // The flags are cleared and the view destroyed before the wait, so ShowBanner can start a
    // request of its own meanwhile; the RequestBanner call after the wait then stops at its
    // running check.
    m_isBannerSystemRunning = false;
    m_isBannerShowing = false;
    if (m_bannerAd) {
        m_bannerAd->Destroy();
        m_bannerAd = nullptr;
    }
    m_isBannerLoaded = false;
    OnAdStateChanged.Raise(AdFormat::BANNER, false);
    co_await rl::WaitForSeconds(Manager().TimeBetweenAdRequests());
    // The wish is read after the wait, so a banner type changed in between is the one requested.
    if (m_currentBanner != BannerType::NONE) RequestBanner(m_currentBanner == BannerType::COLLAPSIBLE);
}

void AdmobAdsSystem::DestroyBanner() {
    // Stops a retry that is still waiting, so that it cannot wake up and act on the wish of a
    // later ShowBanner.
    if (m_bannerRequest) StopCoroutine(m_bannerRequest);
    m_bannerRequest = {};
    m_currentBanner = BannerType::NONE;
    Banner("Banner DISABLED");
    m_isBannerSystemRunning = false;
    m_isBannerShowing = false;
    m_isBannerLoaded = false;
    OnAdStateChanged.Raise(AdFormat::BANNER, false);
    // RequestBanner makes no view before the SDK has started, so there is nothing to destroy.
    if (!m_isSDKInitialized) return;
    Banner("Banner destroyed");
    if (m_bannerAd) {
        m_bannerAd->Destroy();
        m_bannerAd = nullptr;
    }
}

// ---- shut-down ----

void AdmobAdsSystem::ShutDown() {
    if (!m_isSDKInitialized) return;
    // DestroyBanner also clears the wish and stops a waiting retry, which destroying the view
    // alone would not.
    if (m_currentBanner != BannerType::NONE) DestroyBanner();
    auto end = [](auto& ad) {
        if (ad) {
            ad->Destroy();
            ad = nullptr;
        }
    };
    end(m_bannerAd);
    end(m_interstitialAd);
    end(m_rewardedAd);
    end(m_rewardedInterstitialAd);
    end(m_appOpenAd);
    for (AdFormat f : kAllAdFormats) OnAdStateChanged.Raise(f, false);
}

// ---- size and height ----

sdk::AdSize AdmobAdsSystem::GetBannerSize() const {
    // GetBannerHeight repeats this choice in dp, so the two must be changed together.
    if (Manager().AdmobBannerSize() == BannerSize::ADAPTIVE)
        return sdk::AdSize::GetCurrentOrientationAnchoredAdaptiveBannerAdSizeWithWidth(sdk::AdSize::FullWidth);
    return AdsManager::IsTablet() ? sdk::AdSize::Leaderboard() : sdk::AdSize::Banner();
}

// Estimates the height as a fraction of the screen height from the settings and the device,
// whether or not a banner is on screen. The result is 0 when banners are not in use or the screen
// height is unknown.
float AdmobAdsSystem::GetBannerHeight() const {
    const AdsManager& m = Manager();
    if (!m.UseBanner()) return 0.f;
    const bool adaptive = m.AdmobBannerSize() == BannerSize::ADAPTIVE;
    const float dp = adaptive ? 90.f : (AdsManager::IsTablet() ? 90.f : 50.f);
    const float screenHeight = static_cast<float>(rl::Device::ScreenHeight());
    if (screenHeight <= 0) return 0.f;
    // Converts dp to pixels from the 160 dpi baseline: 50 dp at 320 dpi is 100 pixels, or 0.0625
    // of a 1600 pixel screen. An adaptive 90 dp at 480 dpi is 270 pixels, about 0.169 of that
    // screen, and is cut to 0.15.
    float fraction = dp * (rl::Device::Dpi() / 160.f) / screenHeight;
    if (adaptive) fraction = std::min(fraction, 0.15f);
    return fraction;
}

}  // namespace Vesperlin
