// The game from its first scene, the maker's logo, on to the menu; then the
// title's timed steps, the language chosen and stored, and the sound switch
// remembered across runs. Those start on "MainMenu" itself: the logo hands
// over once the menu has loaded in the background, which takes the machine's
// time, and the title's steps are timed to the frame. The first title of a
// run waits under the launch cover, two seconds on a device without an
// app-open ad to show: the title's own steps start from there.
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/Game.h"
#include "platform/app/Host.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Scene.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

class GameRun : public ::testing::Test {
protected:
    fs::path dir;
    void SetUp() override {
        dir = fs::path(::testing::TempDir()) / ("rosalume-e2e-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
               std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    // `waitForMenu`: frames are held back a little while the logo stays past
    // its chime, so that the menu, prepared on a worker while the logo
    // shows, is ready within the run however busy the machine is (headless
    // frames pass much faster than real time, and the worker needs real time).
    int Run(std::vector<std::string> args, bool waitForMenu = false) {
        std::vector<const char*> argv{"rosalume", "--headless", "--quiet", "--data-dir"};
        std::string data = (dir / "data").string();
        argv.push_back(data.c_str());
        for (auto& a : args) argv.push_back(a.c_str());
        rl::app::GameDefinition game = rosalume::Game();
        if (waitForMenu) {
            auto registerScenes = game.registerScenes;
            game.registerScenes = [registerScenes] {
                registerScenes();
                rl::Engine::Current().AddStageHook(rl::Stage::Input, [] {
                    rl::Scene* scene = rl::SceneManager::ActiveScene();
                    if (scene && scene->name() == "Logo" && rl::Engine::Current().time() > 2.2)
                        std::this_thread::sleep_for(std::chrono::milliseconds(10));
                });
            };
        }
        return rl::app::Run(static_cast<int>(argv.size()), argv.data(), game);
    }
    std::string Path(const std::string& name) const { return (dir / name).string(); }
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
    void Script(const std::string& name, const std::string& text) const { std::ofstream(dir / name) << text; }
};

// How long the launch cover holds the first title of a run back.
constexpr double kCover = 2;
std::string At(double t) { return std::to_string(kCover + t); }

static bool InScene(const json& dump, const std::string& scene) {
    for (auto& s : dump["scenes"])
        if (s == scene) return true;
    return false;
}

// The logo stays at least as long as its chime (2.2 s) and then gives way to
// the menu, whose game manager stores the language; nothing on the way is
// an error. The menu is prepared on a worker while the logo shows, and
// headless game time runs by the frame, not by the clock: a slow build
// (a sanitizer's) on a busy machine keeps the logo for several game seconds,
// hence the long run and the frames held back while the logo waits.
TEST_F(GameRun, TheGameOpensOnTheLogoAndGoesOnToTheMenu) {
    ASSERT_EQ(Run({"--size", "320x180", "--seconds", "30", "--language", "Spanish", "--log", Path("run.log"), "--dump-at",
                   "0.8:" + Path("logo.json"), "--dump-at", "2.1:" + Path("late-logo.json"), "--dump-at",
                   "29.9:" + Path("menu.json")},
                  true),
              0);
    json logo = Load("logo.json"), lateLogo = Load("late-logo.json"), menu = Load("menu.json");
    EXPECT_TRUE(InScene(logo, "Logo")) << logo["scenes"].dump();
    EXPECT_TRUE(Active(logo, "Canvas/Logo/Mark"));
    EXPECT_TRUE(InScene(lateLogo, "Logo")) << "no earlier than the chime's end";
    EXPECT_TRUE(InScene(menu, "MainMenu")) << menu["scenes"].dump();
    EXPECT_FALSE(InScene(menu, "Logo"));
    EXPECT_EQ(Load("data/settings.json")["PPLANG"], 1) << "Spanish is stored as ES";

    std::ifstream in(dir / "run.log");
    std::string line, loads;
    while (std::getline(in, line)) {
        EXPECT_EQ(line.find("[error]"), std::string::npos) << line;
        if (auto at = line.find("SceneManager: loaded '"); at != std::string::npos) loads += line.substr(at + 21) + " ";
    }
    EXPECT_EQ(loads, "'Logo' 'MainMenu' ");
}

TEST_F(GameRun, TitleGivesWayToTheSelectionMenuAndTheLanguageIsStored) {
    ASSERT_EQ(Run({"--scene", "MainMenu", "--seconds", At(2.2), "--language", "Spanish", "--dump-at",
                   At(1.25) + ":" + Path("title.json"), "--dump-at", At(1.9) + ":" + Path("menu.json")}),
              0);
    json title = Load("title.json"), menu = Load("menu.json");
    EXPECT_TRUE(Active(title, "Canvas/Title"));
    EXPECT_FALSE(Active(title, "Canvas/SelectionMenu"));
    EXPECT_FALSE(Active(menu, "Canvas/Title"));
    EXPECT_TRUE(Active(menu, "Canvas/SelectionMenu"));
    json settings = Load("data/settings.json");
    EXPECT_EQ(settings["PPLANG"], 1) << "Spanish is stored as ES";
}

TEST_F(GameRun, AGermanDeviceStartsInEnglishAndTheStoredLanguageWinsLater) {
    ASSERT_EQ(Run({"--scene", "MainMenu", "--seconds", "0.2", "--language", "German"}), 0);
    EXPECT_EQ(Load("data/settings.json")["PPLANG"], 0);
    ASSERT_EQ(Run({"--scene", "MainMenu", "--seconds", "0.2", "--language", "Russian"}), 0);
    EXPECT_EQ(Load("data/settings.json")["PPLANG"], 0) << "the first choice is kept";
}

TEST_F(GameRun, SoundSwitchedOffIsRememberedByTheNextRun) {
    Script("toggle.txt", "at " + At(0.3) + " tap-object Canvas/Title/SafeArea/Sound\nat " + At(0.5) + " dump " +
                             Path("after-tap.json") + "\nat " + At(0.6) + " quit\n");
    ASSERT_EQ(Run({"--scene", "MainMenu", "--input", Path("toggle.txt")}), 0);
    json afterTap = Load("after-tap.json");
    EXPECT_TRUE(Active(afterTap, "Canvas/Title/SafeArea/Sound/SoundOff"));
    EXPECT_FALSE(Active(afterTap, "Canvas/Title/SafeArea/Sound/SoundOn"));
    EXPECT_EQ(Load("data/settings.json")["PP_SOUND"], 0);

    ASSERT_EQ(Run({"--scene", "MainMenu", "--seconds", "0.3", "--dump-at", "0.1:" + Path("second-run.json")}), 0);
    json second = Load("second-run.json");
    EXPECT_TRUE(Active(second, "Canvas/Title/SafeArea/Sound/SoundOff"))
        << "the title starts with the sound-off face, under the cover too";
    EXPECT_FALSE(Active(second, "Canvas/Title/SafeArea/Sound/SoundOn"));
}

TEST_F(GameRun, ChoosingAPrincessLoadsTheDressingRoomAndBackSkipsTheTitle) {
    Script("play.txt",
           // once the row has glided in and the fade has cleared
           "at " + At(4.3) + " tap-object Canvas/SelectionMenu/Princesses/Content/Princess 0/Button\n"
           "at " + At(5.7) + " dump " + Path("dressing.json") + "\n"
           "at " + At(6.2) + " tap-object MainCanvas/SafeArea/backButtonSeleccion\n"
           "at " + At(7.9) + " dump " + Path("back.json") + "\n"
           "at " + At(8.0) + " quit\n");
    ASSERT_EQ(Run({"--scene", "MainMenu", "--input", Path("play.txt")}), 0);
    json dressing = Load("dressing.json");
    bool inDressingRoom = false;
    for (auto& s : dressing["scenes"]) inDressingRoom |= s.dump().find("PrincessGame") != std::string::npos;
    EXPECT_TRUE(inDressingRoom) << dressing["scenes"].dump();
    json back = Load("back.json");
    EXPECT_TRUE(Active(back, "Canvas/SelectionMenu")) << "coming back opens the selection menu at once";
    EXPECT_FALSE(Active(back, "Canvas/Title"));
}

// A paused game stands still: five script seconds of pause pass no game
// time and run none of the title's timed steps, and taps meant for the game
// do not reach it; resumed, it goes on from where it stopped.
TEST_F(GameRun, APausedRunStandsStillAndResumesWhereItStopped) {
    Script("pause.txt", "at " + At(0.5) + " pause\n"
                        "at " + At(3) + " tap-object Canvas/Title/SafeArea/Sound\n"
                        "at " + At(5.5) + " dump " + Path("paused.json") + "\n"
                        "at " + At(6) + " resume\n"
                        "at " + At(6.5) + " dump " + Path("resumed.json") + "\n"
                        "at " + At(8) + " dump " + Path("later.json") + "\n"
                        "at " + At(8.1) + " quit\n");
    ASSERT_EQ(Run({"--scene", "MainMenu", "--input", Path("pause.txt")}), 0);
    json paused = Load("paused.json"), resumed = Load("resumed.json"), later = Load("later.json");
    EXPECT_NEAR(paused["time"].get<double>(), kCover + 0.5, 0.02);
    EXPECT_TRUE(Active(paused, "Canvas/Title")) << "the title's 1.3 s step waits for game time";
    EXPECT_TRUE(Active(paused, "Canvas/Title/SafeArea/Sound/SoundOn")) << "a tap while paused is not the game's";
    EXPECT_NEAR(resumed["time"].get<double>(), kCover + 1.0, 0.02);
    EXPECT_TRUE(Active(resumed, "Canvas/Title"));
    EXPECT_NEAR(later["time"].get<double>(), kCover + 2.5, 0.02);
    EXPECT_FALSE(Active(later, "Canvas/Title"));
    EXPECT_TRUE(Active(later, "Canvas/SelectionMenu"));
}

}  // namespace
