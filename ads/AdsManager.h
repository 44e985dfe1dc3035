#pragma once
// The single component through which the game uses advertising.
//
// Game code calls the façade below and listens to the manager's static
// events; it never talks to a network adapter. Until a network is chosen
// (and for the whole run when none could be), every forwarding call does
// nothing and every query answers false or 0, while a banner wish is still
// recorded and honoured once the network's SDK has started.
//
// Start-up, once per run: read the remote ad settings ("AdSettings", after
// waiting up to 10 s for remote configuration), gather consent, choose the
// network (the hang rule, then the region), set the ids, compute the
// placement phase from the stored play time and start the network's SDK.
//
// Files: AdsManager.cpp (lifecycle, façade, log, banner reset),
// AdsManagerStartup.cpp (remote settings, network choice, phases),
// AdsManagerConsent.cpp (consent), AdsManagerProtection.cpp (hangs, low
// memory), AdsManagerRelay.cpp (the adapter event relay),
// RemoteAdSettings.cpp (reading "AdSettings").
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "ads/AdEvents.h"
#include "ads/AdTypes.h"
#include "ads/AdmobAdsSystem.h"
#include "ads/IAdsSystem.h"
#include "platform/engine/Component.h"
#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"
#include "platform/sdk/admob/AdValue.h"
#include "platform/sdk/consent/Consent.h"
#include "platform/sdk/levelplay/ImpressionData.h"

namespace rl {
class Button;
class GameObject;
}  // namespace rl

namespace Vesperlin {

class AdsManager : public rl::Component, public NetworkEvents<AdsManager>, public AdmobFormatEvents<AdsManager> {
public:
    // What start-up does on a device that hung before. The remote setting is
    // a plain number; anything but 1 and 2 acts as NONE.
    enum class ActionsWithANR { NONE = 0, CHANGE_TO_LEVELPLAY = 1, NOADS = 2 };

    // The remote ad settings ("AdSettings"); the field names are the JSON keys.
    struct RemoteConfigStructure {
        int TimeNoAds = 100;
        int TimeHighCPM = 100;
        int TimeMediumCPM = 100;
        int RAM_Limit_GB = 2;
        int LowEndTimeNoAds = 200;
        int LowEndTimeHighCPM = 200;
        int LowEndTimeMediumCPM = 200;
        float TimeBetweenFullScreenAds = 30;
        int ActionWithANR = 0;
        int NativeAdOrder = -1;

        // Negative phase times and memory limit become 0; the interval, the
        // ANR action and the native ad order are left as they are.
        void RemoveNegatives();
        int GetTimeNoAds(bool isLowMemoryDevice) const { return isLowMemoryDevice ? LowEndTimeNoAds : TimeNoAds; }
        int GetTimeHighCPM(bool isLowMemoryDevice) const { return isLowMemoryDevice ? LowEndTimeHighCPM : TimeHighCPM; }
        int GetTimeMediumCPM(bool isLowMemoryDevice) const { return isLowMemoryDevice ? LowEndTimeMediumCPM : TimeMediumCPM; }

        // Reads one JSON object into `out`, each key that names a field
        // setting it (RemoteAdSettings.cpp says how tolerant this is). False,
        // with `out` untouched and `problem` saying why, for text that is
        // empty or holds no object.
        static bool Read(std::string_view text, RemoteConfigStructure& out, std::string& problem);
    };

    // The stored total played seconds. Never to change: it carries a
    // device's play time across updates of the game.
    static constexpr const char* kPlayedTimeKey = "vsp_m8Q#tPl4y.Tm-2kx9Rw";

    // ---- the manager's own events (the shared ones come from the bases) ----
    using ConsentProcessCompleted = void();
    using ConsentFormModificationEnabled = void();
    using AdPhaseChanged = void(std::optional<AdPhase> phase);       // always holds a value when raised
    using RegionDetected = void(Region region);
    using AdNetworkSelected = void(std::optional<AdNetwork> network);  // empty: no adapter could be created
    using PaidEvent_Admob = void(const rl::sdk::admob::AdValue& adValue, const std::string& mediationAdapterClassName);
    using PaidEvent_LevelPlay = void(const rl::sdk::levelplay::ImpressionData& impressionData);

    static inline EventOf<ConsentProcessCompleted> OnConsentProcessCompleted;
    static inline EventOf<ConsentFormModificationEnabled> OnConsentFormModificationEnabled;
    static inline EventOf<AdPhaseChanged> OnAdPhaseChanged;
    static inline EventOf<RegionDetected> OnRegionDetected;
    static inline EventOf<AdNetworkSelected> OnAdNetworkSelected;
    static inline EventOf<PaidEvent_Admob> OnPaidEvent_Admob;
    static inline EventOf<PaidEvent_LevelPlay> OnPaidEvent_LevelPlay;

    using RewardedCallback = std::function<void()>;

    // How the adapter of a network is added to the manager's object: the
    // build's own adapter (a network without one cannot be chosen), or what
    // a test puts in its place; an empty factory restores the build's.
    using AdapterFactory = std::function<AdsSystemRef(rl::GameObject& object)>;
    static void SetAdapterFactory(AdNetwork network, AdapterFactory factory);

    // The single instance; null when there is none. A later duplicate
    // destroys itself.
    static AdsManager* Instance() { return s_instance.Get(); }

    // ---- read-only settings, for the adapters and the framework's parts ----
    // Empty until the network has been chosen.
    const std::optional<LocationInfo>& Location() const { return m_locationInfo; }
    bool TestAds() const { return m_testAds; }
    bool TagForChildDirectedTreatment() const { return m_tagForChildDirectedTreatment; }
    std::optional<AdPhase> CurrentAdPhase() const { return m_currentAdPhase; }
    float TimeBetweenFullScreenAdShow() const { return m_adsInfo.TimeBetweenFullScreenAds; }
    const RemoteConfigStructure& AdsInfo() const { return m_adsInfo; }
    bool UseBanner() const { return m_useBanner; }
    bool UseInterstitial() const { return m_useInterstitial; }
    bool UseRewarded() const { return m_useRewarded; }
    bool UseRewardedInterstitial() const { return m_useRewardedInterstitial; }
    bool UseAppOpenAd() const { return m_useAppOpenAd; }
    float TimeBetweenAdRequests() const { return m_timeBetweenAdRequests; }
    rl::sdk::admob::AdPosition AdmobBannerPosition() const { return m_admobBannerPosition; }
    AdmobAdsSystem::BannerSize AdmobBannerSize() const { return m_admobBannerSize; }
    PhasesAdId AdmobBannerID() const { return m_admobBannerID; }
    PhasesAdId AdmobInterstitialID() const { return m_admobInterstitialID; }
    const std::string& AdmobRewardedID() const { return m_admobRewardedID; }
    const std::string& AdmobRewardedInterstitialID() const { return m_admobRewardedInterstitialID; }
    const std::string& AdmobAppOpenAdID() const { return m_admobAppOpenAdID; }
    const std::string& LevelPlayAppKey() const { return m_levelPlayAppKey; }
    rl::sdk::levelplay::BannerPosition LevelPlayBannerPosition() const { return m_levelPlayBannerPosition; }
    rl::sdk::levelplay::BannerSize LevelPlayBannerSize() const { return m_levelPlayBannerSize; }
    bool IsUserUnderGDPR() const { return m_userUnderGDPR; }
    bool IsConsentProcessCompleted() const { return m_isConsentProcessCompleted; }

    // ---- start-up ----
    // Starts the consent step once the remote settings are read; start-up
    // calls it by itself when m_autoInit is set.
    void Initialize();
    // A screen of more than 6.5 inches whose longer side is less than twice
    // the shorter.
    static bool IsTablet();
    static bool IsTablet(int widthPixels, int heightPixels, float dpi);

    // ---- consent ----
    bool IsConsentFormModificationEnabled() const { return m_isConsentFormModificationEnabled; }
    // Loads and shows the consent form again (the grown-up changing the
    // choice); loading starts over until a form has been shown.
    void ShowConsentForm();

    // ---- protection ----
    void ForceLowMemoryEvent();
    // Provokes a hang through the tracker (the ad log overlay's button).
    void ForceANR(rl::Button* button);

    // ---- façade: queries and commands (main thread) ----
    bool IsSDKInitialized() const;
    bool IsAdNetworkSelected() const { return m_isAdNetworkSelected; }
    std::optional<AdNetwork> GetSelectedAdNetwork() const;
    void SetAppPausedInternally();
    bool IsUsingAdFormat(AdFormat format) const;

    // The banner calls record the wish first, whatever happens next.
    void ShowBanner(bool collapsible);
    bool IsBannerShowing() const;
    bool ShouldShowBanner() const;
    float GetBannerHeight() const;
    void HideBanner();
    void DestroyBanner();

    bool IsInterstitialAdLoaded() const;
    bool WillInterstitialBeShown() const;
    void ShowInterstitialAd();

    // A per-call callback takes the reward instead of OnRewardEarned until
    // the next ShowRewarded or ShowRewardedInterstitial replaces or clears it.
    // It belongs to `owner` (a scene object or component): once the owner is
    // gone the callback is dropped, and a reward goes to OnRewardEarned.
    bool IsRewardedAdLoaded() const;
    void ShowRewarded();
    void ShowRewarded(const rl::Object* owner, RewardedCallback callback);
    bool IsRewardedInterstitialAdLoaded() const;
    void ShowRewardedInterstitial();
    // A rewarded ad on whichever network is in use.
    void ShowRewardedInterstitial(const rl::Object* owner, RewardedCallback callback);

    int GetAppOpenAdFrequency() const { return m_appOpenAdFrequency; }
    bool IsAppOpenAdLoaded() const;
    void ShowAppOpenAd();

    // Every log line of the framework: the engine log (when asked), then
    // OnLogSent for the ad log overlay.
    static void Log(const std::string& text, AdLogContext context, bool showEngineLog = true);

    // ---- lifecycle ----
    void Awake() override;
    void Start() override;
    void OnDisable() override;
    void OnDestroy() override;

    // ---- settings and state, in declaration order; the scene sets the
    // public ones ----
private:
    AdsSystemRef m_adsSystem;
    bool m_isAdNetworkSelected = false;
    std::optional<Vesperlin::LocationInfo> m_locationInfo;

public:
    bool m_enableDebugger = false;
    bool m_testAds = false;
    bool m_avoidNoAdsPhaseForTest = false;
    bool m_autoInit = true;
    bool m_tagForChildDirectedTreatment = false;

private:
    bool m_hasLowMemoryWarning = false;
    std::optional<AdPhase> m_currentAdPhase;

public:
    float m_lastTimeFullScreenAdShown = 0;  // game seconds; written by the adapters

private:
    RemoteConfigStructure m_adsInfo;
    bool m_isLowMemoryDevice = false;
    int m_lastStoredTime = 0;
    rl::RoutineHandle m_phasesRoutine;

public:
    bool m_useBanner = false;
    bool m_useInterstitial = false;
    bool m_useRewarded = false;
    bool m_useRewardedInterstitial = false;
    bool m_useAppOpenAd = false;
    float m_timeBetweenAdRequests = 5;

private:
    struct OwnedCallback {
        std::weak_ptr<const rl::Object*> owner;
        RewardedCallback call;
        explicit operator bool() const { return bool(call); }
    };
    OwnedCallback m_rewardedCallback;
    BannerType m_currentBanner = BannerType::NONE;
    bool m_isBannerResetRunning = false;

public:
    rl::sdk::admob::AdPosition m_admobBannerPosition = rl::sdk::admob::AdPosition::Bottom;
    AdmobAdsSystem::BannerSize m_admobBannerSize = AdmobAdsSystem::BannerSize::ADAPTIVE;
    int m_appOpenAdFrequency = 2;
    bool m_checkForAppOpenAdAtStartup = true;  // cleared by the app-open cover and the AdMob adapter
    AdmobAdsSystem::PlacementIds m_admobIdsAndroid;
    AdmobAdsSystem::PlacementIds_iOS m_admobIdsIOS;

private:
    PhasesAdId m_admobBannerID;
    PhasesAdId m_admobInterstitialID;
    std::string m_admobRewardedID;
    std::string m_admobRewardedInterstitialID;
    std::string m_admobAppOpenAdID;

public:
    std::string m_androidLevelPlayAppKey;
    std::string m_iOSLevelPlayAppKey;

private:
    std::string m_levelPlayAppKey;

public:
    rl::sdk::levelplay::BannerPosition m_levelPlayBannerPosition = rl::sdk::levelplay::BannerPosition::Bottom;
    rl::sdk::levelplay::BannerSize m_levelPlayBannerSize = rl::sdk::levelplay::BannerSize::Smart;

private:
    bool m_adsInfoRetrieved = false;
    rl::sdk::consent::ConsentFormPtr m_consentForm;
    bool m_userUnderGDPR = false;
    bool m_isConsentFormModificationEnabled = false;
    bool m_isConsentProcessCompleted = false;

    // ---- private steps ----
    friend class AdsManagerTestAccess;
    friend class AdsRelay;

    // The adapter to forward to, or null: none yet, or (for the gated
    // operations) the phase is NO_ADS.
    enum class Gate { Open, NoAdsPhase };
    IAdsSystem* Adapter(Gate gate = Gate::Open) const;
    IAdmobFormats* AdmobAdapter(Gate gate = Gate::Open) const;
    void ShowWishedBanner();
    void SetRewardedCallback(const rl::Object* owner, RewardedCallback callback);

    // Start-up (AdsManagerStartup.cpp).
    rl::Routine RetrieveRemoteConfigData();
    void GetAdsInfoFromRemoteConfig();
    rl::Routine WaitForRemoteInfoAndUpdateConsentInfo();
    rl::Routine InitializationRoutine();
    AdsSystemRef AddAdsSystem();
    AdsSystemRef AddAdapter(AdNetwork network);
    Vesperlin::LocationInfo GetLocationInfo();
    void SetIdsAndRegisterToEvents();
    void SetAdIds();
    void InitAdmobPhases();
    rl::Routine ElapsedTimeRoutine(int saveIntervalSeconds);
    void InitializeSDK();
    void StartInitializationRoutine();

    // Consent (AdsManagerConsent.cpp).
    void UpdateConsentInfo();
    void OnConsentInfoUpdated(std::optional<rl::sdk::consent::FormError> error);
    void OnConsentGathered(std::optional<rl::sdk::consent::FormError> error);
    void EnableConsentModification();
    void LoadConsentForm();
    void OnConsentFormLoaded(rl::sdk::consent::ConsentFormPtr form, std::optional<rl::sdk::consent::FormError> error);
    void OnShowForm(std::optional<rl::sdk::consent::FormError> error);
    void CompleteConsentProcess();

    // Protection (AdsManagerProtection.cpp).
    void OnLowMemory();
    void EmergencyStopShowingAds();

    // Temporarily takes the banner down so that the next request uses the
    // placement id of a new phase.
    rl::Routine ResetBannerSystem();

    // The relay of adapter events onto the manager's set (AdsManagerRelay.cpp).
    void RegisterToEvents();
    void UnregisterFromEvents();
    void OnSDKInitializedReceived();
    void OnLogReceived(const std::string& text, AdLogContext context);
    void OnAdmobPaidEventReceived(const rl::sdk::admob::AdValue& adValue, const std::string& mediationAdapterClassName);
    void OnLevelPlayPaidEventReceived(const rl::sdk::levelplay::ImpressionData& impressionData);
    void OnRewardEarnedReceived();
    void OnBannerLoadedReceived();
    void OnBannerFailedToLoadReceived();
    void OnBannerShownReceived();
    void OnBannerClickedReceived();
    void OnInterstitialLoadedReceived();
    void OnInterstitialClosedReceived();
    void OnInterstitialClickedReceived();
    void OnRewardedLoadedReceived();
    void OnRewardedClickedReceived();
    void OnRewardedInterstitialLoadedReceived();
    void OnRewardedInterstitialClickedReceived();
    void OnAppOpenAdLoadedReceived();
    void OnAppOpenAdClosedReceived();
    void OnAppOpenAdClickedReceived();
    void OnAdStateChangedReceived(AdFormat format, bool isLoaded);

    // The network whose events the relays are on; empty when they are not.
    std::optional<AdNetwork> m_relayedNetwork;
    bool m_warnedAdmobFormats = false;

    static inline rl::Ref<AdsManager> s_instance;
};

std::string ToString(AdsManager::ActionsWithANR v);

}  // namespace Vesperlin
