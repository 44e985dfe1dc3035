// Partial redraw in the whole game, headless: after every frame the game
// view is read, the same frame is drawn again in full and read again, and
// the two must be equal pixel for pixel. The scenes are played with what
// changes their picture: the title's animations and the selection menu's
// cards gliding in, a card tapped into the dressing room (a scene change
// behind a fade), a dress and a tiara put on, lipstick painted through the
// lips' masks, photos taken, the paint demo's strokes, and an ad's banner
// and interstitial coming and going.
#include <cstring>
#include <sstream>

#include "ads/AdsManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Time.h"
#include "platform/render/Display.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Renderer.h"
#include "platform/render/Texture.h"
#include "tests/e2e/game/GameRun.h"

namespace rosalume::testing {
namespace {

using rl::Renderer;

struct Scenario {
    const char* name;
    const char* scene;
    const char* script;  // at 640x360 (image pixels)
    bool ads;            // a device that has played long enough for ads
};

const Scenario kScenarios[] = {
    {"title_selection_into_the_room", "MainMenu",
     "at 6.4 tap-object Canvas/SelectionMenu/Princesses/Content/Princess 0/Button\n"
     "at 8.6 quit\n",
     false},
    {"dressing_room", "PrincessGame",
     "at 0.5 tap-object MainCanvas/SafeArea/mainButtons/Open 1\n"
     "at 0.8 tap-object MainCanvas/SafeArea/dressButtons/View/Content/Item 2\n"
     "at 1.5 tap-object MainCanvas/SafeArea/backButtonSeleccion\n"
     "at 1.7 tap-object MainCanvas/SafeArea/mainButtons/Open 2\n"
     "at 2.0 tap-object MainCanvas/SafeArea/crownsButtons/View/Content/Item 1\n"
     "at 2.7 tap-object MainCanvas/SafeArea/backButtonSeleccion\n"
     "at 2.9 tap-object MainCanvas/SafeArea/mainButtons/Open 0\n"
     "at 3.2 tap-object MainCanvas/SafeArea/editFaceButtons/Open 1\n"
     "at 3.4 tap-object MainCanvas/SafeArea/lipsButtons/View/Content/Item 0\n"
     "at 4.0 down 300 223\n"
     "at 4.1 move 313 225\n"
     "at 4.2 move 326 225\n"
     "at 4.3 move 340 223\n"
     "at 4.4 up 340 223\n"
     "at 5.5 tap-object MainCanvas/SafeArea/backButtonFace\n"
     "at 5.7 tap-object MainCanvas/SafeArea/backButtonMain\n"
     "at 6.4 tap-object MainCanvas/SafeArea/Camera\n"
     "at 7.7 tap-object PhotoCanvas/SafeArea/NextBackground\n"
     "at 8.0 tap-object PhotoCanvas/SafeArea/Shutter\n"
     "at 8.6 tap-object PhotoCanvas/SafeArea/Shutter\n"
     "at 9.1 tap-object PhotoCanvas/SafeArea/Close\n"
     "at 10.0 quit\n",
     false},
    {"paint_demo", "paint-demo",
     "at 0.6 tap 353 328\n"
     "at 1.0 down 165 228\n"
     "at 1.2 move 175 231\n"
     "at 1.4 move 186 228\n"
     "at 1.5 up 186 228\n"
     "at 2.6 tap 422 328\n"
     "at 3.0 down 464 137\n"
     "at 3.2 move 464 145\n"
     "at 3.3 up 464 145\n"
     "at 4.5 quit\n",
     false},
    {"banner_and_interstitial", "PrincessGame",
     "at 4.2 tap-object MainCanvas/SafeArea/mainButtons/Open 1\n"
     "at 4.6 tap-object MainCanvas/SafeArea/backButtonSeleccion\n"
     "at 12 quit\n",
     true},
};

class PartialRedrawRun : public GameRun, public ::testing::WithParamInterface<Scenario> {};

// The game view's pixels (rows bottom up).
std::vector<uint8_t> ReadView(Renderer& r) {
    rl::RenderTexture& view = r.display().view();
    auto t = rl::Texture::Create(view.width(), view.height());
    t->keepPixels = true;
    rl::RenderTexture::SetActive(nullptr);
    t->ReadPixels({0, 0, static_cast<float>(view.width()), static_cast<float>(view.height())}, 0, 0);
    return {t->data(), t->data() + t->byteSize()};
}

TEST_P(PartialRedrawRun, EveryFrameEqualsTheSameFrameDrawnInFull) {
    const Scenario& s = GetParam();
    std::ofstream(Path("script.txt")) << s.script;
    if (s.ads) std::ofstream(Path("data/settings.json")) << nlohmann::json{{Vesperlin::AdsManager::kPlayedTimeKey, 400}}.dump();

    int frames = 0, partial = 0, idle = 0, wrong = 0;
    std::ostringstream first;
    bool hooked = false;
    rl::app::GameDefinition game = rosalume::Game();
    auto registerScenes = game.registerScenes;
    game.registerScenes = [&, registerScenes] {
        registerScenes();
        // The check runs right after the renderer's overlay stage (its hook
        // is added once the renderer is installed), before anything of the
        // frame's end can change what the frame drew.
        rl::Engine::Current().AddStageHook(rl::Stage::Input, [&] {
            if (hooked) return;
            hooked = true;
            rl::Engine::Current().AddStageHook(rl::Stage::Overlay, [&] {
                Renderer* r = Renderer::Current();
                if (!r) return;
                const double whole = static_cast<double>(r->display().width()) * r->display().height();
                const double redrawn = r->lastRedrawnPixels();
                const std::vector<uint8_t> drawn = ReadView(*r);
                r->DrawFrameAgainInFull();
                const std::vector<uint8_t> full = ReadView(*r);
                ++frames;
                if (redrawn < whole) ++partial;
                if (redrawn == 0) ++idle;
                if (drawn != full) {
                    if (wrong++ == 0) {
                        size_t at = 0;
                        while (at < drawn.size() && drawn[at] == full[at]) ++at;
                        const int px = static_cast<int>(at / 4), w = r->display().width();
                        first << "frame " << frames << " at " << rl::Time::time() << " s: pixel (" << px % w << ", "
                              << px / w << ") from the bottom left differs; redrawn areas:";
                        for (const auto& a : r->lastRedrawAreas())
                            first << " [" << a.x0 << "," << a.y0 << " - " << a.x1 << "," << a.y1 << ")";
                    }
                }
            });
        });
    };
    const std::string seconds = "14";
    ASSERT_EQ(Play({"--headless", "--quiet", "--size", "640x360", "--scene", s.scene, "--seconds", seconds, "--clock",
                    "2026-12-18T10:05:31", "--country", "ES", "--data-dir", Path("data"), "--gallery",
                    Path("gallery"), "--input", Path("script.txt")},
                   game),
              0);
    EXPECT_GT(frames, 100);
    EXPECT_EQ(wrong, 0) << wrong << " of " << frames << " frames differ from a full drawing; the first: " << first.str();
    // Not a check of nothing: most frames were drawn in part.
    EXPECT_GT(partial, frames / 3) << partial << " of " << frames << " frames drawn in part (" << idle << " not at all)";
}

INSTANTIATE_TEST_SUITE_P(Scenes, PartialRedrawRun, ::testing::ValuesIn(kScenarios),
                         [](const ::testing::TestParamInfo<Scenario>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace rosalume::testing
