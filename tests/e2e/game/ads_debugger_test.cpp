// The ad log overlay in the whole game, headless: with --ads-debugger the
// dressing room's screenshot shows the panel with the ads' lines in their
// formats' colours (the banner's cyan, the interstitial's green, the
// manager's white); without it there is no panel. The device has played long
// enough that ads are no longer held back, so the banner loads.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ads/AdsManager.h"
#include "game/Game.h"
#include "platform/app/Host.h"
#include "platform/render/Png.h"
#include "platform/sdk/Services.h"
#include "tests/platform/sdk/PictureKit.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr const char* kPanel = "AdsManagerDebugger(Clone)/SafeArea/Panel";
constexpr int kWidth = 1280, kHeight = 720;

class AdsDebuggerRun : public ::testing::Test {
protected:
    fs::path dir;
    void SetUp() override {
        dir = fs::path(::testing::TempDir()) / ("rosalume-ads-debugger-" + std::to_string(::getpid()));
        fs::remove_all(dir);
    }
    void TearDown() override {
        rl::Services::Reset();
        fs::remove_all(dir);
    }
    std::string Path(const std::string& name) const { return (dir / name).string(); }

    struct Seen {
        json dump;
        rl::TexturePtr shot;
    };
    // Six seconds in the dressing room: the screen and the scene as they are then.
    Seen Play(const std::string& name, bool debugger) {
        fs::create_directories(dir / name);
        std::ofstream(dir / name / "settings.json") << json{{Vesperlin::AdsManager::kPlayedTimeKey, 400}}.dump();
        const std::string data = Path(name), gallery = Path(name + "/gallery"), shot = "6:" + Path(name + "/shot.png"),
                          dump = "6:" + Path(name + "/dump.json");
        std::vector<const char*> argv{"rosalume", "--headless", "--quiet", "--scene", "PrincessGame",
                                      "--size", "1280x720", "--country", "ES", "--data-dir", data.c_str(),
                                      "--gallery", gallery.c_str(), "--screenshot-at", shot.c_str(),
                                      "--dump-at", dump.c_str(), "--seconds", "6.2"};
        if (debugger) argv.push_back("--ads-debugger");
        EXPECT_EQ(rl::app::Run(static_cast<int>(argv.size()), argv.data(), rosalume::Game()), 0);
        Seen seen;
        std::ifstream in(dir / name / "dump.json");
        EXPECT_TRUE(in) << "no dump";
        if (in) seen.dump = json::parse(in);
        std::string error;
        seen.shot = rl::LoadPngFile(Path(name + "/shot.png"), error);
        EXPECT_TRUE(seen.shot) << error;
        return seen;
    }
    static const json* Object(const json& dump, const std::string& path) {
        for (const json& o : dump["objects"])
            if (o.value("path", "") == path) return &o;
        return nullptr;
    }
    // Pixels of a colour inside a rectangle given in image pixels (top left
    // origin, as the dump gives them); a picture counts from the bottom.
    static int Pixels(const rl::TexturePtr& shot, const json& rect, rl::Color colour) {
        int n = 0;
        const int x0 = rect["x"].get<int>(), y0 = rect["y"].get<int>();
        const int x1 = x0 + rect["w"].get<int>(), y1 = y0 + rect["h"].get<int>();
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += rl::testing::Near(shot->GetPixel(x, kHeight - 1 - y), colour, 8.f / 255);
        return n;
    }
};

TEST_F(AdsDebuggerRun, TheSwitchShowsThePanelWithTheLinesInTheirFormatsColours) {
    const rl::Color cyan(0, 1, 1), green(0, 1, 0), white(1, 1, 1);

    const Seen on = Play("on", true);
    ASSERT_TRUE(on.shot);
    const json* panel = Object(on.dump, kPanel);
    ASSERT_TRUE(panel) << "no panel in the scene";
    EXPECT_TRUE((*panel)["activeInHierarchy"].get<bool>());
    const json* view = Object(on.dump, std::string(kPanel) + "/View");
    ASSERT_TRUE(view);
    const json area = (*view)["screenRect"];
    EXPECT_GT(area["w"].get<int>(), kWidth / 3) << area.dump();
    EXPECT_GT(area["h"].get<int>(), kHeight / 3) << area.dump();
    EXPECT_GT(Pixels(on.shot, area, cyan), 40) << "the banner's lines";
    EXPECT_GT(Pixels(on.shot, area, green), 40) << "the interstitial's lines";

    const Seen off = Play("off", false);
    ASSERT_TRUE(off.shot);
    for (const json& o : off.dump["objects"])
        EXPECT_EQ(o.value("path", "").rfind("AdsManagerDebugger", 0), std::string::npos) << o["path"];
    EXPECT_LT(Pixels(off.shot, area, cyan), 5) << "no lines where the panel would be";
    EXPECT_LT(Pixels(off.shot, area, green), 5);
    // The game has white of its own there; the stamps and the manager's lines
    // add plenty.
    EXPECT_GT(Pixels(on.shot, area, white), Pixels(off.shot, area, white) + 500);
}

}  // namespace
