// The launch cover over the title in the whole game, headless, on one fresh
// data folder: the first launch covers the title for two seconds without an
// ad, the second shows an AdMob app-open ad under the cover and hands the
// title back once the ad has closed.
//
// What the ads manager needs for an app-open ad within the cover's two
// seconds: remote configuration ready at once (start-up looks for it once a
// second, so the settings are read at about one second), the remote
// "AdSettings" taking the fresh device out of its phase without ads (100 s
// of play by default, during which no full-screen ad is requested), and an
// SDK that starts at once and fills fast (the app-open request waits for the
// interstitial's, which goes first).
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ads/AppOpenAdLoading.h"
#include "game/Game.h"
#include "platform/app/Host.h"
#include "platform/sdk/Services.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr const char* kCover = "LaunchCover/Cover";
constexpr const char* kSound = "Canvas/Title/SafeArea/Sound";

class LaunchCoverRun : public ::testing::Test {
protected:
    fs::path dir;
    void SetUp() override {
        dir = fs::path(::testing::TempDir()) / ("rosalume-launch-cover-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "data");
        std::ofstream(dir / "services.json") << json{
            {"firebase",
             {{"ready_after_s", 0},
              {"fetch_after_s", 0},
              {"remote", {{"AdSettings", {{"TimeNoAds", 0}, {"LowEndTimeNoAds", 0}}}}}}},
            {"consent", {{"answer_delay_s", 0}}},
            {"admob", {{"init_after_s", 0}, {"load_after_s", 0.1}, {"show_seconds", 2}}}};
    }
    void TearDown() override {
        rl::Services::Reset();
        fs::remove_all(dir);
    }
    std::string Path(const std::string& name) const { return (dir / name).string(); }
    int Launch(const std::string& script) {
        std::ofstream(dir / "script.txt") << script;
        const std::string data = Path("data"), input = Path("script.txt"), services = Path("services.json");
        std::vector<const char*> argv{"rosalume", "--headless", "--quiet",      "--scene",      "MainMenu",
                                      "--size",   "640x360",    "--country",    "ES",           "--data-dir",
                                      data.c_str(), "--services", services.c_str(), "--input", input.c_str()};
        return rl::app::Run(static_cast<int>(argv.size()), argv.data(), rosalume::Game());
    }
    json Load(const std::string& name) const {
        std::ifstream in(dir / name);
        EXPECT_TRUE(in) << "missing " << name;
        return in ? json::parse(in) : json();
    }
    static bool Active(const json& dump, const std::string& path) {
        for (auto& o : dump["objects"])
            if (o["path"] == path) return o["activeInHierarchy"].get<bool>();
        ADD_FAILURE() << "no object " << path << " in the dump";
        return false;
    }
    // The AdMob records of app-open ads, by call.
    std::vector<std::string> AppOpenCalls() const {
        std::vector<std::string> calls;
        std::ifstream in(dir / "data" / "ads.jsonl");
        for (std::string line; std::getline(in, line);) {
            const json r = json::parse(line);
            if (r.value("network", "") == "admob" && r.value("format", "") == "app_open") calls.push_back(r["call"]);
        }
        return calls;
    }
    static int Count(const std::vector<std::string>& calls, const std::string& call) {
        return static_cast<int>(std::count(calls.begin(), calls.end(), call));
    }
};

TEST_F(LaunchCoverRun, TheFirstLaunchCoversTheTitleTheSecondShowsAnAppOpenAdAndHandsTheTitleBack) {
    // First launch: two seconds of cover; a tap on the sound switch under it
    // lands on the cover.
    ASSERT_EQ(Launch("at 0.5 tap-object " + std::string(kSound) + "\n"
                     "at 1.0 dump " + Path("first-covered.json") + "\n"
                     "at 2.3 dump " + Path("first-after.json") + "\n"
                     "at 2.4 quit\n"),
              0);
    const json covered = Load("first-covered.json"), after = Load("first-after.json");
    EXPECT_TRUE(Active(covered, kCover));
    EXPECT_TRUE(Active(covered, "Canvas/Title")) << "the title waits under the cover";
    EXPECT_FALSE(Active(after, kCover));
    EXPECT_TRUE(Active(after, "Canvas/Title")) << "and its own steps start only now";
    EXPECT_TRUE(Active(after, std::string(kSound) + "/SoundOn")) << "the tap under the cover reached nothing";
    EXPECT_FALSE(after["overlays"].contains("admob") && after["overlays"]["admob"].contains("fullScreen"));
    EXPECT_EQ(Count(AppOpenCalls(), "show"), 0) << "no ad on the first launch";
    EXPECT_EQ(Load("data/settings.json")[Vesperlin::AppOpenAdLoading::PP_TIMES_OPENED], 1);

    // Second launch: the ad loads within the cover's wait and shows over it;
    // the game stands still under the ad (two run seconds), then the cover
    // goes and the title takes a tap.
    ASSERT_EQ(Launch("at 1.6 dump " + Path("second-ad.json") + "\n"
                     "at 3.6 tap-object " + std::string(kSound) + "\n"
                     "at 3.8 dump " + Path("second-after.json") + "\n"
                     "at 3.9 quit\n"),
              0);
    const json ad = Load("second-ad.json"), back = Load("second-after.json");
    ASSERT_TRUE(ad["overlays"].contains("admob")) << ad["overlays"].dump();
    EXPECT_EQ(ad["overlays"]["admob"].value("fullScreen", ""), "app_open");
    EXPECT_TRUE(Active(ad, kCover)) << "the cover stays under the ad";
    EXPECT_FALSE(Active(back, kCover));
    EXPECT_TRUE(Active(back, "Canvas/Title"));
    EXPECT_TRUE(Active(back, std::string(kSound) + "/SoundOff")) << "the title took the tap";
    const auto calls = AppOpenCalls();
    EXPECT_EQ(Count(calls, "show"), 1);
    EXPECT_EQ(Count(calls, "close"), 1);
    EXPECT_EQ(Load("data/settings.json")[Vesperlin::AppOpenAdLoading::PP_TIMES_OPENED], 0)
        << "the count starts again after the launch with an ad";
}

}  // namespace
