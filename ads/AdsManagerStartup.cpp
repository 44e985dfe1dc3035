// The ads manager's start-up: the remote ad settings, the wait for consent,
// the network choice, the ids, the placement phases and the SDK's start.
#include <cmath>
#include <map>

#include <fmt/format.h>

#include "ads/AdmobAdsSystem.h"
#include "ads/LevelPlayAdsSystem.h"
#include "ads/AdsManager.h"
#include "ads/SystemControlKRV.h"
#include "platform/android/JavaBridge.h"
#include "platform/device/Device.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Settings.h"
#include "platform/sdk/firebase/Firebase.h"
#include "services/FirebaseManager.h"

namespace Vesperlin {

namespace {

constexpr const char* kAdSettingsKey = "AdSettings";
constexpr const char* kDebuggerTemplate = "AdsManagerDebugger";
constexpr double kRemoteWaitSeconds = 10;
// Used both as the sleep between two passes of ElapsedTimeRoutine and as the seconds each pass
// adds, so the stored played time grows in steps of ten.
constexpr int kPhaseSaveIntervalSeconds = 10;

void Say(const std::string& text) { AdsManager::Log(text, AdLogContext::GENERAL, true); }

// Also false while no FirebaseManager exists, so callers need no null check of their own.
bool RemoteReady() {
    rl::FirebaseManager* analytics = rl::FirebaseManager::Instance();
    return analytics && analytics->isRemoteReady_;
}

PhasesAdId Trimmed(const PhasesAdId& ids) {
    return {TrimmedId(ids.m_highCPM), TrimmedId(ids.m_mediumCPM), TrimmedId(ids.m_normalCPM)};
}

// The networks this build serves, each by the adapter of its own; tests put
// stand-ins in their place.
std::map<AdNetwork, AdsManager::AdapterFactory> BuiltInAdapters() {
    return {{AdNetwork::ADMOB, [](rl::GameObject& object) -> AdsSystemRef { return object.AddComponent<AdmobAdsSystem>(); }},
            {AdNetwork::LEVELPLAY,
             [](rl::GameObject& object) -> AdsSystemRef { return object.AddComponent<LevelPlayAdsSystem>(); }}};
}

// Built on first use, so a factory can be set before or after the manager exists. AddAdapter looks
// in this map at the moment it needs an adapter.
std::map<AdNetwork, AdsManager::AdapterFactory>& Factories() {
    static std::map<AdNetwork, AdsManager::AdapterFactory> factories = BuiltInAdapters();
    return factories;
}

}  // namespace

// Takes effect only for adapters added afterwards; one already attached stays. An empty factory
// undoes an earlier replacement.
void AdsManager::SetAdapterFactory(AdNetwork network, AdapterFactory factory) {
    if (factory) {
        Factories()[network] = std::move(factory);
        return;
    }
    // Back to the build's own adapter, or to none.
    auto builtIn = BuiltInAdapters();
    if (auto it = builtIn.find(network); it != builtIn.end()) Factories()[network] = it->second;
    else Factories().erase(network);
}

bool AdsManager::IsTablet() { return IsTablet(rl::Device::ScreenWidth(), rl::Device::ScreenHeight(), rl::Device::Dpi()); }

// A tablet must have a diagonal above 6.5 inches and also be squat enough. 1600x2560 at 320 dpi is
// 5 by 8 inches, diagonal 9.4, ratio 1.6: a tablet. 1080x2400 at 400 dpi reaches 6.58 inches, but
// its ratio of 2.22 makes it a phone.
bool AdsManager::IsTablet(int widthPixels, int heightPixels, float dpi) {
    // An unknown size or density counts as not a tablet, and the divisions below never see a zero.
    if (dpi <= 0 || widthPixels <= 0 || heightPixels <= 0) return false;
    const double w = widthPixels / static_cast<double>(dpi), h = heightPixels / static_cast<double>(dpi);
    // Held as doubles so that the ratio keeps its fraction.
    const double longer = std::max(widthPixels, heightPixels), shorter = std::min(widthPixels, heightPixels);
    return std::sqrt(w * w + h * h) > 6.5 && longer / shorter < 2.0;
}

// ---- from the first frame to the remote settings ----

void AdsManager::Start() {
    rl::Device::LowMemory().Add(this, &AdsManager::OnLowMemory);
    StartCoroutine(RetrieveRemoteConfigData());
}

// Runs once from Start and ends by raising m_adsInfoRetrieved, the flag the consent step waits
// for. The wait for Firebase is bounded: it polls once a second and gives up after about
// kRemoteWaitSeconds, so a device without a connection still gets through start-up.
rl::Routine AdsManager::RetrieveRemoteConfigData() {
    if (m_enableDebugger) {
        if (rl::Prefab debugger = rl::Prefabs::Find(kDebuggerTemplate)) rl::Instantiate(debugger);
        co_await rl::WaitForEndOfFrame();
    }
    gameObject().AddComponent<SystemControlKRV>();
    co_await rl::WaitForEndOfFrame();

    Say("Checking Firebase availability");
    const double start = rl::Engine::Current().time();
    while (!RemoteReady() && rl::Engine::Current().time() - start < kRemoteWaitSeconds) co_await rl::WaitForSeconds(1);

    Say("Retrieving AdsInfo");
    GetAdsInfoFromRemoteConfig();
    // Set whether or not remote values were read. If it depended on success,
    // WaitForRemoteInfoAndUpdateConsentInfo would poll forever on a device that is offline.
    m_adsInfoRetrieved = true;
    Say("AdsInfo Retrieved");
    if (m_autoInit) Initialize();
}

void AdsManager::GetAdsInfoFromRemoteConfig() {
    if (!RemoteReady()) return;  // the defaults stay
    const std::string text = rl::sdk::firebase::FirebaseRemoteConfig::GetValue(kAdSettingsKey).StringValue();
    // Read into a separate structure, so that a text that fails halfway leaves m_adsInfo as it
    // was.
    RemoteConfigStructure next;
    std::string problem;
    if (!RemoteConfigStructure::Read(text, next, problem)) {
        // No remote value is the usual case; anything else is worth a line.
        if (!text.empty()) Say("AdSettings not read (" + problem + "); the previous settings stay");
        return;
    }
    // Read can succeed and still report a problem with single values; the rest of the text is then
    // used.
    if (!problem.empty()) Say("AdSettings: " + problem + "; those keep their defaults");
    next.RemoveNegatives();
    m_adsInfo = next;
}

// May be called before the remote settings have arrived, since the routine it starts waits for
// them first.
void AdsManager::Initialize() { StartCoroutine(WaitForRemoteInfoAndUpdateConsentInfo()); }

rl::Routine AdsManager::WaitForRemoteInfoAndUpdateConsentInfo() {
    while (!m_adsInfoRetrieved) co_await rl::WaitForSeconds(1);
    UpdateConsentInfo();
}

// ---- from consent to the SDK ----

void AdsManager::StartInitializationRoutine() {
    // Consent starts it once; a second start would add a second adapter.
    if (m_isAdNetworkSelected) {
        rl::Log::Warning("AdsManager: the network was chosen already; start-up is not run again");
        return;
    }
    StartCoroutine(InitializationRoutine());
}

// The order matters: the adapter must exist before SetAdIds can ask for its network, the ids must
// be in place before InitializeSDK lets the adapter start its SDK, and the low-memory flag must be
// known before the phases are worked out.
rl::Routine AdsManager::InitializationRoutine() {
    CompleteConsentProcess();
    m_adsSystem = AddAdsSystem();
    // Empty when ads were disabled after ANRs or when the build has no adapter for the network.
    // The network still counts as chosen, so StartInitializationRoutine will not try again in this
    // run.
    if (!m_adsSystem) {
        Say("AdsSystem could not be created, Ads will not be shown this session");
        co_return;
    }
    co_await rl::WaitForEndOfFrame();
    SetIdsAndRegisterToEvents();

    // The factor is 1/1024, megabytes to gigabytes: 3072 MB gives 3.
    const float memoryGB = static_cast<float>(rl::Device::SystemMemoryMB()) * 0.0009765625f;
    Say(fmt::format("Device memory: {} GB", memoryGB));
    // In the Russian region this whole block is skipped, so the low-memory flag and the ad phase
    // keep the values they had.
    if (m_locationInfo && m_locationInfo->_region == Region::NON_RUSSIA) {
        if (m_avoidNoAdsPhaseForTest) {
            // With these times at zero the phase limits are all zero, and InitAdmobPhases goes
            // straight to NORMAL_CPM.
            m_adsInfo.TimeNoAds = m_adsInfo.TimeHighCPM = m_adsInfo.TimeMediumCPM = 0;
            m_adsInfo.LowEndTimeNoAds = m_adsInfo.LowEndTimeHighCPM = m_adsInfo.LowEndTimeMediumCPM = 0;
            m_adsInfo.TimeBetweenFullScreenAds = 1;
        }
        Say("AdsInfo retrieved");
        // Strictly below the limit: with a limit of 3, a device reporting 2800 MB (2.73 GB) is
        // low-end and one reporting 3072 MB is not.
        m_isLowMemoryDevice = memoryGB < static_cast<float>(m_adsInfo.RAM_Limit_GB);
        Say(fmt::format("Time between fullscreen ads: {}", m_adsInfo.TimeBetweenFullScreenAds));
        Say(fmt::format("{}-end device (Limit: {}GB)", m_isLowMemoryDevice ? "Low" : "High", m_adsInfo.RAM_Limit_GB));
        Say(fmt::format("NoAds time. high-end: {}. low-end: {}", m_adsInfo.TimeNoAds, m_adsInfo.LowEndTimeNoAds));
        Say(fmt::format("HighCPM time. high-end: {}. low-end: {}", m_adsInfo.TimeHighCPM, m_adsInfo.LowEndTimeHighCPM));
        Say(fmt::format("MediumCPM time. high-end: {}. low-end: {}", m_adsInfo.TimeMediumCPM, m_adsInfo.LowEndTimeMediumCPM));
        // The network is asked again because an ANR action can have put LevelPlay in place outside
        // Russia too; phases apply to AdMob only.
        if (m_adsSystem->NetworkName() == AdNetwork::ADMOB) InitAdmobPhases();
    }
    InitializeSDK();
}

// An earlier ANR can settle the choice through the remote setting; otherwise the region does, with
// LevelPlay for Russia and AdMob elsewhere.
AdsSystemRef AdsManager::AddAdsSystem() {
    m_locationInfo = GetLocationInfo();
    AdsSystemRef adapter;
    bool decided = false;
    SystemControlKRV* tracker = SystemControlKRV::Instance();
    if (tracker && tracker->HadANR()) {
        // The setting is a plain remote number; one that matches neither case falls to the default
        // and leaves the choice to the region.
        switch (static_cast<ActionsWithANR>(m_adsInfo.ActionWithANR)) {
            case ActionsWithANR::NOADS:
                Say("User experienced ANRs before, Ads will be disabled");
                EmergencyStopShowingAds();
                // Marks the empty adapter as a decision; without it the region rule below would
                // add one after all.
                decided = true;
                break;
            case ActionsWithANR::CHANGE_TO_LEVELPLAY:
                Say("User experienced ANRs before, Ads will be served by LevelPlay");
                adapter = AddAdapter(AdNetwork::LEVELPLAY);
                decided = true;
                break;
            default: Say("User experienced ANRs before, but Ads will continue normally"); break;
        }
    }
    if (!decided) adapter = AddAdapter(m_locationInfo->_region == Region::RUSSIA ? AdNetwork::LEVELPLAY : AdNetwork::ADMOB);
    m_isAdNetworkSelected = true;
    // Listeners get no value when no network will serve ads. m_adsSystem is assigned only after
    // this function returns, so a listener can't yet rely on it, nor on the ids.
    OnAdNetworkSelected.Raise(adapter ? std::optional<AdNetwork>(adapter->NetworkName()) : std::nullopt);
    return adapter;
}

AdsSystemRef AdsManager::AddAdapter(AdNetwork network) {
    auto it = Factories().find(network);
    if (it == Factories().end()) {
        rl::Log::Warning("AdsManager: this build has no {} adapter", ToString(network));
        return {};
    }
    return it->second(gameObject());
}

// Raises OnRegionDetected on each call, so it is more than a getter.
LocationInfo AdsManager::GetLocationInfo() {
    std::optional<std::string> code;
    {
        // Both bridge objects are released at the end of this block. A
        // failed query counts as a device that gave no country.
        rl::android::JavaClass locale("java.util.Locale");
        // If no locale object comes back, the code stays without a value and RegionFromCountryCode
        // has to decide from that.
        if (rl::android::JavaRef current = locale.CallStaticObject("getDefault")) code = current->CallString("getCountry");
    }
    rl::Log::Info("Locale country code: {}", code.value_or(""));
    const Region region = RegionFromCountryCode(code);
    Vesperlin::LocationInfo info(code, region);
    Say("Country: " + code.value_or("UNKNOWN") + ", Region: " + ToString(region));
    OnRegionDetected.Raise(region);
    return info;
}

void AdsManager::SetIdsAndRegisterToEvents() {
    SetAdIds();
    RegisterToEvents();
}

// Fills only the ids of the network in use; those of the other keep their values. m_adsSystem must
// not be empty here.
void AdsManager::SetAdIds() {
    switch (m_adsSystem->NetworkName()) {
        case AdNetwork::LEVELPLAY: m_levelPlayAppKey = TrimmedId(m_androidLevelPlayAppKey); break;
        case AdNetwork::ADMOB:
            m_admobBannerID = Trimmed(m_admobIdsAndroid.m_banner);
            m_admobInterstitialID = Trimmed(m_admobIdsAndroid.m_interstitial);
            m_admobRewardedID = TrimmedId(m_admobIdsAndroid.m_rewarded);
            m_admobRewardedInterstitialID = TrimmedId(m_admobIdsAndroid.m_rewardedInterstitial);
            m_admobAppOpenAdID = TrimmedId(m_admobIdsAndroid.m_appOpenAd);
            break;
    }
}

// ---- phases ----

void AdsManager::InitAdmobPhases() {
    const int t = rl::Settings::GetInt(kPlayedTimeKey, 0);
    m_lastStoredTime = t;
    const int n = m_adsInfo.GetTimeNoAds(m_isLowMemoryDevice), h = m_adsInfo.GetTimeHighCPM(m_isLowMemoryDevice),
              m = m_adsInfo.GetTimeMediumCPM(m_isLowMemoryDevice);
    // In 64 bits: remote times near the int limit must not wrap the sums.
    const int64_t t64 = t, nh = int64_t(n) + h, nhm = nh + m;
    // With lengths of 60, 120 and 300 seconds the limits are 60, 180 and 480, so a played time of
    // 200 is MEDIUM_CPM. A time equal to a limit belongs to the next phase, and a phase of length
    // zero is skipped.
    if (t64 < n) m_currentAdPhase = AdPhase::NO_ADS;
    else if (t64 < nh) m_currentAdPhase = AdPhase::HIGH_CPM;
    else if (t64 < nhm) m_currentAdPhase = AdPhase::MEDIUM_CPM;
    else m_currentAdPhase = AdPhase::NORMAL_CPM;
    // NORMAL_CPM is the last phase, so nothing needs counting once it is reached.
    if (m_currentAdPhase != AdPhase::NORMAL_CPM) m_phasesRoutine = StartCoroutine(ElapsedTimeRoutine(kPhaseSaveIntervalSeconds));
}

// Moves on by at most one phase per pass, so even a phase of length zero lasts one interval here.
// Time since the last pass is not counted when the app quits.
rl::Routine AdsManager::ElapsedTimeRoutine(int saveIntervalSeconds) {
    while (m_currentAdPhase != AdPhase::NORMAL_CPM) {
        co_await rl::WaitForSeconds(static_cast<float>(saveIntervalSeconds));
        m_lastStoredTime += saveIntervalSeconds;
        rl::Settings::SetInt(kPlayedTimeKey, m_lastStoredTime);  // flushed at the phase changes

        // The lengths are read anew on each pass, so a change to m_adsInfo takes effect while the
        // routine runs.
        const int64_t n = m_adsInfo.GetTimeNoAds(m_isLowMemoryDevice);
        const int64_t nh = n + m_adsInfo.GetTimeHighCPM(m_isLowMemoryDevice);
        const int64_t nhm = nh + m_adsInfo.GetTimeMediumCPM(m_isLowMemoryDevice);
        const int64_t t = m_lastStoredTime;
        if (m_currentAdPhase == AdPhase::NO_ADS && t >= n) {
            m_currentAdPhase = AdPhase::HIGH_CPM;
            Say("HighCPM phase started");
            // Raised after the phase is set, so listeners that ask the manager already see the new
            // one.
            OnAdPhaseChanged.Raise(m_currentAdPhase);
            rl::Settings::Save();
            // A banner the game asked for while ads were held back shows now.
            ShowWishedBanner();
        } else if (m_currentAdPhase == AdPhase::HIGH_CPM && t >= nh) {
            m_currentAdPhase = AdPhase::MEDIUM_CPM;
            OnAdPhaseChanged.Raise(m_currentAdPhase);
            Say("MediumCPM phase started");
            rl::Settings::Save();
            // Resets only a banner that is wanted but not on screen; one that is showing is left
            // alone.
            if (ShouldShowBanner() && !IsBannerShowing()) StartCoroutine(ResetBannerSystem());
        } else if (m_currentAdPhase == AdPhase::MEDIUM_CPM && t >= nhm) {
            m_currentAdPhase = AdPhase::NORMAL_CPM;
            OnAdPhaseChanged.Raise(m_currentAdPhase);
            Say("NormalCPM phase started");
            rl::Settings::Save();
            if (ShouldShowBanner() && !IsBannerShowing()) StartCoroutine(ResetBannerSystem());
        }
    }
}

void AdsManager::InitializeSDK() {
    // Puts the last ad one full interval before time zero, so the first full-screen ad need not
    // wait: with 30 seconds, -30 is already 30 seconds ago at time 0.
    m_lastTimeFullScreenAdShown = -m_adsInfo.TimeBetweenFullScreenAds;
    if (IAdsSystem* a = m_adsSystem.Get(); a && !a->IsSDKInitialized()) a->Initialize();
}

}  // namespace Vesperlin
