#pragma once
// The AdMob adapter on the AdMob stand-in: an ads manager that holds the
// settings (its own start-up left out), the adapter it drives, a device,
// and the lines and events the adapter raises.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ads/AdmobAdsSystem.h"
#include "ads/AdsManager.h"
#include "platform/device/Device.h"
#include "platform/device/Records.h"
#include "platform/engine/Clock.h"
#include "platform/engine/Engine.h"
#include "platform/sdk/admob/MobileAds.h"
#include "tests/ads/AdsTestKit.h"

namespace Vesperlin::adstest {

struct AdmobOptions {
    nlohmann::json admob = nlohmann::json::object();  // the services file's "admob" section; delays default to none
    int screenWidth = 1920, screenHeight = 1080;
    float dpi = 320;
    bool childDirected = true;
    bool underGdpr = false;
    rl::sdk::admob::AdPosition position = rl::sdk::admob::AdPosition::Bottom;
    AdmobAdsSystem::BannerSize bannerSize = AdmobAdsSystem::BannerSize::ADAPTIVE;
    bool useAppOpen = true;
    bool useRewardedInterstitial = true;
    // Becomes the manager's current phase; nullopt leaves it without one.
    std::optional<AdPhase> phase = AdPhase::HIGH_CPM;
};

class AdmobRun {
public:
    explicit AdmobRun(AdmobOptions o = {}) {
        // Realtime then follows the stepped frames instead of the wall clock, so the waits in Run
        // depend on frames and not on the machine's speed.
        engine.SetRealtimeFromSteps(true);
        rl::DeviceConfig device;
        device.headless = true;
        device.screenWidth = o.screenWidth;
        device.screenHeight = o.screenHeight;
        device.dpi = o.dpi;
        std::string error;
        // A refused device marks the test as failed but does not stop the constructor, so later
        // failures may merely follow from this one.
        EXPECT_TRUE(rl::Device::Configure(device, error)) << error;
        rl::Records::Clear();
        rl::sdk::admob::AdmobStandIn::Reset();
        nlohmann::json admob = {{"init_after_s", 0}, {"load_after_s", 0}};
        // Keys given by the test replace the defaults and the others stay: {"load_after_s": 2}
        // still leaves init_after_s at 0.
        admob.update(o.admob);
        rl::sdk::admob::AdmobStandIn::Configure(admob);

        object = rl::GameObject::Create("AdsManager");
        manager = object->AddComponent<AdsManager>();
        manager->SetEnabled(false);  // the settings only, no start-up
        manager->m_tagForChildDirectedTreatment = o.childDirected;
        manager->m_useBanner = manager->m_useInterstitial = manager->m_useRewarded = true;
        manager->m_useRewardedInterstitial = o.useRewardedInterstitial;
        manager->m_useAppOpenAd = o.useAppOpen;
        manager->m_admobBannerPosition = o.position;
        manager->m_admobBannerSize = o.bannerSize;
        // Each slot has a text of its own, so an id met in a check tells which slot it came from.
        manager->m_admobIdsAndroid = {{"b-high", "b-medium", "b-normal"}, {"i-high", "i-medium", "i-normal"}, "rewarded", "rewarded-inter", "app-open"};
        AdsManagerTestAccess::SetUnderGdpr(*manager, o.underGdpr);
        AdsManagerTestAccess::SetPhase(*manager, o.phase);
        // A negative time puts the last full-screen ad before time zero, as if it had been shown
        // well before the run.
        manager->m_lastTimeFullScreenAdShown = -30;
        adapter = object->AddComponent<AdmobAdsSystem>();
        AdsManagerTestAccess::SetAdapter(*manager, adapter);
        // Comes after the ids, the phase and the adapter have been set, so they are in place when
        // it runs.
        AdsManagerTestAccess::SetAdIds(*manager);

        // The events are static and the handlers capture this, so each Add here needs its Remove
        // in the destructor. Only the text is kept; the context is dropped.
        AdmobAdsSystem::OnLogSent.Add(this, [this](const std::string& text, AdLogContext) { lines.push_back(text); });
        AdmobAdsSystem::OnBannerLoaded.Add(this, [this] { events.push_back("BannerLoaded"); });
        AdmobAdsSystem::OnBannerShown.Add(this, [this] { events.push_back("BannerShown"); });
        AdmobAdsSystem::OnBannerFailedToLoad.Add(this, [this] { events.push_back("BannerFailed"); });
        AdmobAdsSystem::OnRewardEarned.Add(this, [this] { events.push_back("RewardEarned"); });
        AdmobAdsSystem::OnInterstitialClosed.Add(this, [this] { events.push_back("InterstitialClosed"); });
        AdmobAdsSystem::OnAppOpenAdClosed.Add(this, [this] { events.push_back("AppOpenAdClosed"); });
        // Stored with its arguments, in the form State(format, true), so CountEvent needs that
        // whole text and not just the name.
        AdmobAdsSystem::OnAdStateChanged.Add(this, [this](AdFormat f, bool loaded) {
            events.push_back(Line("State", f, loaded));
        });
    }
    // Unsubscribes while lines and events still exist. Members are destroyed after this body, the
    // engine last because it is declared first, so an event raised in its teardown would otherwise
    // write to vectors already gone.
    ~AdmobRun() {
        // A braced list needs one pointer type, so only events without arguments fit in it; the
        // two with arguments are removed separately below.
        for (auto* e : {&AdmobAdsSystem::OnBannerLoaded, &AdmobAdsSystem::OnBannerShown, &AdmobAdsSystem::OnBannerFailedToLoad,
                        &AdmobAdsSystem::OnRewardEarned, &AdmobAdsSystem::OnInterstitialClosed, &AdmobAdsSystem::OnAppOpenAdClosed})
            e->Remove(this);
        AdmobAdsSystem::OnLogSent.Remove(this);
        AdmobAdsSystem::OnAdStateChanged.Remove(this);
        rl::sdk::admob::AdmobStandIn::Reset();
        rl::Clock::Reset();
        rl::Device::Reset();
    }
    AdmobRun(const AdmobRun&) = delete;
    AdmobRun& operator=(const AdmobRun&) = delete;

    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) engine.Step(1.f / 60);
    }
    void Run(double seconds) {
        // The small tolerance in the loop saves an extra frame when the summed steps end a hair
        // short of the target. Run(0.5) takes about 30 frames.
        const double until = engine.realtime() + seconds;
        while (engine.realtime() + 1e-9 < until) engine.Step(1.f / 60);
    }
    bool Initialize() {
        adapter->Initialize();
        // Gives up after 600 frames, which is 10 seconds of stepped time. The check comes before
        // each step, so an adapter that is ready at once costs no frame.
        for (int i = 0; i < 600 && !adapter->IsSDKInitialized(); ++i) Step();
        return adapter->IsSDKInitialized();
    }
    bool Logged(const std::string& line) const { return std::find(lines.begin(), lines.end(), line) != lines.end(); }
    int CountLine(const std::string& line) const { return static_cast<int>(std::count(lines.begin(), lines.end(), line)); }
    int CountEvent(const std::string& e) const { return static_cast<int>(std::count(events.begin(), events.end(), e)); }
    // The loads the stand-in recorded, of one format ("" for all).
    static std::vector<nlohmann::json> Loads(const std::string& format = "") {
        std::vector<nlohmann::json> out;
        // The defaults given to value() let an entry without the key simply fail to match instead
        // of throwing.
        for (auto& r : rl::Records::Read("ads"))
            if (r.value("call", "") == "load" && (format.empty() || r.value("format", "") == format)) out.push_back(r);
        return out;
    }
    static std::vector<nlohmann::json> Calls(const std::string& call) {
        std::vector<nlohmann::json> out;
        for (auto& r : rl::Records::Read("ads"))
            if (r.value("call", "") == call) out.push_back(r);
        return out;
    }

    rl::Engine engine;
    rl::GameObject* object = nullptr;
    AdsManager* manager = nullptr;
    AdmobAdsSystem* adapter = nullptr;
    std::vector<std::string> lines;
    std::vector<std::string> events;
};

}  // namespace Vesperlin::adstest
