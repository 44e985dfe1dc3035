// The ads manager's start-up in the whole game, headless: a Spanish 3 GB
// device that never hung goes through every step of start-up in order and
// takes its phase from the stored play time; a device that hung before is
// left without ads when the remote settings say so.
//
// The game's own network adapters are not part of this build yet, so the
// run registers a fake one for each network, as the adapters will register
// themselves.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ads/AdsManager.h"
#include "ads/SystemControlKRV.h"
#include "game/Game.h"
#include "platform/app/Host.h"
#include "platform/engine/Engine.h"
#include "platform/sdk/Services.h"
#include "tests/ads/AdsTestKit.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using Vesperlin::AdNetwork;
using Vesperlin::AdPhase;
using Vesperlin::AdsManager;

// Each test hands stored settings and service answers to Play, which runs the real game for six
// simulated seconds with fake adapters hooked in, then checks what the run left behind. The hooks
// fill three fields as the game runs: the adapters' journal, the log lines and the manager's
// phase. They capture the fixture itself, so they have to be detached from the manager's static
// members before it is destroyed.
class AdsStartupRun : public ::testing::Test {
protected:
    fs::path dir;
    Vesperlin::adstest::Journal journal;
    // The outer optional stays empty if no frame ever saw a manager; the inner one is empty when
    // the manager has no phase. Each frame overwrites it, so the last reading stands.
    std::optional<std::optional<AdPhase>> phase;  // read when the run ends
    std::vector<std::string> lines;

    void SetUp() override {
        dir = fs::path(::testing::TempDir()) / ("rosalume-ads-startup-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "data");
    }
    void TearDown() override {
        // The factories are static and capture this fixture, so an empty one replaces each before
        // the fixture goes.
        for (AdNetwork n : {AdNetwork::ADMOB, AdNetwork::LEVELPLAY}) AdsManager::SetAdapterFactory(n, {});
        rl::Services::Reset();
        fs::remove_all(dir);
    }

    int Play(const json& stored, const json& services) {
        // The temporary stream closes at the end of the statement, so the file is complete before
        // the game reads it.
        std::ofstream(dir / "data" / "settings.json") << stored.dump(2);
        std::ofstream(dir / "services.json") << services.dump(2);
        // These strings must outlive the run, since argv only holds pointers into them.
        const std::string data = (dir / "data").string(), file = (dir / "services.json").string();
        std::vector<const char*> argv{"rosalume", "--headless", "--quiet", "--scene", "MainMenu", "--size", "320x180",
                                      "--seconds", "6", "--language", "Spanish", "--country", "ES", "--memory-mb", "3072",
                                      "--data-dir", data.c_str(), "--services", file.c_str()};
        rl::app::GameDefinition game = rosalume::Game();
        // The original callback is copied first; calling through the game's own member from its
        // replacement would recurse without end.
        auto registerScenes = game.registerScenes;
        game.registerScenes = [this, registerScenes] {
            registerScenes();
            for (AdNetwork n : {AdNetwork::ADMOB, AdNetwork::LEVELPLAY})
                AdsManager::SetAdapterFactory(n, [this, n](rl::GameObject& object) -> Vesperlin::AdsSystemRef {
                    auto* adapter = object.AddComponent<Vesperlin::adstest::FakeAdsSystem>(n, journal);
                    adapter->StartUnstarted();
                    return adapter;
                });
            AdsManager::OnLogSent.Add(this, [this](const std::string& text, Vesperlin::AdLogContext) { lines.push_back(text); });
            // Read in the last frames, while the manager is still there.
            rl::Engine::Current().AddStageHook(rl::Stage::EndOfFrame, [this] {
                if (AdsManager* ads = AdsManager::Instance()) phase = ads->CurrentAdPhase();
            });
        };
        const int status = rl::app::Run(static_cast<int>(argv.size()), argv.data(), game);
        // The event is static too, and its handler writes to this fixture's lines.
        AdsManager::OnLogSent.Remove(this);
        return status;
    }
};

TEST_F(AdsStartupRun, ASpanishDeviceThatNeverHungStartsInThePhaseOfItsPlayTime) {
    // 3072 MB is 3 GB, above the 2 GB limit, so the high-end times apply: 150 s is past the 120 s
    // without ads and 30 s into the 100 s of HIGH_CPM. With the low-end 200 s there would be no
    // ads yet.
    ASSERT_EQ(Play({{AdsManager::kPlayedTimeKey, 150}},
                   {{"firebase", {{"ready_after_s", 0.2}, {"fetch_after_s", 0.2},
                                  {"remote", {{"AdSettings", {{"TimeNoAds", 120}, {"TimeBetweenFullScreenAds", 45}}}}}}}}),
              0);
    const std::vector<std::string> expected = {
        "Checking Firebase availability",
        "Retrieving AdsInfo",
        "AdsInfo Retrieved",
        "Consent info updated",
        "PrivacyOptionsRequirementStatus: NotRequired",
        "Can request Ads",
        "Country: ES, Region: NON_RUSSIA",
        "Device memory: 3 GB",
        "AdsInfo retrieved",
        "Time between fullscreen ads: 45",
        "High-end device (Limit: 2GB)",
        "NoAds time. high-end: 120. low-end: 200",
        "HighCPM time. high-end: 100. low-end: 200",
        "MediumCPM time. high-end: 100. low-end: 200",
    };
    // Comparing whole vectors also fails on an extra, repeated or reordered line.
    EXPECT_EQ(lines, expected);
    ASSERT_TRUE(phase.has_value()) << "no ads manager in the run";
    EXPECT_EQ(*phase, AdPhase::HIGH_CPM) << "150 s stored, 120 s without ads";
    // Both networks have a factory, but they share one journal, so this also shows that only one
    // was initialized.
    EXPECT_EQ(Vesperlin::adstest::Count(journal, "Initialize"), 1) << "the network's SDK was started";
}

TEST_F(AdsStartupRun, ADeviceThatHungIsLeftWithoutAdsWhenTheRemoteSettingsSaySo) {
    ASSERT_EQ(Play({{Vesperlin::SystemControlKRV::PP_ANR_AMOUNT, 2}},
                   {{"firebase", {{"ready_after_s", 0.2}, {"fetch_after_s", 0.2},
                                  {"remote", {{"AdSettings", R"({"ActionWithANR": 2})"}}}}}}),
              0);
    // A missing line gives lines.size(), so both positions are checked against it first.
    // Otherwise, with five lines and the first message last at 4, a missing second one would give
    // 5 and pass as its neighbour.
    auto at = [&](const std::string& line) { return std::find(lines.begin(), lines.end(), line) - lines.begin(); };
    const auto disabled = at("User experienced ANRs before, Ads will be disabled");
    const auto none = at("AdsSystem could not be created, Ads will not be shown this session");
    ASSERT_LT(disabled, static_cast<long>(lines.size()));
    ASSERT_LT(none, static_cast<long>(lines.size()));
    EXPECT_EQ(none, disabled + 1) << "one right after the other";
    EXPECT_TRUE(journal.empty()) << "no adapter was made";
    ASSERT_TRUE(phase.has_value());
    // This tests the inner optional: the manager was there but had no phase.
    EXPECT_FALSE(*phase);
}

}  // namespace
