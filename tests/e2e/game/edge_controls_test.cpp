// The controls at the screen's edges in the whole game, headless: with a
// notch and a system bar (--safe-area) every button of the title, the
// selection menu, the dressing room and its photo screen lies inside the
// safe area; and while AdMob's banner strip is on screen in the dressing
// room no button or tray item lies under it (from the frame the game hears
// of it: a filled view shows itself a frame before), and the layout comes
// back once the banner is destroyed.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ads/AdsManager.h"
#include "game/Game.h"
#include "platform/app/Host.h"
#include "platform/device/Device.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/sdk/Services.h"
#include "platform/sdk/admob/MobileAds.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectMask.h"
#include "platform/ui/RectTransform.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using rl::Rect;

// The cards of the selection menu glide through the whole screen: they are
// the menu's content, not controls at its edges.
constexpr const char* kCardRow = "Canvas/SelectionMenu/Princesses/";

std::optional<Rect> Intersection(const Rect& a, const Rect& b) {
    const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const float x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    if (x1 <= x0 || y1 <= y0) return std::nullopt;
    return Rect{x0, y0, x1 - x0, y1 - y0};
}

// Every button on screen now, by path: the part of its rectangle that shows
// (a tray's view clips its items), in screen pixels from the bottom left.
std::map<std::string, Rect> ShownButtons() {
    rl::Canvas::UpdateAll();
    std::map<std::string, Rect> out;
    rl::Engine::Current().ForEachObject([&](rl::GameObject& g) {
        if (!g.activeInHierarchy() || !g.GetComponent<rl::Button>()) return;
        if (g.Path().rfind(kCardRow, 0) == 0) return;
        const rl::RectTransform* rect = rl::RectOf(g);
        std::optional<Rect> shown = rect ? rect->ScreenRect() : std::nullopt;
        for (const rl::Transform* up = g.transform().parent(); shown && up; up = up->parent()) {
            const rl::GameObject& holder = up->gameObject();
            if (!holder.GetComponent<rl::RectMask>()) continue;
            if (auto clip = rl::RectOf(holder) ? rl::RectOf(holder)->ScreenRect() : std::nullopt)
                shown = Intersection(*shown, *clip);
        }
        if (shown) out[g.Path()] = *shown;
    });
    return out;
}

std::string Describe(const Rect& r) {
    return "(" + std::to_string(r.x) + ", " + std::to_string(r.y) + ", " + std::to_string(r.w) + " x " +
           std::to_string(r.h) + ")";
}

class EdgeControlsRun : public ::testing::Test {
protected:
    fs::path dir;
    // Checks run at the end of the first frame at or after their time.
    std::vector<std::pair<double, std::function<void()>>> at;
    std::function<void()> everyFrame;

    void SetUp() override {
        dir = fs::path(::testing::TempDir()) /
              ("rosalume-edge-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
               std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "data");
    }
    void TearDown() override {
        rl::Services::Reset();
        fs::remove_all(dir);
    }
    std::string Path(const std::string& name) const { return (dir / name).string(); }

    int Play(std::vector<std::string> args, const std::string& script) {
        std::ofstream(dir / "script.txt") << script;
        const std::string data = Path("data"), input = Path("script.txt"), gallery = Path("gallery");
        std::vector<const char*> argv{"rosalume", "--headless", "--quiet", "--data-dir", data.c_str(),
                                      "--gallery", gallery.c_str(), "--input", input.c_str()};
        for (auto& a : args) argv.push_back(a.c_str());
        rl::app::GameDefinition game = rosalume::Game();
        auto registerScenes = game.registerScenes;
        game.registerScenes = [this, registerScenes] {
            registerScenes();
            rl::Engine::Current().AddStageHook(rl::Stage::EndOfFrame, [this] {
                const double now = rl::Engine::Current().time();
                for (auto& [when, check] : at)
                    if (check && now + 1e-9 >= when) std::exchange(check, nullptr)();
                if (everyFrame) everyFrame();
            });
        };
        const int status = rl::app::Run(static_cast<int>(argv.size()), argv.data(), game);
        for (auto& [when, check] : at) EXPECT_FALSE(check) << "the run ended before " << when << " s";
        return status;
    }
};

// A notch of 120 px on the left and a bar of 60 px at the bottom of a
// 1280 x 720 screen.
const Rect kSafe{120, 60, 1160, 660};
const std::string kSafeArea = "120,60,1160,660";

void ExpectInsideTheSafeArea(const std::string& screen, size_t atLeast) {
    SCOPED_TRACE(screen);
    const auto buttons = ShownButtons();
    EXPECT_GE(buttons.size(), atLeast) << "the screen's buttons are on screen";
    EXPECT_EQ(rl::Device::SafeArea().x, kSafe.x);
    for (auto& [path, r] : buttons) {
        const bool inside = r.x >= kSafe.x - 0.5f && r.y >= kSafe.y - 0.5f && r.x + r.w <= kSafe.x + kSafe.w + 0.5f &&
                            r.y + r.h <= kSafe.y + kSafe.h + 0.5f;
        EXPECT_TRUE(inside) << path << " at " << Describe(r);
    }
}

TEST_F(EdgeControlsRun, WithANotchAndABarEveryButtonIsInsideTheSafeArea) {
    // The title (once the launch cover has gone) and the selection menu.
    at = {{2.5, [] { ExpectInsideTheSafeArea("title", 3); }},
          {6.5, [] { ExpectInsideTheSafeArea("selection menu", 1); }}};
    ASSERT_EQ(Play({"--scene", "MainMenu", "--size", "1280x720", "--safe-area", kSafeArea}, "at 6.6 quit\n"), 0);

    // The dressing room's main row, a tray, and the photo screen.
    at = {{0.4, [] { ExpectInsideTheSafeArea("dressing room", 9); }},
          {1.3, [] { ExpectInsideTheSafeArea("dress tray", 5); }},
          {3.0, [] { ExpectInsideTheSafeArea("photo screen", 3); }}};
    ASSERT_EQ(Play({"--scene", "PrincessGame", "--size", "1280x720", "--safe-area", kSafeArea},
                   "at 0.5 tap-object MainCanvas/SafeArea/mainButtons/Open 1\n"
                   "at 1.5 tap-object MainCanvas/SafeArea/Camera\n"
                   "at 3.1 quit\n"),
              0);
}

// A device that has played past the phases without ads: the dressing room's
// banner loads and shows within seconds. The dress tray is opened first, so
// that the banner shows over a tray.
struct BannerCase {
    const char* size;
    const char* dpi;  // empty: the default
};

class BannerRun : public EdgeControlsRun, public ::testing::WithParamInterface<BannerCase> {};

TEST_P(BannerRun, NoButtonOrTrayItemLiesUnderTheStripAndTheLayoutComesBackWhenItGoes) {
    std::ofstream(dir / "data" / "settings.json") << json{{Vesperlin::AdsManager::kPlayedTimeKey, 400}}.dump();
    std::map<std::string, Rect> before, after;
    int framesWithStrip = 0;
    float bandPixels = 0, stripPixels = 0;
    at = {{1.3, [&] { before = ShownButtons(); }},
          {5.0,
           [&] {
               ASSERT_TRUE(rl::sdk::admob::AdmobStandIn::BannerStripRect()) << "no banner by 5 s";
               Vesperlin::AdsManager::Instance()->DestroyBanner();
           }},
          {5.3, [&] { after = ShownButtons(); }}};
    int framesAhead = 0;
    everyFrame = [&] {
        const std::optional<Rect> strip = rl::sdk::admob::AdmobStandIn::BannerStripRect();
        if (!strip) return;
        const Vesperlin::AdsManager* ads = Vesperlin::AdsManager::Instance();
        // A filled view shows itself at once, as on the phone; the game hears
        // of it in the next frame, and the layout follows from that frame.
        if (!ads->IsBannerShowing()) {
            ++framesAhead;
            return;
        }
        ++framesWithStrip;
        bandPixels = ads->GetBannerHeight() * static_cast<float>(rl::Device::ScreenHeight());
        stripPixels = strip->h;
        for (auto& [path, r] : ShownButtons())
            if (auto overlap = Intersection(r, *strip))
                ADD_FAILURE() << path << " at " << Describe(r) << " lies under the strip " << Describe(*strip);
    };
    std::vector<std::string> args{"--scene", "PrincessGame", "--size", GetParam().size, "--country", "ES"};
    if (*GetParam().dpi) args.insert(args.end(), {"--dpi", GetParam().dpi});
    ASSERT_EQ(Play(args, "at 0.5 tap-object MainCanvas/SafeArea/mainButtons/Open 1\nat 5.4 quit\n"), 0);

    EXPECT_GT(framesWithStrip, 10) << "the banner was on screen over the tray";
    EXPECT_LE(framesAhead, 1) << "the strip shows no more than a frame before the game knows it is there";
    // The manager's height against the strip drawn: the clearance rounds the
    // manager's up to a whole pixel, which must cover the strip.
    RecordProperty("manager_band_px", std::to_string(bandPixels));
    RecordProperty("strip_px", std::to_string(stripPixels));
    EXPECT_GE(std::ceil(bandPixels - 0.01f), stripPixels) << "manager " << bandPixels << " px, strip " << stripPixels;
    EXPECT_NEAR(bandPixels, stripPixels, 1.f) << "the two answers are a rounding apart at most";

    ASSERT_FALSE(before.empty());
    EXPECT_EQ(after.size(), before.size());
    for (auto& [path, r] : before) {
        SCOPED_TRACE(path);
        ASSERT_TRUE(after.count(path));
        EXPECT_NEAR(after[path].x, r.x, 0.01f);
        EXPECT_NEAR(after[path].y, r.y, 0.01f);
        EXPECT_NEAR(after[path].h, r.h, 0.01f);
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, BannerRun,
                         ::testing::Values(BannerCase{"640x360", ""},       // 90 dp held to 15 % of the view
                                           BannerCase{"1280x720", "160"},   // 90 dp, under the cap
                                           BannerCase{"1000x562", "200"}),  // the cap a part of a pixel off
                         [](const auto& info) {
                             std::string name = std::string(info.param.size) + "_dpi" +
                                                (*info.param.dpi ? info.param.dpi : "default");
                             std::replace(name.begin(), name.end(), 'x', '_');
                             return name;
                         });

}  // namespace
