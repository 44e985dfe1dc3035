// Painting cost in the paint demo at the design size (1920 x 1080):
//
//   BM_StrokeFrame/N   a frame with a held stroke of N capsules laid by a
//                      lipstick going back and forth along the lips, the
//                      feature it paints, beside the same frame with the
//                      stroke's pieces switched off, measured alternately.
//                      360 capsules are 721 pieces (caps and bars), 720 are
//                      1,441. Goal: 1,441 pieces <= 1.3 x the empty frame.
//                      The draw calls, quads and pixels asked of GL are
//                      shown too.
//   BM_StrokeFrameCircling/N   the same with the lipstick going round circles
//                      over the whole face (most pieces off the lips, which
//                      the renderer leaves out): the case that costs least.
//   BM_Bake            the bake as the child sees it: from the start of the
//                      lift frame to the end of the frame that shows the
//                      baked sprite, the paint camera's drawing and every
//                      wait included, beside two frames of the same scene
//                      in which nothing changes, and a memcpy of the render
//                      texture's bytes.
//
// Every frame is drawn in full (the renderer would otherwise redraw only the
// part that changed, which no baseline here has). Every timed frame ends
// with glFinish, so the GPU's share is counted; the
// CPU time of every thread (the rasteriser's included) is shown beside the
// wall time.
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
    float heading = 0;  // degrees round the stroke's circle, or steps along the lips
    enum class Path { None, Lips, Circles } path = Path::None;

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
        // Whole frames, as a child's finger on a phone that redraws
        // everything would cost: the figures compare frames, not areas.
        Renderer::Current()->SetPartialRedraw(false);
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
    struct Timing {
        double wall, cpu;
    };
    Timing TimedFrame() {
        const double c0 = bench::CpuMillis();
        auto t0 = bench::Clock::now();
        Frame();
        glFinish();
        return {bench::Millis(bench::Clock::now() - t0), bench::CpuMillis() - c0};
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
    // The finger below the lips (the lipstick's tip is 3 units above it),
    // going back and forth across them a little more than the brush's radius
    // a frame, so that every frame starts a capsule, with a small wobble up
    // and down inside the lips.
    Vec2 OnLips() const {
        const int n = static_cast<int>(heading);
        const int along = n % 8, back = (n / 8) % 2;
        const float x = -4.2f + 1.2f * static_cast<float>(back ? 7 - along : along);
        const float y = -14.3f + ((n % 3) - 1) * 0.6f;
        return princess::kFaceCentre + Vec2{x, y};
    }
    Vec2 Along() const { return path == Path::Lips ? OnLips() : OnCircle(); }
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
    void EndStroke() {
        if (!finger.held) return;
        Lift();
        Frame();
        Frame();
    }
    // Goes on along the path until the stroke has n capsules.
    void GrowStroke(Path kind, int n) {
        if (path != kind || (finger.held && Capsules() > n)) EndStroke();
        if (!finger.held) {
            // A first tap's bake clears what the demo's arming left at the finger.
            path = kind;
            heading = 0;
            Press(Along());
            Lift();
            Frame();
            Frame();
            Press(Along());
        }
        while (Capsules() < n) {
            heading += path == Path::Lips ? 1 : 10;
            finger.screen = Screen(Along());
            Frame();
        }
    }
};

void StrokeFrame(benchmark::State& state, World::Path path, const char* row) {
    World& w = World::Get();
    if (!w.Ready(state)) return;
    w.GrowStroke(path, static_cast<int>(state.range(0)));
    GameObject* pieces = w.paint->maskLipsPoint.Get();
    std::vector<double> with, without, withCpu, withoutCpu;
    DrawList::Stats withStats, withoutStats;
    w.Finish();
    for (auto _ : state) {
        pieces->SetActive(true);
        auto a = w.TimedFrame();
        withStats = Renderer::Current()->lastFrameStats();
        pieces->SetActive(false);
        auto b = w.TimedFrame();
        withoutStats = Renderer::Current()->lastFrameStats();
        with.push_back(a.wall);
        withCpu.push_back(a.cpu);
        without.push_back(b.wall);
        withoutCpu.push_back(b.cpu);
    }
    pieces->SetActive(true);
    const double a = bench::Percentile(with, 0.5), b = bench::Percentile(without, 0.5);
    const double ac = bench::Percentile(withCpu, 0.5), bc = bench::Percentile(withoutCpu, 0.5);
    state.counters["capsules"] = w.Capsules();
    state.counters["pieces"] = w.Pieces();
    state.counters["stroke_frame_ms"] = a;
    state.counters["empty_frame_ms"] = b;
    state.counters["stroke_cpu_ms"] = ac;
    state.counters["empty_cpu_ms"] = bc;
    state.counters["ratio_to_empty"] = b > 0 ? a / b : 0;  // goal <= 1.3 at 1,441 pieces on the lips
    state.counters["cpu_ratio_to_empty"] = bc > 0 ? ac / bc : 0;
    // What the GL is asked to do, so a change in the ratio can be told from
    // a change in the work.
    state.counters["stroke_draws"] = withStats.drawCalls;
    state.counters["empty_draws"] = withoutStats.drawCalls;
    state.counters["stroke_quads"] = withStats.quads;
    state.counters["stroke_mpixels"] = withStats.visiblePixels / 1e6;
    state.counters["empty_mpixels"] = withoutStats.visiblePixels / 1e6;
    const std::string name = std::string("paint_stroke ") + row + " " + std::to_string(w.Pieces()) + " pieces";
    const double goal = path == World::Path::Lips && state.range(0) >= 720 ? 1.3 : 0;
    bench::TableRow(name + " wall", a, b, goal);
    bench::TableRow(name + " cpu", ac, bc, goal);
}

void BM_StrokeFrame(benchmark::State& state) { StrokeFrame(state, World::Path::Lips, "on the lips"); }
BENCHMARK(BM_StrokeFrame)->Arg(360)->Arg(720)->Unit(benchmark::kMillisecond)->Iterations(40);

void BM_StrokeFrameCircling(benchmark::State& state) { StrokeFrame(state, World::Path::Circles, "circling the face"); }
BENCHMARK(BM_StrokeFrameCircling)->Arg(360)->Arg(720)->Unit(benchmark::kMillisecond)->Iterations(40);

void BM_Bake(benchmark::State& state) {
    World& w = World::Get();
    if (!w.Ready(state)) return;
    w.EndStroke();
    w.path = World::Path::None;
    const size_t bytes = static_cast<size_t>(princess::kPaintTextureSize) * princess::kPaintTextureSize * 4;
    std::vector<uint8_t> src(bytes, 7), dst(bytes);
    std::vector<double> bakes, bakeCpu, idle, idleCpu, copies;
    const Vec2 lips = princess::kFaceCentre + Vec2{0, -14.3f};
    for (auto _ : state) {
        w.Press(lips);
        w.finger.screen = w.Screen(lips + Vec2{2, 0});
        w.Frame();
        w.Finish();
        // Two frames in which nothing changes: the finger held still.
        auto i0 = w.TimedFrame();
        auto i1 = w.TimedFrame();
        idle.push_back(i0.wall + i1.wall);
        idleCpu.push_back(i0.cpu + i1.cpu);
        // The lift frame (its end bakes) and the frame that shows the bake.
        w.Lift();
        auto l0 = w.TimedFrame();
        auto l1 = w.TimedFrame();
        bakes.push_back(l0.wall + l1.wall);
        bakeCpu.push_back(l0.cpu + l1.cpu);
        w.Frame();
        w.Finish();
        auto t0 = bench::Clock::now();
        std::memcpy(dst.data(), src.data(), bytes);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
        copies.push_back(bench::Millis(bench::Clock::now() - t0));
    }
    const double bake = bench::Percentile(bakes, 0.5), still = bench::Percentile(idle, 0.5);
    const double bc = bench::Percentile(bakeCpu, 0.5), sc = bench::Percentile(idleCpu, 0.5);
    state.counters["bake_ms"] = bake;  // lift frame + the frame showing the baked sprite
    state.counters["two_still_frames_ms"] = still;
    state.counters["bake_cpu_ms"] = bc;
    state.counters["two_still_frames_cpu_ms"] = sc;
    state.counters["bake_to_still"] = still > 0 ? bake / still : 0;
    state.counters["memcpy_ms"] = bench::Percentile(copies, 0.5);
    bench::TableRow("paint_stroke bake, lift to shown, wall", bake, still, 0);
    bench::TableRow("paint_stroke bake, lift to shown, cpu", bc, sc, 0);
}
BENCHMARK(BM_Bake)->Unit(benchmark::kMillisecond)->Iterations(30);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    World::Get().Shutdown();
    return 0;
}
