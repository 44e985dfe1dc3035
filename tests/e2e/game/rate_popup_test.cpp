// The rating popup in the whole game, headless: the first visit to the
// selection menu asks nothing, the second (back from the dressing room)
// opens the popup, and its "rate" goes to analytics and to the store's
// review dialog. The title scene's builder does not add the popup yet, so
// this run's "MainMenu" is that builder followed by the popup's.
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/Game.h"
#include "game/scenes/MainMenuScene.h"
#include "platform/app/Host.h"
#include "platform/engine/Scene.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The full path from the scene root, as Find compares it: the popup has a root of its own and does
// not hang under Canvas.
constexpr const char* kPopup = "RatePopup/Popup";

// Each check works on files: Play runs the whole game to its end, and only then are the dumps,
// logs and settings it left read back.
class RatePopupRun : public ::testing::Test {
protected:
    fs::path dir;
    void SetUp() override {
        // The test's name and the process id keep tests running side by side out of each other's
        // files.
        dir = fs::path(::testing::TempDir()) /
              ("rosalume-e2e-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
               std::to_string(::getpid()));
        // The game keeps its settings in the data directory between runs, so leftovers could make
        // this run something other than a first visit.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    std::string Path(const std::string& name) const { return (dir / name).string(); }
    int Play(const std::string& script) {
        // The temporary stream closes at the end of this statement, so the script is complete on
        // disk before the host opens it.
        std::ofstream(dir / "script.txt") << script;
        // argv holds bare pointers into these strings, so they must be named variables that
        // outlive the call to Run.
        const std::string data = Path("data"), input = Path("script.txt");
        std::vector<const char*> argv{"rosalume",   "--headless",  "--quiet",  "--scene",     "MainMenu",
                                      "--data-dir", data.c_str(), "--input", input.c_str()};
        return rl::app::Run(static_cast<int>(argv.size()), argv.data(), rosalume::Game());
    }
    json Load(const std::string& name) const {
        std::ifstream in(dir / name);
        EXPECT_TRUE(in) << "missing " << name;
        return in ? json::parse(in) : json();
    }
    std::vector<json> Lines(const std::string& name) const {
        std::vector<json> out;
        // These logs lie in the game's data directory, whereas Load reads from the directory above
        // it. A file that does not exist gives an empty list and no failure.
        std::ifstream in(dir / "data" / name);
        for (std::string line; std::getline(in, line);)
            if (!line.empty()) out.push_back(json::parse(line));
        return out;
    }
    static const json* Find(const json& dump, const std::string& path) {
        // The pointer returned points into the dump, which must outlive it.
        for (auto& o : dump["objects"])
            if (o["path"] == path) return &o;
        ADD_FAILURE() << "no object " << path << " in the dump";
        return nullptr;
    }
    static bool Active(const json& dump, const std::string& path) {
        const json* o = Find(dump, path);
        // A missing object reads as inactive, but Find has already recorded a failure, so a
        // mistyped path cannot satisfy an EXPECT_FALSE.
        return o && (*o)["activeInHierarchy"].get<bool>();
    }
    static bool InScene(const json& dump, const std::string& scene) {
        for (auto& s : dump["scenes"])
            if (s == scene) return true;
        return false;
    }
};

TEST_F(RatePopupRun, TheSecondVisitAsksAndRatingReachesAnalyticsAndTheStore) {
    // The first title of the run waits two seconds under the launch cover.
    ASSERT_EQ(Play("at 6.3 dump " + Path("first.json") + "\n"
                   "at 6.4 tap-object Canvas/SelectionMenu/Princesses/Content/Princess 0/Button\n"
                   "at 8.5 dump " + Path("room.json") + "\n"
                   "at 8.6 tap-object MainCanvas/SafeArea/backButtonSeleccion\n"
                   "at 11.6 dump " + Path("asked.json") + "\n"
                   "at 11.6 screenshot " + Path("asked.png") + "\n"
                   "at 11.7 tap-object RatePopup/Popup/Card/Yes\n"
                   "at 12.3 dump " + Path("review.json") + "\n"
                   "at 12.3 screenshot " + Path("review.png") + "\n"
                   "at 14.5 dump " + Path("after.json") + "\n"
                   "at 14.6 quit\n"),
              0);
    json first = Load("first.json"), room = Load("room.json"), asked = Load("asked.json"), after = Load("after.json");
    EXPECT_TRUE(Active(first, "Canvas/SelectionMenu"));
    EXPECT_FALSE(Active(first, kPopup)) << "nothing asked on the first visit";
    // Without a real stay in the dressing room the next dump would not show a second visit, so the
    // test stops here.
    ASSERT_TRUE(InScene(room, "PrincessGame")) << room["scenes"].dump();

    ASSERT_TRUE(InScene(asked, "MainMenu"));
    EXPECT_TRUE(Active(asked, "Canvas/SelectionMenu"));
    EXPECT_TRUE(Active(asked, kPopup)) << "the second visit asks";
    for (const char* b : {"Yes", "No", "Never"}) EXPECT_TRUE(Active(asked, std::string(kPopup) + "/Card/" + b));
    EXPECT_FALSE(Active(after, kPopup)) << "closed after the choice";

    std::vector<json> taps;
    // The event name is tested first, so other events are dropped before their params are looked
    // at.
    for (auto& e : Lines("analytics.jsonl"))
        if (e["event"] == "button_tap" && e["params"]["button_screen_name"] == "popup_rate_screen") taps.push_back(e);
    // Exactly one tap must be logged, and taps[0] below relies on it.
    ASSERT_EQ(taps.size(), 1u);
    EXPECT_EQ(taps[0]["params"]["button_name"], "btn_yes");

    // The store's review flow: the dialog came up and was answered, so the
    // store page was not needed.
    std::vector<std::string> calls;
    // Only the call names are kept, in file order, so a repeated, extra or misplaced call fails
    // the comparison too.
    for (auto& e : Lines("review.jsonl")) calls.push_back(e["call"]);
    EXPECT_EQ(calls, (std::vector<std::string>{"request", "request_done", "launch", "dialog_shown", "dialog_answer",
                                               "launch_done"}));
    // This also holds when the file was never written, since Lines then returns nothing.
    EXPECT_TRUE(Lines("opened_urls.jsonl").empty());

    std::ifstream settings(dir / "data" / "settings.json");
    json stored = json::parse(settings);
    EXPECT_EQ(stored["PP_TRIEDSHOW"], 1);
    EXPECT_EQ(stored["PP_NoShow"], 1);
}

}  // namespace
