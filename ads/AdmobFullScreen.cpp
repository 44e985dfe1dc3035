// The AdMob adapter's full-screen formats: the per-frame loader, the
// requests and shows with their guards, every event of each format, and the
// app-open ad on the player's return to the game.
#include "ads/AdmobAdsSystem.h"
#include "ads/AdsManager.h"
#include "platform/engine/Clock.h"
#include "platform/engine/Engine.h"

namespace Vesperlin {

namespace sdk = rl::sdk::admob;

namespace {

// Needs a live manager; OnApplicationPause fetches the instance itself so that it can test for
// null.
AdsManager& Manager() { return *AdsManager::Instance(); }
// Engine time as a float, the type of the stored request times it is compared with.
float Now() { return static_cast<float>(rl::Engine::Current().time()); }

// An absent phase gives an empty text instead of a made-up name.
std::string PhaseName(const std::optional<AdPhase>& phase) { return phase ? ToString(*phase) : std::string(); }

// True only if the ad object exists and the SDK is ready to show it, so a kept pointer to an ad
// that can no longer be shown counts as not loaded.
template <class Ad>
bool Loaded(const std::shared_ptr<Ad>& ad) {
    return ad && ad->CanShowAd();
}

// Releases the ad at the SDK before the pointer is dropped. The request methods call this ahead of
// each Load to clear out the previous ad of the format.
template <class Ad>
void DestroyAd(std::shared_ptr<Ad>& ad) {
    if (!ad) return;
    ad->Destroy();
    ad = nullptr;
}

// What differs between the formats in their events.
struct Format {
    AdFormat format;
    AdLogContext context;
    // The bracket is left open because each handler appends the event name and the closing one, as
    // in "[Interstitial.OnClosedEvent]".
    const char* prefix;  // "[Interstitial." ...
};
constexpr Format kInterstitial{AdFormat::INTERSTITIAL, AdLogContext::INTERSTITIAL, "[Interstitial."};
constexpr Format kRewarded{AdFormat::REWARDED, AdLogContext::REWARDED, "[Rewarded."};
constexpr Format kRewardedInterstitial{AdFormat::REWARDED_INTERSTITIAL, AdLogContext::REWARDED_INTERSTITIAL, "[RewardedInterstitial."};
constexpr Format kAppOpen{AdFormat::APP_OPEN_AD, AdLogContext::APP_OPEN_AD, "[AppOpenAd."};

void Say(const Format& f, const std::string& text) { AdmobAdsSystem::Log(text, f.context); }

}  // namespace

// The events of one full-screen ad, each handed to the main thread. The
// format-specific steps come as callables on the adapter.
struct FullScreenHandlers {
    using Step = std::function<void(AdmobAdsSystem&)>;
    using ErrorStep = std::function<void(AdmobAdsSystem&)>;
    // Only opened may be null, since it is the only step tested before the call. The other three
    // are called directly, and calling an empty std::function throws.
    Step opened, failed, closed, clicked;

    // Queues body for the main thread with a handle to the adapter. If the adapter is gone when
    // the body's turn comes, Get returns null and the event is dropped.
    static void Post(const rl::Ref<AdmobAdsSystem>& self, std::function<void(AdmobAdsSystem&)> body) {
        sdk::MobileAdsEventExecutor::ExecuteInUpdate([self, body = std::move(body)] {
            AdmobAdsSystem* a = self.Get();
            if (!a) return;
            assert(sdk::MobileAdsEventExecutor::IsMainThread());
            body(*a);
        });
    }

    // Wires up one loaded ad. Each callback holds its own copy of the format and the steps,
    // because it fires long after this call has returned, and posts a body that logs the event and
    // runs the matching step.
    static void Subscribe(sdk::FullScreenAd& ad, rl::Ref<AdmobAdsSystem> self, const Format f, FullScreenHandlers steps) {
        ad.OnAdFullScreenContentOpened = [self, f, steps] {
            Post(self, [f, steps](AdmobAdsSystem& a) {
                Say(f, std::string(f.prefix) + "OnOpeningEvent]");
                if (steps.opened) steps.opened(a);
                // An ad on screen is used up, so its format is reported as not loaded from here
                // until the next load succeeds.
                AdmobAdsSystem::OnAdStateChanged.Raise(f.format, false);
            });
        };
        ad.OnAdFullScreenContentFailed = [self, f, steps](const sdk::AdError& error) {
            Post(self, [f, steps, error](AdmobAdsSystem& a) {
                // The step clears the showing flag that the loader tests; if it stayed set, this
                // format would not be requested again.
                steps.failed(a);
                Say(f, std::string(f.prefix) + "OnFailedToShowEvent]: " + error.GetMessage());
            });
        };
        ad.OnAdImpressionRecorded = [self, f] {
            Post(self, [f](AdmobAdsSystem&) { Say(f, std::string(f.prefix) + "OnDidRecordImpressionEvent]"); });
        };
        ad.OnAdFullScreenContentClosed = [self, f, steps] {
            Post(self, [f, steps](AdmobAdsSystem& a) {
                Say(f, std::string(f.prefix) + "OnClosedEvent]");
                steps.closed(a);
            });
        };
        ad.OnAdClicked = [self, f, steps] {
            Post(self, [f, steps](AdmobAdsSystem& a) {
                Say(f, std::string(f.prefix) + "OnClickedEvent]");
                // The player may leave the game through the click; with this flag set,
                // ShowAppOpenAd lets the return pass without an ad.
                a.SetAppPausedInternally();
                steps.clicked(a);
            });
        };
        // Serves only as an identity for AdapterNameOf, since the ad may have been replaced by the
        // time the body runs.
        sdk::FullScreenAd* key = &ad;
        ad.OnAdPaid = [self, f, key](const sdk::AdValue& value) {
            Post(self, [f, key, value](AdmobAdsSystem& a) {
                Say(f, std::string(f.prefix) + "OnPaidEvent]");
                AdmobAdsSystem::OnPaidEvent.Raise(value, a.AdapterNameOf(key));
            });
        };
    }
};

// Looks for the address among the ads held now and reads the name through the held pointer, not
// through the argument. A revenue event of an ad already dropped or replaced gets an empty name.
std::string AdmobAdsSystem::AdapterNameOf(const sdk::FullScreenAd* ad) const {
    for (const sdk::FullScreenAd* known : {static_cast<const sdk::FullScreenAd*>(m_interstitialAd.get()),
                                           static_cast<const sdk::FullScreenAd*>(m_rewardedAd.get()),
                                           static_cast<const sdk::FullScreenAd*>(m_rewardedInterstitialAd.get()),
                                           static_cast<const sdk::FullScreenAd*>(m_appOpenAd.get())})
        if (known && known == ad) return known->GetResponseInfo().GetMediationAdapterClassName();
    return {};
}

// ---- the loader ----

void AdmobAdsSystem::Update() {
    // A format is requested when it is in use, its interval has passed, no request is open,
    // nothing is loaded and it is not being shown. The interval counts from the sending of the
    // last request, not from its answer, so a quick failure does not cause a request in every
    // frame.
    if (!m_isSDKInitialized) return;
    AdsManager& m = Manager();
    const float interval = m.TimeBetweenAdRequests();
    // An absent phase is not equal to NO_ADS and so passes this test; the interstitial request
    // then takes the normal id.
    if (!m_currentRequest && m.CurrentAdPhase() != AdPhase::NO_ADS) {
        // The comparison is strict: with an interval of 10 and a request at 100, time 110 is still
        // too early and 110.5 is not.
        if (m.UseInterstitial() && interval < Now() - m_lastTimeInterAdRequested && !m_currentRequest &&
            !Loaded(m_interstitialAd) && !m_interstitialShowing)
            RequestInterstitial();
        // m_currentRequest is tested again because the interstitial request above may just have
        // taken the slot. IsAppOpenAdLoaded is used instead of Loaded so that an expired ad is
        // replaced too.
        if (m.UseAppOpenAd() && interval < Now() - m_lastTimeAppOpenAdRequested && !m_currentRequest &&
            !IsAppOpenAdLoaded() && !m_appOpenShowing)
            RequestAppOpenAd();
    }
    // The rewarded formats have request flags of their own, so both can be loading while the
    // shared slot is taken.
    if (m.UseRewarded() && interval < Now() - m_lastTimeRewardedAdRequested && !m_rewardedRequested &&
        !Loaded(m_rewardedAd) && !m_rewardedShowing)
        RequestRewardedAd();
    if (m.UseRewardedInterstitial() && interval < Now() - m_lastTimeRewardedInterstitialAdRequested &&
        !m_rewardedInterstitialRequested && !Loaded(m_rewardedInterstitialAd) && !m_rewardedInterstitialShowing)
        RequestRewardedInterstitialAd();
}

// ---- requests ----

void AdmobAdsSystem::RequestInterstitial() {
    const Format& f = kInterstitial;
    if (!m_isSDKInitialized) return Say(f, "Admob SDK not initialized. Request interstitial cancelled");
    if (!Manager().UseInterstitial()) return Say(f, "Interstitial is not enabled. Request interstitial cancelled");
    if (Loaded(m_interstitialAd)) return Say(f, "Interstitial already loaded. Request interstitial cancelled");
    if (m_currentRequest) return Say(f, "Interstitial already requested and waiting for response");
    Say(f, "Requesting interstitial...");
    // Stamped only after the checks have passed, so a refused call does not put off the next
    // request.
    m_lastTimeInterAdRequested = Now();
    // Anything still held here can no longer be shown, as the Loaded check above would have
    // returned otherwise.
    DestroyAd(m_interstitialAd);
    const std::optional<AdPhase> phase = Manager().CurrentAdPhase();
    Say(f, PhaseName(phase));
    const std::string& id = phase == AdPhase::HIGH_CPM     ? m_interstitialID.m_highCPM
                            : phase == AdPhase::MEDIUM_CPM ? m_interstitialID.m_mediumCPM
                                                           : m_interstitialID.m_normalCPM;
    sdk::InterstitialAd::Load(id, RequestBuilder(false), OnMain(&AdmobAdsSystem::OnInterstitialLoad));
    // The completion comes through the main-thread queue, so it runs after this line and finds the
    // slot taken. Until then neither the interstitial nor the app-open ad is requested.
    m_currentRequest = AdFormat::INTERSTITIAL;
}

// Has no loaded check of its own and relies on the one in Update: called while an ad is ready, it
// would destroy that ad and load another.
void AdmobAdsSystem::RequestRewardedAd() {
    const Format& f = kRewarded;
    if (!m_isSDKInitialized) return Say(f, "Admob SDK not initialized. Request rewarded ad cancelled");
    if (!Manager().UseRewarded()) return Say(f, "Rewarded is not enabled. Request rewarded cancelled");
    if (m_rewardedRequested) return Say(f, "Rewarded ad already requested and waiting for response");
    Say(f, "Requesting rewarded ad...");
    m_lastTimeRewardedAdRequested = Now();
    DestroyAd(m_rewardedAd);
    sdk::RewardedAd::Load(m_rewardedID, RequestBuilder(false), OnMain(&AdmobAdsSystem::OnRewardedLoad));
    m_rewardedRequested = true;
}

// Follows RequestRewardedAd with its own flag, time and ad, and relies on Update for the loaded
// check in the same way.
void AdmobAdsSystem::RequestRewardedInterstitialAd() {
    const Format& f = kRewardedInterstitial;
    if (!m_isSDKInitialized) return Say(f, "Admob SDK not initialized. Request rewarded interstitial ad cancelled");
    if (!Manager().UseRewardedInterstitial()) return Say(f, "Rewarded is not enabled. Request rewarded interstitial cancelled");
    if (m_rewardedInterstitialRequested) return Say(f, "Rewarded ad already requested and waiting for response");
    Say(f, "Requesting rewarded interstitial ad...");
    m_lastTimeRewardedInterstitialAdRequested = Now();
    DestroyAd(m_rewardedInterstitialAd);
    sdk::RewardedInterstitialAd::Load(m_rewardedInterstitialID, RequestBuilder(false),
                                      OnMain(&AdmobAdsSystem::OnRewardedInterstitialLoad));
    m_rewardedInterstitialRequested = true;
}

// Relies on Update for the SDK check. An expired ad counts as not loaded, so it gets past the
// check below and is destroyed before the new load.
void AdmobAdsSystem::RequestAppOpenAd() {
    const Format& f = kAppOpen;
    if (!Manager().UseAppOpenAd()) return Say(f, "OpenAppAd is not enabled. Request AppOpenAd cancelled");
    if (IsAppOpenAdLoaded()) return Say(f, "OpenAppAd already loaded. Request AppOpenAd cancelled");
    if (m_currentRequest) return Say(f, "AppOpenAd already requested and waiting for response");
    Say(f, "Requesting App Open Ad...");
    m_lastTimeAppOpenAdRequested = Now();
    DestroyAd(m_appOpenAd);
    sdk::AppOpenAd::Load(m_appOpenAdID, RequestBuilder(false), OnMain(&AdmobAdsSystem::OnAppOpenAdLoad));
    m_currentRequest = AdFormat::APP_OPEN_AD;
}

// ---- loaded tests ----

bool AdmobAdsSystem::IsInterstitialAdLoaded() const { return Loaded(m_interstitialAd); }
bool AdmobAdsSystem::IsRewardedAdLoaded() const { return Loaded(m_rewardedAd); }
bool AdmobAdsSystem::IsRewardedInterstitialAdLoaded() const { return Loaded(m_rewardedInterstitialAd); }

// Loaded must be tested first. OnAppOpenAdLoad sets the ad and its load time together, so the
// subtraction is not reached with the initial time_point::min(), where it would overflow. An ad
// loaded at 12:00 counts until just before 16:00.
bool AdmobAdsSystem::IsAppOpenAdLoaded() const {
    return Loaded(m_appOpenAd) && rl::Clock::UtcNow() - m_appOpenAdLoadTime < kAppOpenAdLifetime;
}

// Answers with the same conditions as ShowInterstitialAd, without logging or changing anything; a
// condition added to one belongs in the other as well.
bool AdmobAdsSystem::WillInterstitialBeShown() const {
    return m_isSDKInitialized && Manager().UseInterstitial() &&
           Manager().TimeBetweenFullScreenAdShow() < Now() - Manager().m_lastTimeFullScreenAdShown &&
           Loaded(m_interstitialAd);
}

// ---- shows ----

void AdmobAdsSystem::ShowInterstitialAd() {
    const Format& f = kInterstitial;
    if (!m_isSDKInitialized) return Say(f, "Admob SDK not initialized. Show interstitial cancelled");
    if (!Manager().UseInterstitial()) return Say(f, "Interstitial is not enabled. Show interstitial cancelled");
    // The exact opposite of the comparison in WillInterstitialBeShown: with a minimum of 30 and
    // the last ad closed at 100, time 130 is still refused and 130.5 passes.
    if (Manager().TimeBetweenFullScreenAdShow() >= Now() - Manager().m_lastTimeFullScreenAdShown)
        return Say(f, "Max interstitial interval has not been reached. Show interstitial cancelled");
    if (!Loaded(m_interstitialAd)) return Say(f, "Interstitial not loaded. Show interstitial cancelled");
    // Set before Show, because the ad can pause the game and the resume that follows must not
    // bring up an app-open ad.
    m_appPausedInternally = true;
    Say(f, "Interstitial is loaded -> Showing interstitial...");
    // Keeps the loader from requesting a new interstitial, and so destroying this one, while it is
    // on screen. The closed or failed step clears it.
    m_interstitialShowing = true;
    m_interstitialAd->Show();
}

// Does not test the time since the last full-screen ad, but closing the ad restarts that time and
// so holds back interstitials.
void AdmobAdsSystem::ShowRewarded() {
    const Format& f = kRewarded;
    if (!m_isSDKInitialized) return Say(f, "Admob SDK not initialized. Show rewarded ad cancelled");
    if (!Manager().UseRewarded()) return Say(f, "Rewarded ad is not enabled. Show rewarded ad cancelled");
    if (!Loaded(m_rewardedAd)) return Say(f, "Rewarded ad not loaded. Show rewarded ad cancelled");
    m_appPausedInternally = true;
    Say(f, "Rewarded ad is loaded -> Showing rewarded ad...");
    m_rewardedShowing = true;
    auto earned = OnMain(&AdmobAdsSystem::OnRewardEarnedBy);
    // The reward callback may come on an SDK thread; it hands over only the format, and
    // OnRewardEarnedBy does the work on the main thread.
    m_rewardedAd->Show([earned](const sdk::Reward&) { earned(AdFormat::REWARDED); });
}

// Takes the same steps as ShowRewarded. Both use one reward handler, which tells them apart by the
// format passed to it.
void AdmobAdsSystem::ShowRewardedInterstitial() {
    const Format& f = kRewardedInterstitial;
    if (!m_isSDKInitialized) return Say(f, "Admob SDK not initialized. Show rewarded interstitial ad cancelled");
    if (!Manager().UseRewardedInterstitial())
        return Say(f, "Rewarded Interstitial ad is not enabled. Show rewarded interstitialad cancelled");
    if (!Loaded(m_rewardedInterstitialAd))
        return Say(f, "Rewarded Interstitial ad not loaded. Show rewarded interstitial ad cancelled");
    m_appPausedInternally = true;
    Say(f, "Rewarded Interstitial ad is loaded -> Showing rewarded interstitial ad...");
    m_rewardedInterstitialShowing = true;
    auto earned = OnMain(&AdmobAdsSystem::OnRewardEarnedBy);
    m_rewardedInterstitialAd->Show([earned](const sdk::Reward&) { earned(AdFormat::REWARDED_INTERSTITIAL); });
}

void AdmobAdsSystem::ShowAppOpenAd() {
    const Format& f = kAppOpen;
    if (!Manager().UseAppOpenAd()) return Say(f, "AppOpenAd is not enabled. Show AppOpenAd cancelled");
    // Tested before the pause flag, so a call made while the ad is up leaves that flag as it was.
    if (m_isShowingAppOpenAd) return Say(f, "AppOpenAd is already being shown. Show AppOpenAd cancelled");
    if (m_appPausedInternally) {
        // The flag covers a single return: it is used up here, and the next call can show an ad.
        m_appPausedInternally = false;
        return Say(f, "App paused internally/intentionally. Show AppOpenAd cancelled");
    }
    if (!IsAppOpenAdLoaded()) return Say(f, "AppOpenAd ad not loaded. Show AppOpenAd cancelled");
    // Cleared only by a show that goes ahead; the refusals above leave the manager's flag
    // untouched.
    Manager().m_checkForAppOpenAdAtStartup = false;
    Say(f, "AppOpenAd is loaded -> Showing AppOpenAd...");
    // Holds off the loader from this moment, while m_isShowingAppOpenAd is set only when the
    // opened event arrives.
    m_appOpenShowing = true;
    m_appOpenAd->Show();
}

// ---- load completions (main thread) ----

void AdmobAdsSystem::OnInterstitialLoad(std::shared_ptr<sdk::InterstitialAd> ad, std::optional<sdk::LoadAdError> error) {
    const Format& f = kInterstitial;
    // Frees the shared slot on failure as well as on success; otherwise neither of its formats
    // would be requested again. The comparison leaves a request of the other format alone.
    if (m_currentRequest == AdFormat::INTERSTITIAL) m_currentRequest.reset();
    if (error || !ad) {
        Say(f, "[Interstitial.OnFailedToLoadEvent]: " + (error ? error->GetMessage() : std::string("no ad")));
        OnAdStateChanged.Raise(f.format, false);
        return;
    }
    m_interstitialAd = ad;
    FullScreenHandlers::Subscribe(*ad, Self(), f,
                                  {nullptr, [](AdmobAdsSystem& a) { a.m_interstitialShowing = false; },
                                   [](AdmobAdsSystem& a) {
                                       // The minimum time counts from the close, so the length of
                                       // the ad does not eat into it.
                                       Manager().m_lastTimeFullScreenAdShown = Now();
                                       a.m_interstitialShowing = false;
                                       OnInterstitialClosed.Raise();
                                   },
                                   [](AdmobAdsSystem&) { OnInterstitialClicked.Raise(); }});
    Say(f, "[Interstitial.OnLoadedEvent]");
    // Raised after the ad is stored and wired, so a listener that asks for the loaded state or
    // shows the ad straight away finds it ready.
    OnAdStateChanged.Raise(f.format, true);
    OnInterstitialLoaded.Raise();
}

// Works in the order of OnInterstitialLoad: free the request flag, stop on failure, store the ad,
// subscribe, then raise the events. After a failure the loader tries again once the interval has
// passed.
void AdmobAdsSystem::OnRewardedLoad(std::shared_ptr<sdk::RewardedAd> ad, std::optional<sdk::LoadAdError> error) {
    const Format& f = kRewarded;
    m_rewardedRequested = false;
    if (error || !ad) {
        Say(f, "[Rewarded.OnFailedToLoadEvent]: " + (error ? error->GetMessage() : std::string("no ad")));
        OnAdStateChanged.Raise(f.format, false);
        return;
    }
    m_rewardedAd = ad;
    FullScreenHandlers::Subscribe(*ad, Self(), f,
                                  {nullptr, [](AdmobAdsSystem& a) { a.m_rewardedShowing = false; },
                                   [](AdmobAdsSystem& a) {
                                       Manager().m_lastTimeFullScreenAdShown = Now();
                                       // With the flag cleared, the loader may request the next
                                       // rewarded ad. No closed event is raised for this format.
                                       a.m_rewardedShowing = false;
                                   },
                                   [](AdmobAdsSystem&) { OnRewardedClicked.Raise(); }});
    Say(f, "[Rewarded.OnLoadedEvent]");
    OnAdStateChanged.Raise(f.format, true);
    OnRewardedLoaded.Raise();
}

// Mirrors OnRewardedLoad with the rewarded interstitial's flags, ad and events; a change to one
// usually belongs in the other.
void AdmobAdsSystem::OnRewardedInterstitialLoad(std::shared_ptr<sdk::RewardedInterstitialAd> ad,
                                                std::optional<sdk::LoadAdError> error) {
    const Format& f = kRewardedInterstitial;
    m_rewardedInterstitialRequested = false;
    if (error || !ad) {
        Say(f, "[RewardedInterstitial.OnFailedToLoadEvent]: " + (error ? error->GetMessage() : std::string("no ad")));
        OnAdStateChanged.Raise(f.format, false);
        return;
    }
    m_rewardedInterstitialAd = ad;
    FullScreenHandlers::Subscribe(*ad, Self(), f,
                                  {nullptr, [](AdmobAdsSystem& a) { a.m_rewardedInterstitialShowing = false; },
                                   [](AdmobAdsSystem& a) {
                                       Manager().m_lastTimeFullScreenAdShown = Now();
                                       a.m_rewardedInterstitialShowing = false;
                                   },
                                   [](AdmobAdsSystem&) { OnRewardedInterstitialClicked.Raise(); }});
    Say(f, "[RewardedInterstitial.OnLoadedEvent]");
    OnAdStateChanged.Raise(f.format, true);
    OnRewardedInterstitialLoaded.Raise();
}

void AdmobAdsSystem::OnAppOpenAdLoad(std::shared_ptr<sdk::AppOpenAd> ad, std::optional<sdk::LoadAdError> error) {
    const Format& f = kAppOpen;
    // Compared first for the same reason as in OnInterstitialLoad: the slot may only be freed by
    // the format that holds it.
    if (m_currentRequest == AdFormat::APP_OPEN_AD) m_currentRequest.reset();
    if (error || !ad) {
        Say(f, "[AppOpenAd.OnFailedToLoadEvent]: " + (error ? error->GetMessage() : std::string("no ad")));
        OnAdStateChanged.Raise(f.format, false);
        return;
    }
    m_appOpenAd = ad;
    // Set together with the ad, as IsAppOpenAdLoaded measures the age from this time.
    m_appOpenAdLoadTime = rl::Clock::UtcNow();
    FullScreenHandlers::Subscribe(*ad, Self(), f,
                                  {[](AdmobAdsSystem& a) { a.m_isShowingAppOpenAd = true; },
                                   [](AdmobAdsSystem& a) { a.m_appOpenShowing = false; },
                                   [](AdmobAdsSystem& a) {
                                       // Raised while m_isShowingAppOpenAd is still set, so a
                                       // listener that calls ShowAppOpenAd from here is turned
                                       // away. Unlike the closed steps of the other formats, this
                                       // one leaves m_lastTimeFullScreenAdShown alone.
                                       OnAppOpenAdClosed.Raise();
                                       a.m_appOpenAd = nullptr;  // dropped, not destroyed
                                       a.m_isShowingAppOpenAd = false;
                                       a.m_appOpenShowing = false;
                                   },
                                   [](AdmobAdsSystem&) { OnAppOpenAdClicked.Raise(); }});
    Say(f, "[AppOpenAd.OnLoadedEvent]");
    OnAdStateChanged.Raise(f.format, true);
    OnAppOpenAdLoaded.Raise();
}

// Expects one of the two rewarded formats, as anything but REWARDED is treated as the rewarded
// interstitial. Both end in the same OnRewardEarned, which does not say which ad was watched.
void AdmobAdsSystem::OnRewardEarnedBy(AdFormat format) {
    if (format == AdFormat::REWARDED) {
        m_rewardedShowing = false;
        Say(kRewarded, "[Rewarded.OnUserEarnedRewardEvent]");
    } else {
        m_rewardedInterstitialShowing = false;
        Say(kRewardedInterstitial, "[RewardedInterstitial.OnUserEarnedRewardEvent]");
    }
    OnRewardEarned.Raise();
}

// ---- the return to the game ----

void AdmobAdsSystem::OnApplicationPause(bool paused) {
    if (paused) return;
    const AdsManager* m = AdsManager::Instance();
    if (!m || !m->UseAppOpenAd()) return;
    // The first resume that gets this far is taken as the launch and shows nothing. The checks
    // above come first, so it is not used up while app-open ads are switched off.
    if (m_appJustLaunchedPause) {
        m_appJustLaunchedPause = false;
        return;
    }
    // The remaining decisions are made there, including skipping a return from a click or another
    // full-screen ad.
    ShowAppOpenAd();
}

}  // namespace Vesperlin
