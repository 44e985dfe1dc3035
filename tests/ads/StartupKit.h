#pragma once
// A run of the ads manager's start-up as the game sets it up: the analytics
// managers and their stand-in, the consent stand-in, a device of the test's
// choosing, stored settings in a file, and fake adapters for both networks
// (the game's own adapters register themselves; these stand in for them).
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ads/AdsManager.h"
#include "ads/SystemControlKRV.h"
#include "platform/android/HangWatcher.h"
#include "platform/device/Device.h"
#include "platform/device/Records.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Settings.h"
#include "platform/sdk/consent/Consent.h"
#include "platform/sdk/firebase/Firebase.h"
#include "services/FirebaseManager.h"
#include "services/RemoteConfigManager.h"
#include "tests/ads/AdsTestKit.h"

namespace Vesperlin::adstest {

// Inside this namespace a plain Device means these test values; the platform's class has to be
// written rl::Device.
struct Device {
    std::string country = "ES";
    int memoryMB = 3072;
    std::string model = "Pixel Test";
};

struct StartupOptions {
    Device device;
    // The "firebase" and "consent" sections of a services file; delays
    // default to none.
    nlohmann::json firebase = nlohmann::json::object();
    nlohmann::json consent = nlohmann::json::object();
    std::string adSettings;  // the remote "AdSettings" text; empty: none
    // Zero counts as stored: the constructor writes values from 0 up, so a player with no time yet
    // and a missing key are separate cases.
    int storedPlayedSeconds = -1;  // -1: nothing stored
    int storedHangs = 0;
    bool avoidNoAdsPhase = false;
    bool autoInit = true;
    bool childDirected = true;
};

class StartupRun {
public:
    explicit StartupRun(StartupOptions options = {}) : options_(std::move(options)) {
        engine.SetRealtimeFromSteps(true);
        // The name depends on the process id alone, so runs in one process share the file, and
        // anything left in it would be loaded as stored settings.
        std::filesystem::remove(settingsFile);
        engine.settings().Open(settingsFile);
        if (options_.storedPlayedSeconds >= 0) rl::Settings::SetInt(AdsManager::kPlayedTimeKey, options_.storedPlayedSeconds);
        if (options_.storedHangs > 0) rl::Settings::SetInt(SystemControlKRV::PP_ANR_AMOUNT, options_.storedHangs);
        rl::Settings::Save();

        rl::DeviceConfig device;
        device.headless = true;
        device.country = options_.device.country;
        device.memoryMB = options_.device.memoryMB;
        device.model = options_.device.model;
        std::string error;
        EXPECT_TRUE(rl::Device::Configure(device, error)) << error;

        rl::Records::Clear();
        rl::sdk::firebase::FirebaseStandIn::Reset();
        nlohmann::json firebase = {{"ready_after_s", 0}, {"fetch_after_s", 0}};
        if (!options_.adSettings.empty()) firebase["remote"] = {{"AdSettings", options_.adSettings}};
        // The merge replaces whole top-level keys. A "remote" object in the options therefore
        // displaces the one built from adSettings, while {"fetch_after_s": 3} changes that delay
        // and leaves "ready_after_s" at 0.
        firebase.update(options_.firebase);
        rl::sdk::firebase::FirebaseStandIn::Configure(firebase);
        rl::sdk::consent::ConsentStandIn::Reset();
        nlohmann::json consent = {{"answer_delay_s", 0}};
        consent.update(options_.consent);
        rl::sdk::consent::ConsentStandIn::Configure(consent);

        // The factories are static and capture this run, which is why the destructor replaces them
        // with empty ones. Both networks write to the same adapter member, so it points to the
        // adapter created last.
        for (AdNetwork network : {AdNetwork::ADMOB, AdNetwork::LEVELPLAY})
            AdsManager::SetAdapterFactory(network, [this, network](rl::GameObject& object) -> AdsSystemRef {
                adapter = object.AddComponent<FakeAdsSystem>(network, journal);
                adapter->StartUnstarted();
                return adapter;
            });

        AdsManager::OnLogSent.Add(this, [this](const std::string& text, AdLogContext) { lines.push_back(text); });
        // The seconds are read through the live settings at the moment of the change; StoredOnDisk
        // is the way to see what was saved.
        AdsManager::OnAdPhaseChanged.Add(this, [this](std::optional<AdPhase> phase) {
            phaseChanges.push_back({*phase, rl::Settings::GetInt(AdsManager::kPlayedTimeKey, 0)});
        });
        AdsManager::OnConsentProcessCompleted.Add(this, [this] { ++consentCompleted; });

        rl::BuildBatch batch;
        rl::GameObject* services = rl::GameObject::Create("Services");
        services->AddComponent<rl::FirebaseManager>();
        services->AddComponent<rl::RemoteConfigManager>();
        rl::GameObject* object = rl::GameObject::Create("AdsManager");
        manager = object->AddComponent<AdsManager>();
        manager->m_avoidNoAdsPhaseForTest = options_.avoidNoAdsPhase;
        manager->m_autoInit = options_.autoInit;
        manager->m_tagForChildDirectedTreatment = options_.childDirected;
        manager->m_useBanner = manager->m_useInterstitial = manager->m_useRewarded = true;
        manager->m_admobIdsAndroid.m_banner = {" banner-high ", "banner-medium\n", "\tbanner-normal"};
        manager->m_androidLevelPlayAppKey = "  levelplay-key ";
    }
    // The handlers must go before the members do: lines and phaseChanges are declared after the
    // engine and so are destroyed before it, and an event raised during the engine's teardown
    // would otherwise write to dead vectors.
    ~StartupRun() {
        AdsManager::OnLogSent.Remove(this);
        AdsManager::OnAdPhaseChanged.Remove(this);
        AdsManager::OnConsentProcessCompleted.Remove(this);
        AdsManager::SetAdapterFactory(AdNetwork::ADMOB, {});
        AdsManager::SetAdapterFactory(AdNetwork::LEVELPLAY, {});
        rl::sdk::consent::ConsentStandIn::Reset();
        rl::sdk::firebase::FirebaseStandIn::Reset();
        rl::Device::Reset();
        rl::android::HangWatcher::Stop();
        std::filesystem::remove(settingsFile);
    }
    StartupRun(const StartupRun&) = delete;
    StartupRun& operator=(const StartupRun&) = delete;

    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) engine.Step(1.f / 60);
    }
    // Whole steps are taken until the end is reached, so Run(1, 0.3f) stops at about 1.2 seconds.
    // The small tolerance saves an additional frame when rounding leaves the sum just short of the
    // end.
    void Run(double seconds, float step = 1.f / 60) {
        const double until = engine.time() + seconds;
        while (engine.time() + 1e-9 < until) engine.Step(step);
    }
    // Runs until start-up has chosen a network (or given up); false when it
    // did not within `seconds`.
    bool RunUntilStarted(double seconds = 15) {
        const double until = engine.time() + seconds;
        while (engine.time() < until) {
            // Once an adapter exists, selection is not enough and its journal must show Initialize
            // too. Without an adapter, selection alone ends the wait.
            if (manager->IsAdNetworkSelected() && (!adapter || Count(journal, "Initialize") > 0)) return true;
            engine.Step(1.f / 60);
        }
        return false;
    }
    bool Logged(const std::string& line) const { return std::find(lines.begin(), lines.end(), line) != lines.end(); }
    // The lines from `first` on, as many as `expected` holds.
    std::vector<std::string> LinesFrom(const std::string& first, size_t count) const {
        // Starts at the first exact match. An absent line gives an empty result and an early end
        // of the log a shorter one, so a comparison with the expected lines fails cleanly.
        auto it = std::find(lines.begin(), lines.end(), first);
        std::vector<std::string> out;
        for (; it != lines.end() && out.size() < count; ++it) out.push_back(*it);
        return out;
    }
    // The played time as the settings file holds it (what survives a crash).
    int StoredOnDisk() const {
        // A second store reads the file itself, so a value set in memory but not yet saved does
        // not show; -1 means the key is absent.
        rl::SettingsStore store;
        store.Open(settingsFile);
        return store.GetInt(AdsManager::kPlayedTimeKey, -1);
    }

    StartupOptions options_;
    const std::string settingsFile = (std::filesystem::temp_directory_path() /
                                      ("rl-ads-startup-" + std::to_string(::getpid()) + ".json")).string();
    Journal journal;  // before the engine: its teardown may still write here
    rl::LogCapture log;
    rl::Engine engine;
    AdsManager* manager = nullptr;
    FakeAdsSystem* adapter = nullptr;
    std::vector<std::string> lines;
    struct PhaseChange {
        AdPhase phase;
        int storedSeconds;
        bool operator==(const PhaseChange&) const = default;
    };
    std::vector<PhaseChange> phaseChanges;
    int consentCompleted = 0;
};

}  // namespace Vesperlin::adstest
