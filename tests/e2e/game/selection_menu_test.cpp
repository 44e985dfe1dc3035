// The princess selection menu in the whole game: the row glides in after the
// title, the centre card takes the tap and the dressing room shows the very
// princess of that card; a drag that starts on a card scrolls the row.
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/Game.h"
#include "platform/app/Host.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Ends in a slash so that a card's name can be appended directly.
const std::string kRow = "Canvas/SelectionMenu/Princesses/Content/";

// Script times from the title's start: the launch cover holds the first
// title of a run back for two seconds (no app-open ad on a fresh device).
constexpr double kCover = 2;
// Adds the cover to a title time: At(4.3) gives "at 6.300000", as std::to_string writes six
// decimals.
std::string At(double t) { return "at " + std::to_string(kCover + t); }

// Dumps are taken at chosen moments of one scripted run and compared after it has ended, so a test
// can set the menu's state against the dressing room's.
class SelectionMenuRun : public ::testing::Test {
protected:
    fs::path dir;
    void SetUp() override {
        dir = fs::path(::testing::TempDir()) /
              ("rosalume-e2e-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
               std::to_string(::getpid()));
        // Starting from an empty directory keeps settings stored by an earlier run from changing
        // this one.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    std::string Path(const std::string& name) const { return (dir / name).string(); }
    // Runs the game from "MainMenu" with the script.
    int Play(const std::string& script) {
        std::ofstream(dir / "script.txt") << script;
        // Both strings must live until Run returns, because argv only points into them.
        const std::string data = Path("data"), input = Path("script.txt");
        std::vector<const char*> argv{"rosalume", "--headless", "--quiet",     "--scene",   "MainMenu",
                                      "--data-dir", data.c_str(), "--input", input.c_str()};
        return rl::app::Run(static_cast<int>(argv.size()), argv.data(), rosalume::Game());
    }
    json Load(const std::string& name) const {
        std::ifstream in(dir / name);
        EXPECT_TRUE(in) << "missing " << name;
        return in ? json::parse(in) : json();
    }
    static const json* Find(const json& dump, const std::string& path) {
        for (auto& o : dump["objects"])
            if (o["path"] == path) return &o;
        ADD_FAILURE() << "no object " << path << " in the dump";
        return nullptr;
    }
    static bool Active(const json& dump, const std::string& path) {
        const json* o = Find(dump, path);
        return o && (*o)["activeInHierarchy"].get<bool>();
    }
    static float X(const json& dump, const std::string& path) {
        const json* o = Find(dump, path);
        // The huge fallback makes the position checks below fail as well when the object is
        // missing: 1e9 is neither below -5 nor near 0.
        return o ? (*o)["position"][0].get<float>() : 1e9f;
    }
    // The names of the shown children of a group (its direct children only).
    static std::vector<std::string> Shown(const json& dump, const std::string& group) {
        std::vector<std::string> out;
        // A direct child has one slash more than its group: "Princess/Body/bodyZone" has 2, so its
        // children have 3 and anything deeper has more.
        const size_t depth = std::count(group.begin(), group.end(), '/') + 1;
        for (auto& o : dump["objects"]) {
            const std::string path = o["path"];
            // The slash after the group's name keeps out siblings whose names merely begin the
            // same way. activeSelf is the child's own switch, so a hidden parent does not change
            // the answer.
            if (path.rfind(group + "/", 0) == 0 && size_t(std::count(path.begin(), path.end(), '/')) == depth &&
                o["activeSelf"].get<bool>())
                out.push_back(o["name"]);
        }
        return out;
    }
};

// The dumps follow the title, the row in motion and the row at rest; the tap comes only after the
// rest dump, so that dump shows the card exactly as it was chosen.
TEST_F(SelectionMenuRun, TheCentreCardsPrincessIsTheOneInTheDressingRoom) {
    const std::string card = kRow + "Princess 0";
    ASSERT_EQ(Play(At(1.0) + " dump " + Path("title.json") + "\n" +
                   At(2.1) + " dump " + Path("glide.json") + "\n" +
                   At(4.3) + " dump " + Path("rest.json") + "\n" +
                   At(4.4) + " tap-object " + card + "/Button\n" +
                   At(6.5) + " dump " + Path("room.json") + "\n" +
                   At(6.6) + " quit\n"),
              0);
    json title = Load("title.json"), glide = Load("glide.json"), rest = Load("rest.json"), room = Load("room.json");
    EXPECT_TRUE(Active(title, "Canvas/Title"));
    EXPECT_FALSE(Active(title, "Canvas/SelectionMenu"));

    EXPECT_FALSE(Active(glide, "Canvas/Title"));
    EXPECT_TRUE(Active(glide, "Canvas/SelectionMenu"));
    EXPECT_LT(X(glide, card), -5.f) << "the row is still on its way in from the left";

    EXPECT_NEAR(X(rest, card), 0.f, 0.1f) << "at rest the first princess stands in the middle";
    EXPECT_TRUE(Active(rest, card + "/Outline"));
    // Cards 1 to 3 must be without an outline, so the centre card is the only one of these four
    // marked.
    for (int i = 1; i < 4; ++i) EXPECT_FALSE(Active(rest, kRow + "Princess " + std::to_string(i) + "/Outline"));

    bool inRoom = false;
    // The comparison binds tighter than |=, so one matching scene is enough to set the flag.
    for (auto& s : room["scenes"]) inRoom |= s == "PrincessGame";
    ASSERT_TRUE(inRoom) << room["scenes"].dump();
    // Each pair names a part of the card's doll, relative to the card, and the dressing room's
    // zone that must show the same child.
    const std::pair<std::string, std::string> slots[] = {
        {"Doll/Body", "Princess/Body/bodyZone"},      {"Doll/Eye1", "Princess/Body/Face/eye1Zone"},
        {"Doll/Eye2", "Princess/Body/Face/eye2Zone"}, {"Doll/Brows", "Princess/Body/eyebrowZone"},
        {"Doll/Hair", "Princess/Body/hairZone"},      {"Doll/Dress", "Princess/Body/dressZone"},
    };
    for (auto& [group, zone] : slots) {
        SCOPED_TRACE(zone);
        const auto chosen = Shown(rest, card + "/" + group);
        // One shown child per part is required before its name is used, since chosen[0] would not
        // exist in an empty list.
        ASSERT_EQ(chosen.size(), 1u);
        // Only the last character of the child's name is looked at, as the index.
        EXPECT_NE(chosen[0].back(), '0') << "a princess whose every index is 0 would prove nothing";
        // Whole lists are compared, so a second child left showing in the zone fails as well as a
        // wrong one.
        EXPECT_EQ(Shown(room, zone), chosen);
    }
}

// The finger goes 440 pixels left, from x 640 to 200 at a constant height, within 0.3 seconds. The
// second dump comes 2.1 seconds after the drag begins, which leaves the row time to move.
TEST_F(SelectionMenuRun, ADragStartingOnTheCentreCardScrollsTheRow) {
    const std::string card = kRow + "Princess 0";
    ASSERT_EQ(Play(At(4.3) + " dump " + Path("before.json") + "\n" +
                   At(4.4) + " drag 640 360 200 360 0.3\n" +
                   At(6.5) + " dump " + Path("after.json") + "\n" +
                   At(6.6) + " quit\n"),
              0);
    json before = Load("before.json"), after = Load("after.json");
    EXPECT_TRUE(Active(before, card + "/Outline"));
    EXPECT_LT(X(after, card), -3.f) << "the row moved left under the finger";
    EXPECT_FALSE(Active(after, card + "/Outline")) << "another princess is in the middle now";
    // The wait equals the one between tap and room dump in the test above, so a drag wrongly taken
    // as a tap would have reached the dressing room by now.
    for (auto& s : after["scenes"]) EXPECT_NE(s, "PrincessGame") << "a drag chooses no one";
}

}  // namespace
