/*
 * Plays input scripts against a running engine with a small user interface and checks what they do
 * to the widgets, the host and the files written. A test hands script text to Play, which parses
 * it and installs a player; stepping the engine then lets the player feed Input or call the host
 * when a command is due. Scripts give points in image pixels with y downwards, while Input and the
 * widgets count y upwards in a picture 720 high. The last tests check the script's clock by itself
 * and the JSON text of the scene dump.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "platform/engine/Engine.h"
#include "platform/engine/Time.h"
#include "platform/input/Input.h"
#include "platform/input/InputScript.h"
#include "platform/input/SceneDump.h"
#include "platform/physics2d/Collider2D.h"
#include "platform/render/Camera.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"

using namespace rl;
using nlohmann::json;

namespace {

// One frame. Thirty of them make half a second, so the round times in the scripts fall on frame
// boundaries.
constexpr float kStep = 1.f / 60;

// Stands in for the program around the engine and just records what it is asked. A non-empty
// shotError makes Screenshot refuse with that text. Fail stops nothing here; stopping is left to
// the player.
struct FakeHost : ScriptHost {
    std::vector<std::string> shots, failures;
    int quits = 0, lowMemory = 0;
    std::string shotError;
    bool Screenshot(const std::string& path, std::string& error) override {
        if (!shotError.empty()) {
            error = shotError;
            return false;
        }
        shots.push_back(path);
        return true;
    }
    void Quit() override { ++quits; }
    void LowMemory() override { ++lowMemory; }
    void Fail(const std::string& message) override { failures.push_back(message); }
};

// A script that does not parse is reported as a test failure, and an empty one is returned so that
// the test can go on. The name play.txt is what the failure messages below begin with.
InputScript Script(const std::string& text) {
    std::string error;
    auto s = InputScript::ParseText("play.txt", text, error);
    EXPECT_TRUE(s) << error;
    return s ? *s : InputScript{};
}

// A file that cannot be opened gives an empty string, which json::parse then rejects with an
// exception.
std::string Slurp(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// An overlay canvas with a play button that counts its taps in a label.
class Player : public ::testing::Test {
protected:
    Player() {
        // Run time then advances by the step and not by the machine's clock, so RunUntil gives the
        // same number of frames on a fast or a slow machine.
        engine.SetRealtimeFromSteps(true);  // as a headless run
        Input::Install(engine);
        GameObject* root = GameObject::Create("Canvas");
        root->AddComponent<RectTransform>();
        canvas = root->AddComponent<Canvas>();
        GameObject* menu = CreateUiObject("Menu", root);
        // The menu fills the canvas, so the button's anchors below are measured from the corners
        // of the whole picture.
        RectOf(*menu)->Stretch();
        GameObject* play = CreateUiObject("Play Button", menu);
        auto* rt = RectOf(*play);
        rt->SetAnchorsAndPivot({0, 1});  // top left, 40 px in: image pixels 40..160
        rt->sizeDelta = {120, 120};
        // The negative y moves it down from the top edge. Its centre is 40 + 60 = 100 from the
        // left and the top, which is why the scripts tap at 100 100.
        rt->SetAnchoredPosition({40, -40});
        play->AddComponent<Image>();
        button = play->AddComponent<Button>();
        label = CreateUiObject("Count", menu)->AddComponent<Text>();
        label->text = "0";
        // The count goes into a label so that a dump can show whether a tap has taken effect.
        button->onClick.Add(this, [this] { label->text = std::to_string(++taps); });
        dir = std::filesystem::path(::testing::TempDir()) / ("rl_player_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
    }
    ~Player() override {
        // The player goes first, while the engine and Input that it works on are still there.
        player.reset();
        Input::Uninstall();
        std::filesystem::remove_all(dir);
    }
    void Play(const std::string& text) {
        // A second call replaces the earlier player. Times in the new script still count from the
        // start of the run, not from this call; those already past are due at once.
        player = std::make_unique<ScriptPlayer>(Script(text));
        player->Install(engine, host);
    }
    // Run time, as the host counts it: it goes on while the game is paused.
    void RunUntil(double seconds) {
        while (engine.realtime() + 1e-6 < seconds) engine.Step(kStep);
    }

    // Declared first and so destroyed last, after the player and the host.
    Engine engine;
    Canvas* canvas = nullptr;
    Button* button = nullptr;
    Text* label = nullptr;
    int taps = 0;
    FakeHost host;
    std::unique_ptr<ScriptPlayer> player;
    std::filesystem::path dir;
};

TEST_F(Player, CommandsRunInTheFrameTheirTimeIsReached) {
    Play("at 0.5 down 100 100\nat 1 up 100 100\n");
    // Without this flag the test would pass if the press never came, as the checks sit inside an
    // if.
    bool sawDown = false;
    while (engine.time() < 1.2) {
        engine.Step(kStep);
        if (Input::GetPointerDown()) {
            // The margin of 0.001 is far below a frame of about 0.017, so being one frame early or
            // late fails.
            EXPECT_NEAR(engine.time(), 0.5, 1e-3) << "down in the wrong frame";
            EXPECT_EQ(Input::pointerPosition(), (Vec2{100, 620})) << "image pixels are flipped to the screen's y";
            sawDown = true;
        }
        if (Input::GetPointerUp()) {
            EXPECT_NEAR(engine.time(), 1.0, 1e-3);
        }
    }
    EXPECT_TRUE(sawDown);
    EXPECT_TRUE(player->finished());
}

TEST_F(Player, TapObjectTapsTheCentreOfTheObjectNow) {
    // The first two taps land on the same spot, once by name and once by position. The third at
    // 300, 300 is outside the button, which ends at 160.
    Play("at 0.1 tap-object Canvas/Menu/Play Button\nat 0.5 tap 100 100\nat 0.8 tap 300 300\n");
    RunUntil(1);
    EXPECT_EQ(taps, 2) << "the object tap and the tap at its image position; not the one beside it";
    EXPECT_TRUE(host.failures.empty());

    // The button moved: tap-object finds it where it is at that moment.
    RectOf(button->gameObject())->SetAnchoredPosition({600, -400});
    // The run stands at 1 second, so this tap is 0.2 seconds away. The button's centre is now at
    // 660, 460 in image pixels.
    Play("at 1.2 tap-object Canvas/Menu/Play Button\n");
    RunUntil(1.5);
    EXPECT_EQ(taps, 3);
}

TEST_F(Player, TapObjectFailsNamingAnUnknownOrHiddenObject) {
    struct Case {
        const char* script;
        const char* message;
    };
    const Case cases[] = {
        {"\nat 0 tap-object Canvas/Menu/Stop Button\nat 0.2 tap 100 100\n",
         "play.txt:2: tap-object: no object at path 'Canvas/Menu/Stop Button'"},
        {"at 0 tap-object Canvas/Menu/Count[1]\n", "play.txt:1: tap-object: no object at path 'Canvas/Menu/Count[1]'"},
        {"at 0 tap-object Canvas/Menu\nat 0 tap-object Canvas/Menu/Play Button\n",
         "play.txt:2: tap-object: the object at 'Canvas/Menu/Play Button' is not active"},
    };
    for (const Case& c : cases) {
        // The host is shared by all rounds, so old messages have to go before the count is
        // checked.
        host.failures.clear();
        // The expected message decides whether the button is hidden; the other rounds switch it on
        // again.
        bool hide = std::string(c.message).find("not active") != std::string::npos;
        button->gameObject().SetActive(!hide);
        Play(c.script);
        // The engine has moved on since the earlier rounds, so the end is set from now. From the
        // second round on, 'at 0' lies in the past and is still carried out.
        RunUntil(engine.time() + 0.5);
        ASSERT_EQ(host.failures.size(), 1u) << c.script;
        EXPECT_EQ(host.failures[0], c.message);
        EXPECT_TRUE(player->failed());
        EXPECT_TRUE(player->finished()) << "the player stops after a failure";
    }
    EXPECT_EQ(taps, 0) << "nothing after a failed command runs";
}

TEST_F(Player, ScriptedDragScrollsAView) {
    GameObject* view = CreateUiObject("View", &canvas->gameObject());
    // Anchored at the bottom left, the view covers screen x 0 to 600 and y 0 to 200.
    RectOf(*view)->SetAnchorsAndPivot({0, 0});
    RectOf(*view)->SetSizeDelta({600, 200});
    view->AddComponent<Image>();
    auto* scroll = view->AddComponent<ScrollRect>();
    scroll->vertical = false;
    // Without inertia the content stops with the finger, so its final place can be worked out from
    // the path alone.
    scroll->inertia = false;
    GameObject* content = CreateUiObject("Content", view);
    RectOf(*content)->SetAnchorsAndPivot({0, 0});
    // The content is 1400 wider than the view, so the drag of 400 does not run into its end.
    RectOf(*content)->SetSizeDelta({2000, 200});
    scroll->content = RectOf(*content);
    // Image y 620 is screen y 100, inside the view.
    Play("at 0.2 drag 500 620 100 620 0.5\n");
    // Half of the drag's 0.5 seconds has passed, about 200 pixels. The bound of -50 just shows
    // that the finger moves gradually and does not jump at the end.
    RunUntil(0.45);
    EXPECT_TRUE(Input::GetPointer());
    float midway = RectOf(*content)->anchoredPosition.x;
    EXPECT_LT(midway, -50);
    RunUntil(1);
    EXPECT_FALSE(Input::GetPointer());
    // The lift comes at the drag's end point: image y 620 is 720 - 620 = 100.
    EXPECT_EQ(Input::pointerPosition(), (Vec2{100, 100}));
    // All of the 400 pixels but the first frame's step (30 frames of 13.3),
    // which crossed the drag threshold before the drag began.
    EXPECT_NEAR(RectOf(*content)->anchoredPosition.x, -400 + 400.f / 30, 0.5f);
    EXPECT_LT(RectOf(*content)->anchoredPosition.x, midway);
}

TEST_F(Player, ScriptedWheelScrollsTheViewUnderIt) {
    GameObject* view = CreateUiObject("View", &canvas->gameObject());
    RectOf(*view)->SetAnchorsAndPivot({1, 0});
    RectOf(*view)->SetSizeDelta({400, 400});
    view->AddComponent<Image>();
    auto* scroll = view->AddComponent<ScrollRect>();
    scroll->horizontal = false;
    GameObject* content = CreateUiObject("Content", view);
    RectOf(*content)->SetAnchorsAndPivot({0, 0});
    RectOf(*content)->SetSizeDelta({400, 2000});
    scroll->content = RectOf(*content);
    // Starts halfway through the 1600 units of hidden content, so a turn either way has room to
    // show.
    scroll->SetNormalizedPosition({0, 0.5f});
    const float start = RectOf(*content)->anchoredPosition.y;
    // The view covers image pixels 880..1280 across, 320..720 down.
    Play("at 0.2 scroll 1000 500 -1.5\nat 0.4 scroll 100 500 5\n");
    // The first turn at x 1000 is inside the view. Negative steps raise the content's y, by 1.5
    // times the view's own sensitivity.
    RunUntil(0.3);
    EXPECT_FLOAT_EQ(RectOf(*content)->anchoredPosition.y, start + 1.5f * scroll->scrollSensitivity)
        << "turned towards the user: what lies below comes into view";
    EXPECT_EQ(Input::pointerPosition(), (Vec2{1000, 220}));
    RunUntil(0.5);
    // The second turn is at x 100, left of the view's edge at 880, so the content stays exactly
    // where the first turn put it.
    EXPECT_FLOAT_EQ(RectOf(*content)->anchoredPosition.y, start + 1.5f * scroll->scrollSensitivity)
        << "the turn over the button missed the view";
    EXPECT_EQ(taps, 0);
}

TEST_F(Player, DumpsScreenshotsAndQuitRunAfterTheFrameIsDrawn) {
    // The space in the name checks that the path reaches the file system whole.
    std::string dump = (dir / "after tap.json").string();
    std::string shot = (dir / "shot.png").string();
    Play("at 0 tap-object Canvas/Menu/Play Button\nat 0.3 dump " + dump + "\nat 0.3 screenshot " + shot +
         "\nat 0.3 low-memory\nat 0.4 quit\n");
    // Stops between the commands at 0.3 and the quit at 0.4, so that each group can be seen
    // separately.
    RunUntil(0.35);
    EXPECT_EQ(host.shots, (std::vector<std::string>{shot}));
    EXPECT_EQ(host.lowMemory, 1);
    EXPECT_EQ(host.quits, 0);
    json j = json::parse(Slurp(dump));
    // Needed because the loop checks nothing if the label is missing from the dump.
    bool found = false;
    for (auto& o : j["objects"])
        if (o["path"] == "Canvas/Menu/Count") {
            EXPECT_EQ(o["text"], "1") << "the dump shows the click's effect";
            found = true;
        }
    EXPECT_TRUE(found);
    RunUntil(0.5);
    EXPECT_EQ(host.quits, 1);
    EXPECT_TRUE(player->finished());
}

TEST_F(Player, FilesThatCannotBeWrittenFailTheRun) {
    // The host's text has to come back in the player's message, after the script line and the file
    // name.
    host.shotError = "no renderer";
    Play("at 0 screenshot a.png\n");
    RunUntil(0.1);
    ASSERT_EQ(host.failures.size(), 1u);
    EXPECT_EQ(host.failures[0], "play.txt:1: screenshot a.png not written: no renderer");

    host.failures.clear();
    // A plain file stands where the path needs a folder. That fails for every user, root included,
    // which taking away permissions would not.
    std::ofstream((dir / "plain file").string()) << "x";
    std::string missing = (dir / "plain file" / "d.json").string();  // a folder that cannot be made
    Play("at 0.2 dump " + missing + "\n");
    RunUntil(0.3);
    ASSERT_EQ(host.failures.size(), 1u);
    // Just the beginning is compared, because the rest is the reason for the failure and may
    // differ between systems.
    EXPECT_EQ(host.failures[0].rfind("play.txt:1: dump " + missing + " not written: ", 0), 0u) << host.failures[0];
    EXPECT_FALSE(std::filesystem::exists(missing));
}

// Notes the back key and the application's focus and pause, with the time.
struct AppProbe : Component {
    std::vector<std::string> seen;
    AppProbe() { UseUpdate(); }
    void Update() override {
        // Input offers the back key as a state that lasts one frame, so it has to be asked for in
        // every frame; focus and pause arrive as calls.
        if (Input::GetBackDown()) seen.push_back(fmt("back", Time::time()));
    }
    void OnApplicationFocus(bool f) override { seen.push_back(fmt(f ? "focus" : "unfocus", Time::time())); }
    void OnApplicationPause(bool p) override { seen.push_back(fmt(p ? "pause" : "resume", Time::time())); }
    // The time is rounded to tenths of a second, so 0.517 and 0.5 both give 5 and a frame's
    // difference does not matter.
    static std::string fmt(const char* what, float t) { return std::string(what) + "@" + std::to_string(std::lround(t * 10)); }
};

TEST_F(Player, KeysFocusPauseAndLowMemoryArriveAtTheirTimes) {
    auto* probe = GameObject::Create("probe")->AddComponent<AppProbe>();
    Play("at 0.1 key back\nat 0.2 focus lost\nat 0.3 pause\nat 0.4 resume\nat 0.5 focus gained\n"
         "at 0.6 key back\nat 0.6 key back\nat 0.7 low-memory\n");
    RunUntil(0.65);
    // Low memory goes to the host and leaves no entry in the probe; at 0.65 it is not yet due.
    EXPECT_EQ(host.lowMemory, 0);
    RunUntil(0.8);
    EXPECT_EQ(host.lowMemory, 1);
    // Game time stands still from the pause to the resume, so what follows
    // comes a tenth of a game second earlier than its script time. Two backs
    // at once are two presses, in two frames (both round to 0.5).
    EXPECT_EQ(probe->seen, (std::vector<std::string>{"back@1", "unfocus@2", "pause@3", "resume@3", "focus@4",
                                                     "back@5", "back@5"}));
}

// ---- the script's own clock ----

TEST(ScriptClock, MovesWithTheGameAndWithRealTimeWhileTheGameStandsStill) {
    // The first two are the clocks' readings passed in; scriptTime is what the script's clock must
    // then show.
    struct Reading {
        double unscaled, real, scriptTime;
    };
    struct Case {
        const char* name;
        Reading start;
        std::vector<Reading> frames;
    };
    // A frame adds the unscaled step if there was one, and otherwise the step of real time. In the
    // paused case unscaled time stays at 0.5 while real time goes from 0.5 to 1.5, so the script
    // goes from 0.5 to 1.5. In the slow case 0.1 is added although 0.5 seconds really passed.
    const Case cases[] = {
        {"headless frames: the unscaled steps, however fast real time goes",
         {0, 0, 0}, {{0.25, 0.001, 0.25}, {0.5, 0.002, 0.5}, {0.75, 0.003, 0.75}}},
        {"a paused application: unscaled time stands, real time carries the script on",
         {0, 0, 0}, {{0.5, 0.5, 0.5}, {0.5, 1.5, 1.5}, {0.5, 2, 2}, {0.75, 2.25, 2.25}}},
        {"a slow windowed frame: the game's clamped step, not the real one",
         {0, 0, 0}, {{0.1, 0.5, 0.1}, {0.2, 0.6, 0.2}}},
        {"started mid-run: from the unscaled time of the start",
         {10, 3, 10}, {{10.5, 3.5, 10.5}}},
        {"a frame of no time at all",
         {1, 1, 1}, {{1, 1, 1}, {1.25, 1.25, 1.25}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptClock clock;
        clock.Start(c.start.unscaled, c.start.real);
        EXPECT_DOUBLE_EQ(clock.now(), c.start.scriptTime);
        // Each call measures from the one before, so the readings have to be passed in order.
        for (const Reading& r : c.frames) EXPECT_DOUBLE_EQ(clock.Advance(r.unscaled, r.real), r.scriptTime);
    }
}

// Stops game time while the application is paused (as a time scale of 0).
struct Freezer : Component {
    std::vector<std::string> seen;
    const ScriptPlayer* player = nullptr;
    void OnApplicationPause(bool paused) override {
        // A scale of 0 stops game time, so the two times recorded next drift apart until the
        // resume.
        Time::SetTimeScale(paused ? 0.f : 1.f);
        seen.push_back(fmt::format("{} at script {:.2f}, game {:.2f}", paused ? "pause" : "resume", player->now(),
                                   Time::time()));
    }
};

TEST_F(Player, ScriptTimeGoesOnWhileGameTimeStands) {
    auto* freezer = GameObject::Create("freezer")->AddComponent<Freezer>();
    std::string shot = (dir / "paused.png").string();
    Play("at 1 pause\nat 3 screenshot " + shot + "\nat 6 resume\nat 7 tap 100 100\nat 7.5 quit\n");
    // player exists only after Play, and the pointer has to be set before the pause comes at 1,
    // where it is used unchecked.
    freezer->player = player.get();
    std::vector<std::string> shots;
    // The limit of 600 frames, ten seconds, ends the loop if quit never comes.
    for (int frame = 0; frame < 60 * 10 && host.quits == 0; ++frame) {
        engine.Step(kStep);
        if (host.shots.size() > shots.size())
            shots.push_back(fmt::format("at script {:.2f}, game {:.2f}", player->now(), engine.time()));
    }
    EXPECT_EQ(freezer->seen, (std::vector<std::string>{"pause at script 1.00, game 1.00",
                                                       "resume at script 6.00, game 1.00"}));
    EXPECT_EQ(shots, (std::vector<std::string>{"at script 3.00, game 1.00"}));
    EXPECT_EQ(taps, 1) << "the tap after the pause came";
    EXPECT_EQ(host.quits, 1);
    // The pause lasts from 1 to 6, five seconds, so the quit at 7.5 comes at game time 2.5. The
    // margin is a little more than one frame.
    EXPECT_NEAR(engine.time(), 2.5, 0.02) << "game time went on from where the pause stopped it";
}

// ---- the dump itself ----

TEST_F(Player, DumpListsEveryObjectWithWhatIsOnScreen) {
    // Gives the dump a disabled component to list; the button keeps its place among the components
    // too.
    button->SetEnabled(false);
    GameObject* camObject = GameObject::Create("Main Camera");
    camObject->transform().SetPosition({0, 0, -10});
    camObject->AddComponent<Camera>();  // 10 units high: 72 pixels per unit
    GameObject* princess = GameObject::Create("Princess");
    auto* sr = princess->AddComponent<SpriteRenderer>();
    sr->sprite = Sprite::Create(Texture::Create(64, 32), {0.5f, 0.5f}, 32);  // 2 x 1 units
    sr->sprite->name = "body";
    sr->sortingOrder = 3;
    princess->transform().SetPosition({1, 0, 0});
    princess->transform().SetLocalScale({1, 1, 1});
    GameObject* hidden = GameObject::Create("Hidden", princess);
    hidden->SetActive(false);
    // The byte ff is not valid UTF-8. The dump has to put the replacement character in its place,
    // which is the ef bf bd expected below.
    GameObject::Create("Odd \xff name");
    GameObject* nail = GameObject::Create("Nail");
    nail->transform().SetPosition({-2, 1, 0});
    nail->AddComponent<BoxCollider2D>()->size = {1, 0.5f};  // touched, not drawn

    json j = json::parse(DumpScene());
    EXPECT_EQ(j["view"]["width"], 1280);
    std::vector<std::string> paths;
    std::map<std::string, json> byPath;
    for (auto& o : j["objects"]) {
        paths.push_back(o["path"]);
        byPath[o["path"]] = o;
    }
    // Parents come before their children and root objects in the order they were created. The
    // inactive object is listed as well.
    const std::vector<std::string> hierarchy = {
        "Canvas", "Canvas/Menu", "Canvas/Menu/Play Button", "Canvas/Menu/Count",
        "Main Camera", "Princess", "Princess/Hidden", "Odd \xef\xbf\xbd name", "Nail"};
    EXPECT_EQ(paths, hierarchy);

    json play = byPath["Canvas/Menu/Play Button"];
    EXPECT_EQ(play["components"], json({"RectTransform", "Image", "Button"}));
    EXPECT_EQ(play["disabledComponents"], json({"Button"}));
    // An object with nothing disabled has an empty array here, not null.
    EXPECT_EQ(byPath["Canvas/Menu/Count"]["disabledComponents"], json::array());
    // Screen rectangles are in image pixels from the top left, like the scripts' points, so they
    // can be used for a tap. The JSON library compares numbers by value, so 40 also matches 40.0.
    EXPECT_EQ(play["screenRect"], json({{"x", 40}, {"y", 40}, {"w", 120}, {"h", 120}}));
    // null marks what an object does not have: this one carries no Text of its own.
    EXPECT_EQ(play["text"], nullptr);
    EXPECT_EQ(byPath["Canvas/Menu/Count"]["text"], "0");

    json p = byPath["Princess"];
    EXPECT_EQ(p["sprite"], "body");
    EXPECT_EQ(p["sortingOrder"], 3);
    EXPECT_EQ(p["position"], json({1, 0, 0}));
    // One unit right of the centre is 640 + 72 = 712. The sprite is 144 by 72 pixels around that
    // point, so its corner is at 712 - 72 = 640 and 360 - 36 = 324.
    EXPECT_EQ(p["screenRect"], json({{"x", 640}, {"y", 324}, {"w", 144}, {"h", 72}}));
    EXPECT_EQ(byPath["Princess/Hidden"]["activeSelf"], false);
    EXPECT_EQ(byPath["Princess/Hidden"]["activeInHierarchy"], false);
    EXPECT_EQ(byPath["Princess/Hidden"]["screenRect"], nullptr);
    EXPECT_EQ(byPath["Main Camera"]["sortingOrder"], nullptr);
    // The camera draws nothing itself, so it has no rectangle and no sorting order.
    EXPECT_EQ(byPath["Main Camera"]["screenRect"], nullptr);
    // x -2.5..-1.5, y 0.75..1.25 units: 72 pixels a unit from the centre.
    EXPECT_EQ(byPath["Nail"]["screenRect"], json({{"x", 460}, {"y", 270}, {"w", 72}, {"h", 36}}));
}

}  // namespace
