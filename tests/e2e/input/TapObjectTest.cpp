#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/app/Host.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "platform/render/Camera.h"
#include "platform/render/Png.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

using namespace rl;
using nlohmann::json;

namespace {

namespace fs = std::filesystem;

bool g_built = false;

// Stops game time while the application is paused, as the engine itself
// will; counts the frames it is updated in (a paused engine updates nothing).
struct Freezer : Component {
    static inline int updates = 0;
    void Update() override {
        // Should the run not end while paused, it goes on after a while and
        // fails on the count instead of running for ever.
        if (++updates > 1200) Time::SetTimeScale(1);
    }
    void OnApplicationPause(bool paused) override { Time::SetTimeScale(paused ? 0.f : 1.f); }
};

// A dark screen with a red play button and a label counting its taps.
void BuildTapScene(Scene&) {
    g_built = true;
    GameObject::Create("Freezer")->AddComponent<Freezer>();
    GameObject* camObject = GameObject::Create("Main Camera");
    camObject->SetTag("MainCamera");
    camObject->transform().SetPosition({0, 0, -10});
    camObject->AddComponent<Camera>()->backgroundColor = Color::Rgb(0x202030);

    GameObject* root = CreateUiObject("Canvas", nullptr);
    auto* canvas = root->AddComponent<Canvas>();
    canvas->scaleMode = CanvasScaleMode::ScaleWithScreenSize;  // laid out at 1920x1080
    GameObject* play = CreateUiObject("Play", root);
    auto* rt = RectOf(*play);
    rt->SetAnchorsAndPivot({1, 0});
    rt->sizeDelta = {240, 180};
    rt->SetAnchoredPosition({-300, 150});
    play->AddComponent<Image>()->color = Color::Rgb(0xff0000);
    auto* button = play->AddComponent<Button>();

    GameObject* count = CreateUiObject("Count", root);
    RectOf(*count)->sizeDelta = {600, 120};
    auto* label = count->AddComponent<Text>();
    label->text = "taps 0";
    auto taps = std::make_shared<int>(0);
    button->onClick.Add(button, [label, taps] { label->text = "taps " + std::to_string(++*taps); });
}

class TapObjectRun : public ::testing::Test {
protected:
    TapObjectRun() {
        dir = fs::path(::testing::TempDir()) / ("rl_e2e_input_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        g_built = false;
    }
    ~TapObjectRun() override { fs::remove_all(dir); }

    int Run(const std::string& scriptText) {
        std::string script = (dir / "play.txt").string();
        std::ofstream(script) << scriptText;
        std::vector<std::string> args = {"rosalume", "--headless", "--quiet", "--size", "640x360",
                                         "--scene", "TapTest", "--data-dir", (dir / "data").string(),
                                         "--input", script};
        std::vector<const char*> argv;
        for (auto& a : args) argv.push_back(a.c_str());
        app::GameDefinition game;
        game.registerScenes = [] { SceneManager::Register("TapTest", BuildTapScene); };
        game.firstScene = "TapTest";
        return app::Run(static_cast<int>(argv.size()), argv.data(), game);
    }
    std::string P(const char* name) const { return (dir / name).string(); }

    fs::path dir;
};

json Object(const json& dump, const std::string& path) {
    for (auto& o : dump["objects"])
        if (o["path"] == path) return o;
    ADD_FAILURE() << "no " << path << " in the dump";
    return {};
}

TEST_F(TapObjectRun, TapsTheButtonAndTheDumpShowsTheEffectWhereTheScreenshotDoes) {
    int status = Run("at 0.2 dump " + P("before.json") + "\n" +
                     "at 0.5 tap-object Canvas/Play\n" +
                     "at 1 dump " + P("after.json") + "\n" +
                     "at 1 screenshot " + P("after.png") + "\n" +
                     "at 1.2 quit\n");
    ASSERT_EQ(status, 0);

    std::ifstream b(P("before.json")), a(P("after.json"));
    json before = json::parse(b), after = json::parse(a);
    EXPECT_EQ(Object(before, "Canvas/Count")["text"], "taps 0");
    EXPECT_EQ(Object(after, "Canvas/Count")["text"], "taps 1");
    EXPECT_NEAR(after["time"].get<double>(), 1.0, 1e-3);

    // 1920x1080 layout on a 640x360 view: a third. The button is 80x60, its
    // right edge 100 px from the view's, its bottom 50 px up.
    json r = Object(after, "Canvas/Play")["screenRect"];
    EXPECT_NEAR(r["x"].get<double>(), 640 - 100 - 80, 0.01);
    EXPECT_NEAR(r["y"].get<double>(), 360 - 50 - 60, 0.01);
    EXPECT_NEAR(r["w"].get<double>(), 80, 0.01);
    EXPECT_NEAR(r["h"].get<double>(), 60, 0.01);

    // The screenshot has the red button exactly there (image pixels, top left).
    std::string error;
    TexturePtr shot = LoadPngFile(P("after.png"), error);
    ASSERT_TRUE(shot) << error;
    ASSERT_EQ(shot->width(), 640);
    auto red = [&](int x, int y) {
        Color c = shot->GetPixel(x, shot->height() - 1 - y);  // texture rows run bottom up
        return c.r > 0.9f && c.g < 0.1f && c.b < 0.1f;
    };
    int x0 = static_cast<int>(r["x"].get<double>()), y0 = static_cast<int>(r["y"].get<double>());
    int x1 = x0 + 79, y1 = y0 + 59, cx = x0 + 40, cy = y0 + 30;
    EXPECT_TRUE(red(x0, cy) && red(x1, cy) && red(cx, y0) && red(cx, y1)) << "edges inside";
    EXPECT_FALSE(red(x0 - 1, cy) || red(x1 + 1, cy) || red(cx, y0 - 1) || red(cx, y1 + 1)) << "edges outside";
}

TEST_F(TapObjectRun, APausedRunStillPlaysItsScriptToTheEnd) {
    // No resume and no quit: the run ends ten script seconds in, as any
    // scripted run does, though game time stopped at the pause.
    Freezer::updates = 0;
    int status = Run("at 0.5 pause\nat 3 dump " + P("paused.json") + "\n");
    ASSERT_EQ(status, 0);
    std::ifstream in(P("paused.json"));
    EXPECT_NEAR(json::parse(in)["time"].get<double>(), 0.5, 1e-3) << "no game time passed in the pause";
    EXPECT_LE(Freezer::updates, 10 * 60 + 1) << "the run went on past the script's end";
}

TEST_F(TapObjectRun, UnknownObjectFailsTheRunNamingIt) {
    LogCapture log;
    int status = Run("at 0.2 tap-object Canvas/Stop\nat 0.5 dump " + P("never.json") + "\n");
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "play.txt:1: tap-object: no object at path 'Canvas/Stop'"));
    EXPECT_FALSE(fs::exists(P("never.json"))) << "the run stopped at the failure";
}

TEST_F(TapObjectRun, MalformedScriptExitsTwoBeforeAnythingRuns) {
    int status = Run("at 0 dump " + P("never.json") + "\nat 1 tap one two\n");
    EXPECT_EQ(status, 2);
    EXPECT_FALSE(g_built) << "no scene was built";
    EXPECT_FALSE(fs::exists(P("never.json")));
    EXPECT_FALSE(fs::exists(dir / "data")) << "nothing was written";
}

}  // namespace
