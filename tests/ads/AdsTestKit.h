#pragma once
// What the ads tests share: a fake adapter that answers as told, journals
// every call and raises every event of its network's class; a recorder of
// the manager's events; and a key to the manager's private steps.
#include <functional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "ads/AdsManager.h"
#include "ads/LevelPlayAdsSystem.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Optional.h"

namespace Vesperlin {

// Reaches the manager's private state and steps the way start-up will.
class AdsManagerTestAccess {
public:
    static void SetAdapter(AdsManager& m, AdsSystemRef adapter) { m.m_adsSystem = adapter; }
    static void SetPhase(AdsManager& m, std::optional<AdPhase> phase) { m.m_currentAdPhase = phase; }
    static BannerType WishedBanner(const AdsManager& m) { return m.m_currentBanner; }
    static bool HasRewardedCallback(const AdsManager& m) { return bool(m.m_rewardedCallback); }
    static bool BannerResetRunning(const AdsManager& m) { return m.m_isBannerResetRunning; }
    static void RegisterToEvents(AdsManager& m) { m.RegisterToEvents(); }
    static void UnregisterFromEvents(AdsManager& m) { m.UnregisterFromEvents(); }
    static void StartBannerReset(AdsManager& m) { m.StartCoroutine(m.ResetBannerSystem()); }
    static void SetUnderGdpr(AdsManager& m, bool on) { m.m_userUnderGDPR = on; }
    static void SetAdIds(AdsManager& m) { m.SetAdIds(); }
    static void SetNativeAdOrder(AdsManager& m, int order) { m.m_adsInfo.NativeAdOrder = order; }
};

namespace adstest {

inline std::string Describe(const std::string& s) { return "\"" + s + "\""; }
inline std::string Describe(bool b) { return b ? "true" : "false"; }
inline std::string Describe(AdLogContext v) { return ToString(v); }
inline std::string Describe(AdFormat v) { return ToString(v); }
inline std::string Describe(Region v) { return ToString(v); }
inline std::string Describe(const std::optional<AdPhase>& v) { return "phase:" + rl::OptionalText(v); }
inline std::string Describe(const std::optional<AdNetwork>& v) { return "network:" + rl::OptionalText(v); }
inline std::string Describe(const rl::sdk::admob::AdValue& v) {
    return fmt::format("AdValue {} {} p{}", v.Value, v.CurrencyCode, static_cast<int>(v.Precision));
}
inline std::string Describe(const rl::sdk::levelplay::ImpressionData& d) {
    return fmt::format("Impression {} {} {} {} {}", d.auctionId, d.adUnit, d.adNetwork, d.instanceName,
                       d.revenue ? fmt::format("{}", *d.revenue) : "none");
}

// "Name(arg, arg)", the form the recorder and the tests' expectations share.
template <class... A>
std::string Line(const std::string& name, const A&... args) {
    std::vector<std::string> parts{Describe(args)...};
    return name + "(" + fmt::format("{}", fmt::join(parts, ", ")) + ")";
}

// The journal that a fake adapter and a recorder can share, so tests can
// check the order of calls and events.
using Journal = std::vector<std::string>;

inline int Count(const Journal& j, const std::string& line) {
    int n = 0;
    for (auto& l : j) n += l == line;
    return n;
}

// Listens to every event of the manager while it lives.
class ManagerEventRecorder {
public:
    explicit ManagerEventRecorder(Journal& journal) : journal_(journal) {
        using M = AdsManager;
        Listen(M::OnConsentProcessCompleted, "OnConsentProcessCompleted");
        Listen(M::OnConsentFormModificationEnabled, "OnConsentFormModificationEnabled");
        Listen(M::OnAdPhaseChanged, "OnAdPhaseChanged");
        Listen(M::OnRegionDetected, "OnRegionDetected");
        Listen(M::OnAdNetworkSelected, "OnAdNetworkSelected");
        Listen(M::OnSDKInitialized, "OnSDKInitialized");
        Listen(M::OnLogSent, "OnLogSent");
        Listen(M::OnPaidEvent_Admob, "OnPaidEvent_Admob");
        Listen(M::OnPaidEvent_LevelPlay, "OnPaidEvent_LevelPlay");
        Listen(M::OnBannerLoaded, "OnBannerLoaded");
        Listen(M::OnBannerFailedToLoad, "OnBannerFailedToLoad");
        Listen(M::OnBannerShown, "OnBannerShown");
        Listen(M::OnBannerClicked, "OnBannerClicked");
        Listen(M::OnInterstitialLoaded, "OnInterstitialLoaded");
        Listen(M::OnInterstitialClosed, "OnInterstitialClosed");
        Listen(M::OnInterstitialClicked, "OnInterstitialClicked");
        Listen(M::OnRewardEarned, "OnRewardEarned");
        Listen(M::OnRewardedLoaded, "OnRewardedLoaded");
        Listen(M::OnRewardedClicked, "OnRewardedClicked");
        Listen(M::OnRewardedInterstitialLoaded, "OnRewardedInterstitialLoaded");
        Listen(M::OnRewardedInterstitialClicked, "OnRewardedInterstitialClicked");
        Listen(M::OnAppOpenAdLoaded, "OnAppOpenAdLoaded");
        Listen(M::OnAppOpenAdClosed, "OnAppOpenAdClosed");
        Listen(M::OnAppOpenAdClicked, "OnAppOpenAdClicked");
        Listen(M::OnAdStateChanged, "OnAdStateChanged");
    }
    ~ManagerEventRecorder() {
        for (auto& stop : stops_) stop();
    }
    ManagerEventRecorder(const ManagerEventRecorder&) = delete;
    ManagerEventRecorder& operator=(const ManagerEventRecorder&) = delete;

private:
    template <class... A>
    void Listen(rl::Event<A...>& event, std::string name) {
        event.Add(this, [this, name](A... args) { journal_.push_back(Line(name, args...)); });
        stops_.push_back([this, &event] { event.Remove(this); });
    }
    Journal& journal_;
    std::vector<std::function<void()>> stops_;
};

// The revenue records the fake passes through.
inline rl::sdk::admob::AdValue SampleAdValue() {
    return {rl::sdk::admob::AdValue::PrecisionType::Precise, 1500, "EUR"};
}
inline rl::sdk::levelplay::ImpressionData SampleImpression() {
    rl::sdk::levelplay::ImpressionData d;
    d.auctionId = "auction-7";
    d.adUnit = "rewarded_video";
    d.adNetwork = "ironsource";
    d.instanceName = "Bidding";
    d.revenue = 0.0125;
    return d;
}
inline const std::string kMediationClass = "com.google.ads.mediation.admob.AdMobAdapter";

// An adapter of either network that answers every query with true (or
// 0.25 for the banner height), journals each call and raises every event of
// its network's class on request.
class FakeAdsSystem : public rl::Component, public IAdsSystem, public IAdmobFormats {
public:
    FakeAdsSystem(AdNetwork network, Journal& journal) : network_(network), journal_(journal) {}

    AdNetwork NetworkName() const override { return network_; }
    void Initialize() override {
        Note("Initialize");
        sdkStarted_ = true;
    }
    bool IsSDKInitialized() const override { return Note("IsSDKInitialized") && sdkStarted_; }
    // As a fresh adapter: its SDK not started until Initialize (start-up
    // tests; the façade tests take it as started).
    void StartUnstarted() { sdkStarted_ = false; }
    // What IsAppOpenAdLoaded answers besides journaling the call.
    bool appOpenLoaded = true;
    bool ShouldShowBanner() const override { return Note("ShouldShowBanner"); }
    bool IsBannerShowing() const override { return Note("IsBannerShowing"); }
    float GetBannerHeight() const override { return Note("GetBannerHeight") ? 0.25f : 0.f; }
    void ShowBanner(bool collapsible) override { Note(Line("ShowBanner", collapsible)); }
    void HideBanner() override { Note("HideBanner"); }
    void DestroyBanner() override { Note("DestroyBanner"); }
    bool WillInterstitialBeShown() const override { return Note("WillInterstitialBeShown"); }
    bool IsInterstitialAdLoaded() const override { return Note("IsInterstitialAdLoaded"); }
    void ShowInterstitialAd() override { Note("ShowInterstitialAd"); }
    bool IsRewardedAdLoaded() const override { return Note("IsRewardedAdLoaded"); }
    void ShowRewarded() override { Note("ShowRewarded"); }

    void ShutDown() override { Note("ShutDown"); }
    void SetAppPausedInternally() override { Note("SetAppPausedInternally"); }
    bool IsRewardedInterstitialAdLoaded() const override { return Note("IsRewardedInterstitialAdLoaded"); }
    void ShowRewardedInterstitial() override { Note("ShowRewardedInterstitial"); }
    bool IsAppOpenAdLoaded() const override { return Note("IsAppOpenAdLoaded") && appOpenLoaded; }
    void ShowAppOpenAd() override { Note("ShowAppOpenAd"); }

    // Every event of this network's class, in the order of the relay table.
    void RaiseEveryEvent() const {
        if (network_ == AdNetwork::ADMOB) {
            RaiseShared<AdmobAdsSystem>();
            using A = AdmobAdsSystem;
            A::OnRewardedInterstitialLoaded.Raise();
            A::OnRewardedInterstitialClicked.Raise();
            A::OnAppOpenAdLoaded.Raise();
            A::OnAppOpenAdClosed.Raise();
            A::OnAppOpenAdClicked.Raise();
            A::OnPaidEvent.Raise(SampleAdValue(), kMediationClass);
        } else {
            RaiseShared<LevelPlayAdsSystem>();
            LevelPlayAdsSystem::OnImpressionDataReady.Raise(SampleImpression());
        }
    }
    void RaiseRewardEarned() const {
        if (network_ == AdNetwork::ADMOB) AdmobAdsSystem::OnRewardEarned.Raise();
        else LevelPlayAdsSystem::OnRewardEarned.Raise();
    }
    void RaiseSDKInitialized() const {
        if (network_ == AdNetwork::ADMOB) AdmobAdsSystem::OnSDKInitialized.Raise();
        else LevelPlayAdsSystem::OnSDKInitialized.Raise();
    }

private:
    template <class R>
    static void RaiseShared() {
        R::OnSDKInitialized.Raise();
        R::OnLogSent.Raise("[Rewarded.OnLoadedEvent]", AdLogContext::REWARDED);
        R::OnBannerLoaded.Raise();
        R::OnBannerFailedToLoad.Raise();
        R::OnBannerShown.Raise();
        R::OnBannerClicked.Raise();
        R::OnInterstitialLoaded.Raise();
        R::OnInterstitialClosed.Raise();
        R::OnInterstitialClicked.Raise();
        R::OnRewardEarned.Raise();
        R::OnRewardedLoaded.Raise();
        R::OnRewardedClicked.Raise();
        R::OnAdStateChanged.Raise(AdFormat::REWARDED_INTERSTITIAL, true);
    }
    bool Note(const std::string& call) const {
        journal_.push_back(call);
        return true;
    }

    AdNetwork network_;
    Journal& journal_;
    bool sdkStarted_ = true;
};

// An engine, the manager on its own object, and (once attached) a fake
// adapter of the chosen network with the relays registered, as start-up
// leaves them.
class AdsFixture {
public:
    // The façade alone: the component is switched off before its first
    // frame, so its start-up (Start) never runs; the façade answers all the
    // same.
    AdsFixture() {
        managerObject = rl::GameObject::Create("AdsManager");
        manager = managerObject->AddComponent<AdsManager>();
        manager->SetEnabled(false);
    }

    FakeAdsSystem& Attach(AdNetwork network) {
        adapter = managerObject->AddComponent<FakeAdsSystem>(network, journal);
        AdsManagerTestAccess::SetAdapter(*manager, adapter);
        AdsManagerTestAccess::RegisterToEvents(*manager);
        return *adapter;
    }
    void SetPhase(std::optional<AdPhase> phase) { AdsManagerTestAccess::SetPhase(*manager, phase); }
    BannerType WishedBanner() const { return AdsManagerTestAccess::WishedBanner(*manager); }

    Journal journal;  // declared before the engine: the engine's teardown may still write to it
    rl::Engine engine;
    rl::GameObject* managerObject = nullptr;
    AdsManager* manager = nullptr;
    FakeAdsSystem* adapter = nullptr;
};

}  // namespace adstest
}  // namespace Vesperlin
