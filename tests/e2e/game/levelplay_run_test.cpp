// LevelPlay in the whole game, headless, in Russia with the default
// services: the network is chosen without any placement phases, the
// dressing room's banner loads and shows through LevelPlay, going back from
// a tray shows its interstitial, and each impression's revenue reaches the
// attribution service.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>

#include "ads/AdsManager.h"
#include "platform/engine/Engine.h"
#include "tests/e2e/game/GameRun.h"

namespace {

using nlohmann::json;
using Vesperlin::AdNetwork;
using Vesperlin::AdsManager;

class LevelPlayRunTest : public rosalume::testing::GameRun {};

TEST_F(LevelPlayRunTest, InRussiaTheBannerAndTheInterstitialComeThroughLevelPlayWithoutPhases) {
    // The order of times matters: the banner is read at 4 s, before a tray is opened, and the
    // second dump comes 0.6 s after the back tap, while the interstitial should still fill the
    // screen.
    std::ofstream(dir / "script.txt") << "at 4 dump " + Path("banner.json") + "\n"
                                         "at 4.2 tap-object MainCanvas/SafeArea/mainButtons/Open 1\n"
                                         "at 4.6 tap-object MainCanvas/SafeArea/backButtonSeleccion\n"
                                         "at 5.2 dump " + Path("interstitial.json") + "\n"
                                         "at 12 quit\n";
    // Stays empty if no frame ever finds a network selected, so the comparison after the run fails
    // then too.
    std::optional<AdNetwork> network;
    bool phaseSeen = false;
    rl::app::GameDefinition game = rosalume::Game();
    // The game's own function is copied first because the wrapper replaces it; calling
    // game.registerScenes from inside the wrapper would recurse without end.
    auto registerScenes = game.registerScenes;
    game.registerScenes = [&, registerScenes] {
        registerScenes();
        rl::Engine::Current().AddStageHook(rl::Stage::EndOfFrame, [&] {
            AdsManager* ads = AdsManager::Instance();
            // Frames before the manager exists or has chosen a network are skipped, so a phase
            // seen that early does not count.
            if (!ads || !ads->IsAdNetworkSelected()) return;
            network = ads->GetSelectedAdNetwork();
            // Latches: a phase in a single frame is enough to fail the test, while network keeps
            // the last frame's answer.
            phaseSeen |= ads->CurrentAdPhase().has_value();
        });
    };
    ASSERT_EQ(Play({"--headless", "--quiet", "--scene", "PrincessGame", "--size", "640x360", "--country", "RU",
                    "--data-dir", Path("data"), "--gallery", Path("gallery"), "--input", Path("script.txt")},
                   game),
              0);

    EXPECT_EQ(network, AdNetwork::LEVELPLAY);
    EXPECT_FALSE(phaseSeen) << "LevelPlay runs without placement phases";

    const json banner = Load("banner.json");
    // Must stop the test here, since indexing a const json by a missing key is undefined
    // behaviour.
    ASSERT_TRUE(banner["overlays"].contains("levelplay")) << banner["overlays"].dump();
    const json strip = banner["overlays"]["levelplay"]["banner"];
    ASSERT_TRUE(strip.is_object()) << "no banner on screen";
    // y counts down from the top, so a strip 50 pixels high would have to start at 310.
    EXPECT_EQ(strip["y"].get<int>() + strip["h"].get<int>(), 360) << "at the bottom of the view";
    EXPECT_FALSE(banner["overlays"].contains("admob") && banner["overlays"]["admob"].contains("banner"));
    EXPECT_EQ(Load("interstitial.json")["overlays"]["levelplay"].value("fullScreen", ""), "interstitial");

    // An empty format matches a record of any format, or one without that field.
    auto has = [&](const std::string& call, const std::string& format) {
        for (auto& r : Lines("ads.jsonl"))
            if (r.value("network", "") == "levelplay" && r.value("call", "") == call &&
                (format.empty() || r.value("format", "") == format))
                return true;
        return false;
    };
    EXPECT_TRUE(has("meta_data", ""));
    EXPECT_TRUE(has("init", ""));
    EXPECT_TRUE(has("load", "banner"));
    EXPECT_TRUE(has("show", "interstitial"));
    for (auto& r : Lines("ads.jsonl")) EXPECT_NE(r.value("network", ""), "admob") << r.dump();

    int revenue = 0;
    for (auto& r : Lines("attribution.jsonl")) {
        EXPECT_EQ(r["ad_platform"], "IronSource") << r.dump();
        EXPECT_EQ(r["currency"], "USD");
        ++revenue;
    }
    // Also guards the loop above, whose checks would pass on an empty file.
    EXPECT_GE(revenue, 2) << "the banner and the interstitial were each paid for";
}

}  // namespace
