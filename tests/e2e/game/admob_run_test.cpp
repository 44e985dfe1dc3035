// AdMob in the whole game, headless, outside Russia with the default
// services: the dressing room's banner loads and shows, going back from a
// tray shows an interstitial, and a rewarded ad's reward reaches the ads
// manager's OnRewardEarned, and every paid impression reaches the
// attribution service. The device has played long enough that ads are no
// longer held back.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ads/AdsManager.h"
#include "game/Game.h"
#include "platform/app/Host.h"
#include "platform/engine/Engine.h"
#include "platform/sdk/Services.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using Vesperlin::AdsManager;

class AdmobRunTest : public ::testing::Test {
protected:
    fs::path dir;
    void SetUp() override {
        dir = fs::path(::testing::TempDir()) / ("rosalume-admob-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "data");
    }
    void TearDown() override {
        rl::Services::Reset();
        fs::remove_all(dir);
    }
    std::string Path(const std::string& name) const { return (dir / name).string(); }
    json Load(const std::string& name) const {
        std::ifstream in(dir / name);
        EXPECT_TRUE(in) << "missing " << name;
        return in ? json::parse(in) : json();
    }
    std::vector<json> Records() const {
        std::vector<json> out;
        std::ifstream in(dir / "data" / "ads.jsonl");
        for (std::string line; std::getline(in, line);) out.push_back(json::parse(line));
        return out;
    }
};

TEST_F(AdmobRunTest, ABannerAnInterstitialAndARewardInTheDressingRoom) {
    // 400 s played: past every phase without ads.
    std::ofstream(dir / "data" / "settings.json") << json{{AdsManager::kPlayedTimeKey, 400}}.dump();
    std::ofstream(dir / "script.txt") << "at 4 dump " + Path("banner.json") + "\n"
                                         "at 4.2 tap-object MainCanvas/SafeArea/mainButtons/Open 1\n"
                                         "at 4.6 tap-object MainCanvas/SafeArea/backButtonSeleccion\n"
                                         "at 5.2 dump " + Path("interstitial.json") + "\n"
                                         "at 22 quit\n";
    const std::string data = Path("data"), script = Path("script.txt"), gallery = Path("gallery");
    std::vector<const char*> argv{"rosalume", "--headless", "--quiet", "--scene", "PrincessGame", "--size", "640x360",
                                  "--country", "ES", "--data-dir", data.c_str(), "--gallery", gallery.c_str(),
                                  "--input", script.c_str()};
    int rewards = 0;
    bool asked = false;
    rl::app::GameDefinition game = rosalume::Game();
    auto registerScenes = game.registerScenes;
    game.registerScenes = [&, registerScenes] {
        registerScenes();
        AdsManager::OnRewardEarned.Add(&rewards, [&] { ++rewards; });
        // The game asks for a rewarded ad once the interstitial has gone,
        // as the dressing room does for a locked item.
        rl::Engine::Current().AddStageHook(rl::Stage::EndOfFrame, [&] {
            AdsManager* ads = AdsManager::Instance();
            if (!asked && ads && rl::Engine::Current().realtime() > 12 && ads->IsRewardedAdLoaded()) {
                asked = true;
                ads->ShowRewarded();
            }
        });
    };
    ASSERT_EQ(rl::app::Run(static_cast<int>(argv.size()), argv.data(), game), 0);
    AdsManager::OnRewardEarned.Remove(&rewards);

    const json banner = Load("banner.json");
    ASSERT_TRUE(banner["overlays"].contains("admob")) << banner["overlays"].dump();
    const json strip = banner["overlays"]["admob"]["banner"];
    ASSERT_TRUE(strip.is_object()) << "no banner on screen";
    EXPECT_EQ(strip["y"].get<int>() + strip["h"].get<int>(), 360) << "at the bottom of the view";
    EXPECT_EQ(Load("interstitial.json")["overlays"]["admob"].value("fullScreen", ""), "interstitial");

    EXPECT_TRUE(asked) << "no rewarded ad was loaded";
    EXPECT_EQ(rewards, 1) << "the reward reached the ads manager";

    auto has = [&](const std::string& call, const std::string& format) {
        for (auto& r : Records())
            if (r.value("network", "") == "admob" && r.value("call", "") == call && r.value("format", "") == format) return true;
        return false;
    };
    EXPECT_TRUE(has("load", "banner"));
    EXPECT_TRUE(has("show", "interstitial"));
    EXPECT_TRUE(has("show", "rewarded"));

    // Each paid impression went on to the attribution service.
    std::ifstream attribution(dir / "data" / "attribution.jsonl");
    int revenue = 0;
    for (std::string line; std::getline(attribution, line);) {
        const json r = json::parse(line);
        EXPECT_EQ(r["ad_platform"], "Admob");
        EXPECT_EQ(r["currency"], "USD");
        EXPECT_GT(r["revenue"].get<double>(), 0);
        ++revenue;
    }
    EXPECT_GE(revenue, 3) << "the banner, the interstitial and the rewarded ad were each paid for";
}

}  // namespace
