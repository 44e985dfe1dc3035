// The monkey on a small game of its own: it finds every scene without being
// told, replays a seed exactly, and each kind of fault it watches for fails
// the run, naming the check and the scene.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "platform/app/Host.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Time.h"
#include "platform/render/Camera.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

using namespace rl;

namespace {

namespace fs = std::filesystem;

// What a tap on the toy does wrong.
enum class Fault { None, KeepsObjects, KeepsMemory, LogsError };
Fault g_fault = Fault::None;
std::vector<std::vector<char>> g_kept;
std::vector<std::string> g_built;

// Application events as every scene's witness saw them (one witness is
// loaded at a time).
struct AppEvents {
    int paused = 0, resumed = 0, focusLost = 0, focusGained = 0;
} g_app;

struct Witness : Component {
    void OnApplicationPause(bool paused) override { ++(paused ? g_app.paused : g_app.resumed); }
    void OnApplicationFocus(bool focused) override { ++(focused ? g_app.focusGained : g_app.focusLost); }
};

Button* AddButton(GameObject* canvas, const char* name, Vec2 anchor, Vec2 size) {
    GameObject* g = CreateUiObject(name, canvas);
    auto* rt = RectOf(*g);
    rt->SetAnchorsAndPivot(anchor);
    rt->sizeDelta = size;
    g->AddComponent<Image>()->color = Color::Rgb(0xe04080);
    return g->AddComponent<Button>();
}

GameObject* BuildRoom(const char* name) {
    g_built.push_back(name);
    GameObject* cam = GameObject::Create("Main Camera");
    cam->SetTag("MainCamera");
    cam->transform().SetPosition({0, 0, -10});
    cam->AddComponent<Camera>();
    cam->AddComponent<Witness>();
    GameObject* canvas = CreateUiObject("Canvas", nullptr);
    canvas->AddComponent<Canvas>()->scaleMode = CanvasScaleMode::ScaleWithScreenSize;
    return canvas;
}

// A big toy in the middle, which sparkles and stops at each tap, and a
// door to the garden in a corner. A freshly loaded room has no sparkle: a
// tap that landed on it while it is measured would count as a leak.
void BuildToyRoom(Scene&) {
    GameObject* canvas = BuildRoom("ToyRoom");
    Button* toy = AddButton(canvas, "Toy", {0.5f, 0.5f}, {900, 600});
    toy->onClick.Add(toy, [toy] {
        GameObject& g = toy->gameObject();
        if (g.children().empty()) GameObject::Create("Sparkle", &g);
        else Destroy(g.children().front().get());
        switch (g_fault) {
            case Fault::None: break;
            case Fault::KeepsObjects: DontDestroyOnLoad(GameObject::Create("Keepsake")); break;
            case Fault::KeepsMemory: g_kept.emplace_back(4 << 20, 'x'); break;
            case Fault::LogsError: Log::Error("ToyRoom: the toy broke"); break;
        }
    });
    Button* door = AddButton(canvas, "Door", {1, 1}, {300, 300});
    door->onClick.Add(door, [] { SceneManager::LoadScene("Garden"); });
}

void BuildGarden(Scene&) {
    GameObject* canvas = BuildRoom("Garden");
    Button* back = AddButton(canvas, "Back", {0, 1}, {300, 300});
    back->onClick.Add(back, [] { SceneManager::LoadScene("ToyRoom"); });
}

// A porch that shows for half a second and then goes on to the toy room by
// itself, as a logo does.
bool g_withPorch = false;
struct GoesOn : Component {
    float left = 0.5f;
    GoesOn() { UseUpdate(); }
    void Update() override {
        left -= Time::deltaTime();
        if (left <= 0 && left + Time::deltaTime() > 0) SceneManager::LoadScene("ToyRoom");
    }
};
void BuildPorch(Scene&) {
    GameObject* canvas = BuildRoom("Porch");
    canvas->AddComponent<GoesOn>();
}

struct Outcome {
    int status;
    std::string out, err;
};

class MonkeyRun : public ::testing::Test {
protected:
    MonkeyRun() {
        dir = fs::path(::testing::TempDir()) / ("rl_e2e_monkey_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        // The monkey's scratch folder goes where these tests can see it.
        const char* old = std::getenv("TMPDIR");
        if (old) oldTmp = old;
        setenv("TMPDIR", dir.c_str(), 1);
        g_fault = Fault::None;
        g_withPorch = false;
        g_built.clear();
        g_app = {};
    }
    ~MonkeyRun() override {
        if (oldTmp.empty()) unsetenv("TMPDIR");
        else setenv("TMPDIR", oldTmp.c_str(), 1);
        fs::remove_all(dir);
        g_kept.clear();
    }

    Outcome Run(const std::string& seed) {
        std::vector<std::string> args = {"rosalume", "--quiet", "--size", "320x180", "--monkey", seed,
                                         "--monkey-frames", "600"};
        std::vector<const char*> argv;
        for (auto& a : args) argv.push_back(a.c_str());
        app::GameDefinition game;
        game.registerScenes = [] {
            SceneManager::Register("ToyRoom", BuildToyRoom);
            SceneManager::Register("Garden", BuildGarden);
            if (g_withPorch) SceneManager::Register("Porch", BuildPorch);
        };
        game.firstScene = "ToyRoom";
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        Outcome o;
        o.status = app::Run(static_cast<int>(argv.size()), argv.data(), game);
        o.out = ::testing::internal::GetCapturedStdout();
        o.err = ::testing::internal::GetCapturedStderr();
        return o;
    }

    std::vector<fs::path> ScratchFolders() const {
        std::vector<fs::path> out;
        for (auto& e : fs::directory_iterator(dir))
            if (e.path().filename().string().starts_with("rosalume-monkey-")) out.push_back(e.path());
        return out;
    }

    fs::path dir;
    std::string oldTmp;
};

std::string LineWith(const std::string& text, const std::string& start) {
    std::smatch m;
    std::regex line("(^|\n)(" + start + "[^\n]*)");
    return std::regex_search(text, m, line) ? m[2].str() : std::string();
}

TEST_F(MonkeyRun, PlaysEverySceneAndASeedReplaysItsInputExactly) {
    Outcome first = Run("11");
    ASSERT_EQ(first.status, 0) << first.out << first.err;
    EXPECT_EQ(LineWith(first.out, "monkey: seed 11,"), "monkey: seed 11, 600 frames per scene at 60 fps, 320x180 view; scenes: Garden, ToyRoom")
        << "the seed comes first, and every registered scene but the host's empty one";
    EXPECT_NE(first.out.find("monkey: passed"), std::string::npos);
    // Each scene was built for its visit, its run and both measuring points.
    for (const char* scene : {"ToyRoom", "Garden"})
        EXPECT_GE(std::count(g_built.begin(), g_built.end(), scene), 4) << scene;
    EXPECT_TRUE(ScratchFolders().empty()) << "a clean run leaves no files";
    // Whatever took the app away gave it back.
    EXPECT_GT(g_app.paused + g_app.focusLost, 0);
    EXPECT_EQ(g_app.resumed, g_app.paused);
    EXPECT_EQ(g_app.focusGained, g_app.focusLost);

    std::string acts = LineWith(first.out, "monkey: acts:"), fingerprint = LineWith(first.out, "monkey: [0-9]+ input events");
    ASSERT_FALSE(acts.empty()) << first.out;
    EXPECT_NE(acts.find("button-tap"), std::string::npos);
    Outcome again = Run("11");
    ASSERT_EQ(again.status, 0) << again.out << again.err;
    EXPECT_EQ(LineWith(again.out, "monkey: acts:"), acts);
    EXPECT_EQ(LineWith(again.out, "monkey: [0-9]+ input events"), fingerprint);

    Outcome other = Run("12");
    ASSERT_EQ(other.status, 0) << other.out << other.err;
    EXPECT_NE(LineWith(other.out, "monkey: [0-9]+ input events"), fingerprint);
}

// A scene that always goes on to another by itself has no resting state to
// measure: it is played, its log checked, and the run still passes.
TEST_F(MonkeyRun, ASceneThatHandsOverByItselfPassesThrough) {
    g_withPorch = true;
    Outcome o = Run("11");
    ASSERT_EQ(o.status, 0) << o.out << o.err;
    EXPECT_NE(o.out.find("monkey: Porch hands over to 'ToyRoom' by itself; its memory is not compared"),
              std::string::npos)
        << o.out;
    EXPECT_NE(LineWith(o.out, "monkey: Porch +\\(passes through"), "") << o.out;
    EXPECT_NE(o.out.find("monkey: passed"), std::string::npos);
}

TEST_F(MonkeyRun, EachFaultFailsItsCheckNamingTheScene) {
    struct Case {
        Fault fault;
        const char* says;
    };
    const Case cases[] = {
        {Fault::KeepsObjects, "FAILED objects check: 'ToyRoom' holds"},
        {Fault::KeepsMemory, "FAILED memory check: 'ToyRoom' ends its run with"},
        {Fault::LogsError, "FAILED log check: in the warm-up of 'ToyRoom': error logged"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        g_fault = c.fault;
        Outcome o = Run("11");
        g_kept.clear();
        EXPECT_EQ(o.status, 1);
        EXPECT_NE(o.err.find(c.says), std::string::npos) << o.err;
        EXPECT_NE(o.out.find("monkey: FAILED ("), std::string::npos) << o.out;
        // The failed run's files stay for a look, and the summary says where.
        auto kept = ScratchFolders();
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_NE(o.out.find(kept.front().string()), std::string::npos) << o.out;
        fs::remove_all(kept.front());
    }
}

}  // namespace
