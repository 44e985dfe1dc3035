// Painting cost in the paint demo at the design size (1920 x 1080):
//
//   BM_StrokeFrame/N   a frame with a held stroke of N capsules (laid by a
//                      lipstick going round circles on the face, 10 degrees
//                      of arc a frame) beside the same frame with the
//                      stroke's pieces switched off, measured alternately.
//                      A capsule starts only once the last one is longer
//                      than the brush's radius, so a circle lays about 18.
//                      360 capsules are 720 pieces (caps and bars).
//                      Goal: 720 pieces (or capsules) <= 2 x. The draw
//                      calls, quads and pixels asked of GL are shown too.
//   BM_Bake            the bake: from the end of the lift frame's drawing to
//                      the baked sprite (the frame's end-of-frame routines,
//                      timed by two stage hooks around them), set beside a
//                      memcpy of the render texture's bytes. Goal: <= 3 x.
//                      The whole lift frame and a held frame are shown too.
//
// Every timed frame ends with glFinish, so the GPU's share is counted.
#include <benchmark/benchmark.h>

#include <GLES3/gl3.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "bench/BenchStats.h"
#include "game/scenes/PaintDemoScene.h"
#include "game/scenes/PrincessPieces.h"
#include "makeover/MakeoverLinks.h"
#include "makeover/PrincessPaintController.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Scene.h"
#include "platform/input/Input.h"
#include "platform/physics2d/Physics2D.h"
#include "platform/render/Display.h"
#include "platform/render/Renderer.h"

namespace {

using namespace rl;
using BS = PrincessPaintController::BrushStatus;

// The demo scene with a scripted finger, built once for the whole run.
struct World {
    std::unique_ptr<Display> display;
    std::unique_ptr<Engine> engine;
    PrincessPaintController* paint = nullptr;
    PointerState finger;
    float heading = 0;  // degrees round the stroke's circle

    static World& Get() {
        static World w;
        return w;
    }
    bool Ready(benchmark::State& state) {
        if (paint) return true;
        Log::SetConsoleLevel(LogLevel::Warning);
        Resources::SetRoot(ROSALUME_SOURCE_DIR "/assets");
        std::string error;
        display = CreateHeadlessDisplay(1920, 1080, error);
        if (!display) {
            state.SkipWithError(("no GL context: " + error).c_str());
            return false;
        }
        engine = std::make_unique<Engine>();
        Renderer::Install(*engine, *display);
        Physics2D::Install(*engine);
        Input::Install(*engine);
        MakeoverLinks::pointer = [this] { return finger; };
        MakeoverLinks::playPaintLoop = [] { return nullptr; };
        SceneManager::Register("paint-demo", BuildPaintDemoScene);
        SceneManager::LoadScene("paint-demo");
        Frame();
        Frame();
        paint = FindFirstObjectOfType<PrincessPaintController>();
        if (!paint) state.SkipWithError("the paint demo has no painting controller");
        return paint != nullptr;
    }

    Vec2 Screen(Vec2 w) const {
        using namespace princess;
        return {(w.x - kViewCentre.x) * kPixelsPerUnit + 960, (w.y - kViewCentre.y) * kPixelsPerUnit + 540};
    }
    void Frame() {
        engine->Step(1.f / 60);
        finger.down = finger.up = false;
    }
    double TimedFrame() {
        auto t0 = bench::Clock::now();
        Frame();
        glFinish();
        return bench::Millis(bench::Clock::now() - t0);
    }
    void Press(Vec2 w) {
        finger.screen = Screen(w);
        finger.down = finger.held = true;
        Frame();
    }
    void Lift() {
        finger.held = false;
        finger.up = true;
    }
    Vec2 OnCircle() const {
        const float a = heading * kDeg2Rad;
        return princess::kFaceCentre + Vec2{14 * std::cos(a), 14 * std::sin(a)};
    }
    void Finish() { glFinish(); }
    // Before the registries of the render module go away at exit.
    void Shutdown() {
        paint = nullptr;
        Input::Uninstall();
        Physics2D::Uninstall();
        Renderer::Uninstall();
        engine.reset();
        display.reset();
    }
    int Capsules() const {
        int n = 0;
        for (auto& ch : paint->maskLipsPoint->children()) n += ch->name() == "[]";
        return n;
    }
    // Caps and bars.
    int Pieces() const { return static_cast<int>(paint->maskLipsPoint->children().size()); }
    // Goes on round the circle until the stroke has n capsules.
    void GrowStroke(int n) {
        if (!finger.held) {
            // A first tap's bake clears what the demo's arming left at the finger.
            heading = 0;
            Press(OnCircle());
            Lift();
            Frame();
            Frame();
            Press(OnCircle());
        }
        while (Capsules() < n) {
            heading += 10;
            finger.screen = Screen(OnCircle());
            Frame();
        }
    }
};

void BM_StrokeFrame(benchmark::State& state) {
    World& w = World::Get();
    if (!w.Ready(state)) return;
    w.GrowStroke(static_cast<int>(state.range(0)));
    GameObject* pieces = w.paint->maskLipsPoint.Get();
    std::vector<double> with, without;
    DrawList::Stats withStats, withoutStats;
    w.Finish();
    for (auto _ : state) {
        pieces->SetActive(true);
        with.push_back(w.TimedFrame());
        withStats = Renderer::Current()->lastFrameStats();
        pieces->SetActive(false);
        without.push_back(w.TimedFrame());
        withoutStats = Renderer::Current()->lastFrameStats();
    }
    pieces->SetActive(true);
    const double a = bench::Percentile(with, 0.5), b = bench::Percentile(without, 0.5);
    state.counters["capsules"] = w.Capsules();
    state.counters["pieces"] = w.Pieces();
    state.counters["circles"] = w.heading / 360;
    state.counters["stroke_frame_ms"] = a;
    state.counters["empty_frame_ms"] = b;
    state.counters["ratio_to_empty"] = b > 0 ? a / b : 0;  // goal <= 2 at 720
    // What the GL is asked to do, so a change in the ratio can be told from
    // a change in the work.
    state.counters["stroke_draws"] = withStats.drawCalls;
    state.counters["empty_draws"] = withoutStats.drawCalls;
    state.counters["stroke_quads"] = withStats.quads;
    state.counters["stroke_mpixels"] = withStats.pixels / 1e6;
    state.counters["empty_mpixels"] = withoutStats.pixels / 1e6;
}
BENCHMARK(BM_StrokeFrame)->Arg(100)->Arg(360)->Arg(400)->Arg(720)->Unit(benchmark::kMillisecond)->Iterations(60);

void BM_Bake(benchmark::State& state) {
    World& w = World::Get();
    if (!w.Ready(state)) return;
    if (w.finger.held) {  // end the stroke of the frame benchmark
        w.Lift();
        w.Frame();
        w.Frame();
    }
    const size_t bytes = static_cast<size_t>(princess::kPaintTextureSize) * princess::kPaintTextureSize * 4;
    std::vector<uint8_t> src(bytes, 7), dst(bytes);
    std::vector<double> lifts, held, bakes, copies;
    bench::Clock::time_point drawn{};
    double endOfFrame = 0;
    const int before = w.engine->AddStageHook(Stage::Overlay, [&] {
        glFinish();
        drawn = bench::Clock::now();
    });
    const int after = w.engine->AddStageHook(Stage::EndOfFrame, [&] {
        glFinish();
        endOfFrame = bench::Millis(bench::Clock::now() - drawn);
    });
    const Vec2 lips = princess::kFaceCentre + Vec2{0, -12};
    for (auto _ : state) {
        w.Press(lips);
        w.Finish();
        w.finger.screen = w.Screen(lips + Vec2{2, 0});
        held.push_back(w.TimedFrame());
        w.Lift();
        lifts.push_back(w.TimedFrame());  // the bake runs at this frame's end
        bakes.push_back(endOfFrame);
        w.Frame();                        // the bake's last frame
        w.Finish();
        auto t0 = bench::Clock::now();
        std::memcpy(dst.data(), src.data(), bytes);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
        copies.push_back(bench::Millis(bench::Clock::now() - t0));
    }
    w.engine->RemoveStageHook(before);
    w.engine->RemoveStageHook(after);
    const double bake = bench::Percentile(bakes, 0.5), copy = bench::Percentile(copies, 0.5);
    state.counters["lift_frame_ms"] = bench::Percentile(lifts, 0.5);
    state.counters["held_frame_ms"] = bench::Percentile(held, 0.5);
    state.counters["bake_ms"] = bake;
    state.counters["memcpy_ms"] = copy;
    state.counters["bake_to_memcpy"] = copy > 0 ? bake / copy : 0;  // goal <= 3
}
BENCHMARK(BM_Bake)->Unit(benchmark::kMillisecond)->Iterations(60);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    World::Get().Shutdown();
    return 0;
}
