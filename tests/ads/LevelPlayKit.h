#pragma once
// The LevelPlay adapter on the LevelPlay stand-in: an ads manager that holds
// the settings (its own start-up left out), the adapter it drives, a device,
// and the lines and events the adapter raises.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ads/AdsManager.h"
#include "ads/LevelPlayAdsSystem.h"
#include "platform/device/Device.h"
#include "platform/device/Records.h"
#include "platform/engine/Clock.h"
#include "platform/engine/Engine.h"
#include "platform/sdk/levelplay/LevelPlay.h"
#include "tests/ads/AdsTestKit.h"

namespace Vesperlin::adstest {

// The defaults describe a run with immediate SDK answers; a test overrides single fields before
// passing the struct to LevelPlayRun.
struct LevelPlayOptions {
    nlohmann::json levelplay = nlohmann::json::object();  // the services file's "levelplay" section; delays default to none
    int screenWidth = 1920, screenHeight = 1080;
    float dpi = 320;
    bool childDirected = true;
    rl::sdk::levelplay::BannerSize bannerSize = rl::sdk::levelplay::BannerSize::Smart;
    rl::sdk::levelplay::BannerPosition position = rl::sdk::levelplay::BannerPosition::Bottom;
    // The default carries blanks and a line break around the key, and the constructor hands it to
    // the manager untrimmed.
    std::string appKey = "  1f3a9c2bd\n";
    float timeBetweenAdRequests = 5;
};

// Not copyable, because the event handlers hold the address of this very object.
class LevelPlayRun {
public:
    explicit LevelPlayRun(LevelPlayOptions o = {}) {
        // Without this, Run and RunUntil would measure time that does not come from their own
        // steps.
        engine.SetRealtimeFromSteps(true);
        rl::DeviceConfig device;
        device.headless = true;
        device.screenWidth = o.screenWidth;
        device.screenHeight = o.screenHeight;
        device.dpi = o.dpi;
        std::string error;
        EXPECT_TRUE(rl::Device::Configure(device, error)) << error;
        // Records outlive a run, so they are emptied here; otherwise Calls would also return
        // entries of an earlier test.
        rl::Records::Clear();
        rl::sdk::levelplay::LevelPlayStandIn::Reset();
        nlohmann::json section = {{"init_after_s", 0}, {"load_after_s", 0}};
        // Merges by key: a test that sets only init_after_s keeps load_after_s at 0. Both sides
        // have to be JSON objects, since update throws on other types.
        section.update(o.levelplay);
        rl::sdk::levelplay::LevelPlayStandIn::Configure(section);

        object = rl::GameObject::Create("AdsManager");
        manager = object->AddComponent<AdsManager>();
        manager->SetEnabled(false);  // the settings only, no start-up
        manager->m_tagForChildDirectedTreatment = o.childDirected;
        manager->m_useBanner = manager->m_useInterstitial = manager->m_useRewarded = true;
        // These two formats are switched off for the whole run, and LevelPlayOptions has no field
        // to turn them on.
        manager->m_useRewardedInterstitial = manager->m_useAppOpenAd = false;
        manager->m_levelPlayBannerSize = o.bannerSize;
        manager->m_levelPlayBannerPosition = o.position;
        manager->m_androidLevelPlayAppKey = o.appKey;
        manager->m_timeBetweenAdRequests = o.timeBetweenAdRequests;
        // Lies before time zero, so the start of the run does not count as the moment of a
        // full-screen ad.
        manager->m_lastTimeFullScreenAdShown = -30;
        adapter = object->AddComponent<LevelPlayAdsSystem>();
        AdsManagerTestAccess::SetAdapter(*manager, adapter);
        // Called once the app key and the adapter are set, so that it finds the finished settings.
        AdsManagerTestAccess::SetAdIds(*manager);

        using L = LevelPlayAdsSystem;
        // Handlers are added after the setup, so whatever the adapter raises while it is being
        // attached is not collected.
        L::OnLogSent.Add(this, [this](const std::string& text, AdLogContext) { lines.push_back(text); });
        L::OnSDKInitialized.Add(this, [this] { events.push_back("SDKInitialized"); });
        L::OnBannerLoaded.Add(this, [this] { events.push_back("BannerLoaded"); });
        L::OnBannerShown.Add(this, [this] { events.push_back("BannerShown"); });
        L::OnBannerFailedToLoad.Add(this, [this] { events.push_back("BannerFailed"); });
        L::OnBannerClicked.Add(this, [this] { events.push_back("BannerClicked"); });
        L::OnInterstitialLoaded.Add(this, [this] { events.push_back("InterstitialLoaded"); });
        L::OnInterstitialClosed.Add(this, [this] { events.push_back("InterstitialClosed"); });
        L::OnInterstitialClicked.Add(this, [this] { events.push_back("InterstitialClicked"); });
        L::OnRewardEarned.Add(this, [this] { events.push_back("RewardEarned"); });
        L::OnRewardedLoaded.Add(this, [this] { events.push_back("RewardedLoaded"); });
        L::OnRewardedClicked.Add(this, [this] { events.push_back("RewardedClicked"); });
        // The format and the loaded flag become part of the text, so a load and a loss of the same
        // format count as different events.
        L::OnAdStateChanged.Add(this, [this](AdFormat f, bool loaded) { events.push_back(Line("State", f, loaded)); });
        // Keeps the whole record so that tests can check its fields; CountEvent does not see
        // impressions.
        L::OnImpressionDataReady.Add(this, [this](const rl::sdk::levelplay::ImpressionData& d) { impressions.push_back(d); });
    }
    // The handlers go first, before the engine member is destroyed: its teardown could still raise
    // events, and by then the vectors, declared after it, no longer exist.
    ~LevelPlayRun() {
        using L = LevelPlayAdsSystem;
        // Holds the events without arguments, which share one type as the braced list requires. A
        // subscription added to the constructor has to be added here or to the removals below.
        for (auto* e : {&L::OnSDKInitialized, &L::OnBannerLoaded, &L::OnBannerShown, &L::OnBannerFailedToLoad,
                        &L::OnBannerClicked, &L::OnInterstitialLoaded, &L::OnInterstitialClosed,
                        &L::OnInterstitialClicked, &L::OnRewardEarned, &L::OnRewardedLoaded, &L::OnRewardedClicked})
            e->Remove(this);
        L::OnLogSent.Remove(this);
        L::OnAdStateChanged.Remove(this);
        L::OnImpressionDataReady.Remove(this);
        rl::sdk::levelplay::LevelPlayStandIn::Reset();
        rl::Clock::Reset();
        rl::Device::Reset();
    }
    LevelPlayRun(const LevelPlayRun&) = delete;
    LevelPlayRun& operator=(const LevelPlayRun&) = delete;

    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) engine.Step(1.f / 60);
    }
    void Run(double seconds) {
        // The target counts from the current realtime, so consecutive calls add up: Run(1) twice
        // moves on by about 2 seconds.
        const double until = engine.realtime() + seconds;
        while (engine.realtime() + 1e-9 < until) engine.Step(1.f / 60);
    }
    // Steps until `done` holds, for at most `seconds`.
    template <class Done>
    bool RunUntil(Done done, double seconds = 10) {
        // The condition is tested before the first step, so one that already holds uses no time.
        const double until = engine.realtime() + seconds;
        while (!done() && engine.realtime() < until) engine.Step(1.f / 60);
        // Asks again after the loop, so a condition met by the very last frame still counts as
        // success. It should therefore have no side effects.
        return done();
    }
    bool Initialize() {
        adapter->Initialize();
        // Uses RunUntil's default limit, so false means that the SDK was not ready within 10
        // seconds of stepped time.
        return RunUntil([&] { return adapter->IsSDKInitialized(); });
    }
    bool Logged(const std::string& line) const { return std::find(lines.begin(), lines.end(), line) != lines.end(); }
    int CountLine(const std::string& line) const { return static_cast<int>(std::count(lines.begin(), lines.end(), line)); }
    int CountEvent(const std::string& e) const { return static_cast<int>(std::count(events.begin(), events.end(), e)); }
    // What the stand-in recorded, by call and format ("" for any).
    static std::vector<nlohmann::json> Calls(const std::string& call, const std::string& format = "") {
        std::vector<nlohmann::json> out;
        // An entry that lacks "call" or "format" reads as empty text, so it is passed over when a
        // name is asked for.
        for (auto& r : rl::Records::Read("ads"))
            if (r.value("call", "") == call && (format.empty() || r.value("format", "") == format)) out.push_back(r);
        return out;
    }
    // Reads the engine's time, whereas Run and RunUntil measure its realtime.
    float Now() const { return static_cast<float>(engine.time()); }

    // Declared first so that it exists before the constructor body creates the game object, and is
    // destroyed after the other members.
    rl::Engine engine;
    // This class never deletes the object or its two components; the pointers are only for access
    // during the run.
    rl::GameObject* object = nullptr;
    AdsManager* manager = nullptr;
    LevelPlayAdsSystem* adapter = nullptr;
    std::vector<std::string> lines;
    std::vector<std::string> events;
    std::vector<rl::sdk::levelplay::ImpressionData> impressions;
};

}  // namespace Vesperlin::adstest
