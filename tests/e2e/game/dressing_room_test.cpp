// The dressing room end to end through the game binary's own run: the
// checked-in script dresses the princess, paints her lips, takes two photos
// on the ballroom background and goes back to the princesses.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/Game.h"
#include "game/scenes/PrincessPieces.h"
#include "platform/app/Host.h"
#include "platform/engine/Resources.h"
#include "platform/render/Png.h"
#include "platform/render/SvgArt.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

class DressingRoom : public ::testing::Test {
protected:
    fs::path dir;

    void SetUp() override {
        dir = fs::path(::testing::TempDir()) / ("rosalume-dressing-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // The checked-in script with its dumps and screenshots moved into the
    // test's folder.
    std::string Script() const {
        std::ifstream in(ROSALUME_SOURCE_DIR "/tests/e2e/game/dressing_room.input");
        EXPECT_TRUE(in) << "the script is missing";
        std::stringstream text;
        text << in.rdbuf();
        const std::string moved = std::regex_replace(text.str(), std::regex(R"((dump|screenshot) (\S+))"),
                                                     "$1 " + dir.string() + "/$2");
        const fs::path file = dir / "dressing_room.input";
        std::ofstream(file) << moved;
        return file.string();
    }
    int Run() {
        const std::string script = Script(), data = (dir / "data").string(), gallery = (dir / "gallery").string();
        std::vector<const char*> argv{"rosalume", "--headless", "--quiet", "--scene", "PrincessGame", "--clock",
                                      "2026-12-18T10:05:31",
                                      "--data-dir", data.c_str(), "--gallery", gallery.c_str(), "--input",
                                      script.c_str()};
        return rl::app::Run(static_cast<int>(argv.size()), argv.data(), rosalume::Game());
    }
    json Dump(const std::string& name) const {
        std::ifstream in(dir / name);
        EXPECT_TRUE(in) << "missing " << name;
        return in ? json::parse(in) : json();
    }
    static const json* Object(const json& dump, const std::string& path) {
        for (auto& o : dump["objects"])
            if (o["path"] == path) return &o;
        return nullptr;
    }
    static bool Shown(const json& dump, const std::string& path) {
        const json* o = Object(dump, path);
        EXPECT_NE(o, nullptr) << "no object " << path << " in the dump";
        return o && (*o)["activeInHierarchy"].get<bool>();
    }
    // The children of a slot that show, by their index.
    static std::vector<int> ShownLooks(const json& dump, const std::string& slot) {
        std::vector<int> out;
        for (auto& o : dump["objects"]) {
            const std::string path = o["path"];
            if (path.rfind(slot + "/", 0) != 0 || path.find('/', slot.size() + 1) != std::string::npos) continue;
            if (o["activeInHierarchy"].get<bool>()) out.push_back(o["siblingIndex"].get<int>());
        }
        return out;
    }
    static std::string Slot(const char* name) { return std::string("Princess/Body/") + name; }
    static std::string FaceSlot(const char* name) { return std::string("Princess/Body/Face/") + name; }
};

TEST_F(DressingRoom, ScriptDressesPaintsTakesTwoPhotosAndGoesBack) {
    ASSERT_EQ(Run(), 0);
    using V = std::vector<int>;

    json start = Dump("dressing-01-start.json");
    EXPECT_TRUE(Shown(start, "MainCanvas/SafeArea/mainButtons"));
    EXPECT_TRUE(Shown(start, "MainCanvas/SafeArea/backButtonSeleccion"));
    EXPECT_EQ(ShownLooks(start, Slot("dressZone")), V{0}) << "started alone, she wears the first dress";
    EXPECT_EQ(ShownLooks(start, Slot("crownsZone")), V{});
    EXPECT_EQ(ShownLooks(start, FaceSlot("lipsZone")), V{}) << "no makeup at first";

    json dress = Dump("dressing-02-dress.json");
    EXPECT_TRUE(Shown(dress, "MainCanvas/SafeArea/dressButtons"));
    EXPECT_FALSE(Shown(dress, "MainCanvas/SafeArea/mainButtons"));
    EXPECT_EQ(ShownLooks(dress, Slot("dressZone")), V{2});

    json crown = Dump("dressing-03-crown.json");
    EXPECT_EQ(ShownLooks(crown, Slot("crownsZone")), V{1});
    EXPECT_EQ(ShownLooks(crown, Slot("dressZone")), V{2}) << "the dress stays on";

    json lips = Dump("dressing-04-lips.json");
    EXPECT_TRUE(Shown(lips, "MainCanvas/SafeArea/lipsButtons"));
    EXPECT_TRUE(Shown(lips, "MainCanvas/SafeArea/backButtonFace"));
    EXPECT_EQ(ShownLooks(lips, FaceSlot("lipsZone")), V{0});

    // The lipstick is on her lips in the screenshot: the lower lip's middle,
    // where the stroke went, has the lipstick's colour.
    std::string error;
    auto shot = rl::LoadPngFile((dir / "dressing-04-lips.png").string(), error);
    ASSERT_TRUE(shot) << error;
    const json* lipLayer = Object(lips, FaceSlot("lipsZone") + "/lipsZone 0");
    ASSERT_NE(lipLayer, nullptr);
    const json& r = (*lipLayer)["screenRect"];
    ASSERT_TRUE(r.is_object());
    // The layer's box is image pixels, top left; the stroke crossed its
    // lower half. Five points across it, all but one (a late sparkle may
    // still be there) in the lipstick's colour.
    const rl::Color lipstick = rl::Color::Rgb(rl::princess::Colours().lipsticks[0]);
    const double left = r["x"].get<double>(), width = r["w"].get<double>();
    const int yTop = static_cast<int>(r["y"].get<double>() + r["h"].get<double>() * 0.62);
    int painted = 0;
    for (double f : {0.3, 0.4, 0.5, 0.6, 0.7}) {
        const rl::Color c = shot->GetPixel(static_cast<int>(left + width * f), shot->height() - 1 - yTop);
        painted += std::abs(c.r - lipstick.r) < 0.12f && std::abs(c.g - lipstick.g) < 0.12f &&
                   std::abs(c.b - lipstick.b) < 0.12f;
    }
    EXPECT_GE(painted, 4) << "the lipstick is on the lower lip";

    json photo = Dump("dressing-05-photo.json");
    EXPECT_TRUE(Shown(photo, "PhotoCanvas"));
    EXPECT_FALSE(Shown(photo, "MainCanvas"));

    json closed = Dump("dressing-07-closed.json");
    EXPECT_FALSE(Shown(closed, "PhotoCanvas"));
    EXPECT_TRUE(Shown(closed, "MainCanvas/SafeArea/mainButtons"));

    json menu = Dump("dressing-08-menu.json");
    bool inMenu = false;
    for (auto& s : menu["scenes"]) inMenu |= s == "MainMenu";
    EXPECT_TRUE(inMenu) << menu["scenes"].dump();

    // Two pictures in the album, numbered 1 and 2, named by the fixed clock's
    // date and time with "/" made "-".
    std::vector<fs::path> pictures;
    for (auto& e : fs::directory_iterator(dir / "gallery" / "Album")) pictures.push_back(e.path());
    std::sort(pictures.begin(), pictures.end());
    ASSERT_EQ(pictures.size(), 2u);
    const std::regex name(R"(Rosalume-12-18-2026 10:05:\d\d-([12])\.png)");
    std::smatch m;
    for (size_t i = 0; i < pictures.size(); ++i) {
        const std::string file = pictures[i].filename().string();
        ASSERT_TRUE(std::regex_match(file, m, name)) << file;
        EXPECT_EQ(m[1], std::to_string(i + 1));
    }

    // Each shows the princess on the ballroom: its corner is the ballroom's
    // corner, and where she stands is not the ballroom.
    rl::Resources::SetRoot(ROSALUME_SOURCE_DIR "/assets");
    for (const fs::path& p : pictures) {
        SCOPED_TRACE(p.filename().string());
        auto picture = rl::LoadPngFile(p.string(), error);
        ASSERT_TRUE(picture) << error;
        ASSERT_EQ(picture->width(), 1280);
        ASSERT_EQ(picture->height(), 720);
        auto ballroom = rl::SvgArt::Rasterize("art/dressing/bg/photo-1.svg", 1280, 720);
        // The background covers the view with a 5 % margin around its centre.
        const int x = 60, y = 40;
        const int bx = static_cast<int>(640 + (x - 640) / 1.05f), by = static_cast<int>(360 + (y - 360) / 1.05f);
        const rl::Color a = picture->GetPixel(x, y), b = ballroom->GetPixel(bx, by);
        EXPECT_NEAR(a.r, b.r, 0.1f);
        EXPECT_NEAR(a.g, b.g, 0.1f);
        EXPECT_NEAR(a.b, b.b, 0.1f);
        // The mint dress, in the middle of the picture.
        const rl::Color dress = picture->GetPixel(640, 360);
        EXPECT_GT(dress.g, dress.r + 0.15f) << "the mint dress is in the picture";
    }
}

}  // namespace

namespace {

// The device's back key goes back as the arrow on the screen does: out of a
// tray, out of the photo mode, and from the main row back to the princesses;
// a second press while the fade covers the way is not a second trip.
TEST_F(DressingRoom, BackKeyGoesBackOneStepAtATime) {
    const fs::path script = dir / "back.input";
    const std::string d = dir.string() + "/";
    std::ofstream(script) << "at 0.5 tap-object MainCanvas/SafeArea/mainButtons/Open 2\n"
                             "at 0.8 key back\n"
                             "at 1.0 dump " + d + "back-1.json\n"
                             "at 1.2 tap-object MainCanvas/SafeArea/Camera\n"
                             "at 2.4 dump " + d + "back-2.json\n"
                             "at 2.5 key back\n"
                             "at 3.8 dump " + d + "back-3.json\n"
                             "at 4.0 key back\n"
                             "at 4.1 key back\n"
                             "at 5.2 dump " + d + "back-4.json\n"
                             "at 5.3 quit\n";
    const std::string s = script.string(), data = (dir / "data").string();
    std::vector<const char*> argv{"rosalume", "--headless", "--quiet", "--scene", "PrincessGame", "--data-dir",
                                  data.c_str(), "--input", s.c_str()};
    ASSERT_EQ(rl::app::Run(static_cast<int>(argv.size()), argv.data(), rosalume::Game()), 0);

    json tray = Dump("back-1.json");
    EXPECT_TRUE(Shown(tray, "MainCanvas/SafeArea/mainButtons")) << "out of the crowns tray";
    EXPECT_FALSE(Shown(tray, "MainCanvas/SafeArea/crownsButtons"));
    EXPECT_TRUE(Shown(Dump("back-2.json"), "PhotoCanvas"));
    json closed = Dump("back-3.json");
    EXPECT_FALSE(Shown(closed, "PhotoCanvas"));
    EXPECT_TRUE(Shown(closed, "MainCanvas/SafeArea/mainButtons"));
    json menu = Dump("back-4.json");
    int menus = 0;
    for (auto& sc : menu["scenes"]) menus += sc == "MainMenu";
    EXPECT_EQ(menus, 1) << menu["scenes"].dump();
    EXPECT_NE(Object(menu, "Canvas/SelectionMenu"), nullptr);
}

}  // namespace
