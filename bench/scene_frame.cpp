// What a frame of each scene costs, run by the game's own host headless:
// the title, the selection menu, the dressing room, and the paint demo idle
// and while a lipstick paints the lips, at 1280x720 and 1920x1080.
//
// Each row plays the scene up to a moment where it rests (or paints), then
// times a window of frames: CPU time of the whole process per frame (every
// thread: the GL rasteriser's threads do most of the work) and wall time
// per frame, each frame ending with glFinish. Right after, in the same run
// and GL context, the fill limit of that size: the pixels the scene's frames
// put inside the view, covered by the plain blended textured quad program
// of FillLimit.h. Each row runs twice: with partial redraw (the renderer's
// default: the game view drawn again only where its drawing changed) and
// with every frame drawn in full. Goal at 1920x1080: the scene's CPU time
// per frame <= 1.2 x the fill limit's, the title's <= 25 ms, and a scene at
// rest <= half its full-redraw cost.
#include <benchmark/benchmark.h>

#include <GLES3/gl3.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bench/BenchStats.h"
#include "bench/FillLimit.h"
#include "game/Game.h"
#include "platform/app/Host.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Time.h"
#include "platform/render/Display.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Renderer.h"

namespace {

namespace fs = std::filesystem;
using namespace rl;

constexpr int kFrames = 40;      // timed frames a row
constexpr int kFillRounds = 15;  // fill limit draws, median taken

struct Row {
    const char* name;
    const char* scene;
    float from;  // game seconds: the timed window starts here
    bool paints;
};

// The lipstick's tray spot and the lips in the paint demo, in image pixels
// at 1280x720 (the finger a little below the lips: the tip is above it).
std::string PaintScript(int w, int h, float from) {
    auto x = [w](float v) { return static_cast<int>(v * w / 1280); };
    auto y = [h](float v) { return static_cast<int>(v * h / 720); };
    std::ostringstream s;
    s << "at 0.3 tap " << x(707) << " " << y(657) << "\n";
    s << "at 0.5 down " << x(322) << " " << y(457) << "\n";
    // Back and forth across the lips, a step a frame, until the window ends.
    int i = 0;
    for (float t = 0.52f; t < from + (kFrames + 20) / 60.f; t += 1 / 60.f, ++i) {
        const int along = i % 12, back = (i / 12) % 2;
        const float px = 322 + 5.f * static_cast<float>(back ? 11 - along : along);
        const float py = 457 + static_cast<float>((i % 3) - 1) * 3;
        s << "at " << t << " move " << x(px) << " " << y(py) << "\n";
    }
    return s.str();
}

struct Measured {
    double cpu = 0, wall = 0, fillCpu = 0, fillWall = 0, screens = 0;
    int frames = 0;
};

Measured RunRow(const Row& row, int w, int h, bool partial, std::string& error) {
    const fs::path dir = fs::temp_directory_path() / ("rosalume-scene-frame-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string script = (dir / "input.txt").string();
    std::ofstream(script) << (row.paints ? PaintScript(w, h, row.from) : std::string("# nothing\n"));

    Measured m;
    std::vector<double> cpu, wall, screens;
    double lastCpu = 0;
    bench::Clock::time_point lastWall;
    bool timing = false, done = false;
    rl::app::GameDefinition game = rosalume::Game();
    auto registerScenes = game.registerScenes;
    game.registerScenes = [&] {
        if (registerScenes) registerScenes();
        Engine::Current().AddStageHook(Stage::Input, [&] {
            if (done) return;
            if (Renderer* r = Renderer::Current()) r->SetPartialRedraw(partial);
            glFinish();  // the previous frame's drawing belongs to it
            const double c = bench::CpuMillis();
            const auto t = bench::Clock::now();
            if (timing) {
                cpu.push_back(c - lastCpu);
                wall.push_back(bench::Millis(t - lastWall));
                if (Renderer* r = Renderer::Current())
                    screens.push_back(r->lastFrameStats().visiblePixels / (static_cast<double>(w) * h));
            }
            timing = Time::time() >= row.from;
            if (static_cast<int>(cpu.size()) >= kFrames) {
                done = true;
                Renderer* r = Renderer::Current();
                if (!r) return;
                m.screens = bench::Percentile(screens, 0.5);
                bench::FillLimit fill(w, h);
                std::vector<double> fc, fw;
                const uint32_t fbo = r->display().view().GlFramebuffer();
                for (int i = 0; i < kFillRounds; ++i) {
                    glFinish();
                    const double c0 = bench::CpuMillis();
                    const auto t0 = bench::Clock::now();
                    fill.Draw(fbo, m.screens);
                    glFinish();
                    fc.push_back(bench::CpuMillis() - c0);
                    fw.push_back(bench::Millis(bench::Clock::now() - t0));
                }
                m.fillCpu = bench::Percentile(fc, 0.5);
                m.fillWall = bench::Percentile(fw, 0.5);
                return;
            }
            lastCpu = bench::CpuMillis();
            lastWall = bench::Clock::now();
        });
    };
    const std::string size = std::to_string(w) + "x" + std::to_string(h);
    const std::string seconds = std::to_string(row.from + (kFrames + 10) / 60.f);
    const std::string data = (dir / "data").string(), gallery = (dir / "gallery").string();
    std::vector<const char*> argv{"rosalume", "--headless", "--quiet", "--size", size.c_str(), "--scene", row.scene,
                                  "--seconds", seconds.c_str(), "--clock", "2026-12-18T10:05:31", "--data-dir",
                                  data.c_str(), "--gallery", gallery.c_str(), "--input", script.c_str()};
    const int status = rl::app::Run(static_cast<int>(argv.size()), argv.data(), game);
    fs::remove_all(dir);
    if (status != 0) error = "the run ended with status " + std::to_string(status);
    else if (!done) error = "the run ended before its window of frames";
    m.cpu = bench::Percentile(cpu, 0.5);
    m.wall = bench::Percentile(wall, 0.5);
    m.frames = static_cast<int>(cpu.size());
    return m;
}

void BM_Scene(benchmark::State& state, Row row, int w, int h) {
    Measured m, full;
    for (auto _ : state) {
        std::string error;
        m = RunRow(row, w, h, true, error);
        if (error.empty()) full = RunRow(row, w, h, false, error);
        if (!error.empty()) {
            state.SkipWithError(error.c_str());
            return;
        }
    }
    state.counters["frame_cpu_ms"] = m.cpu;
    state.counters["frame_wall_ms"] = m.wall;
    state.counters["full_frame_cpu_ms"] = full.cpu;
    state.counters["full_frame_wall_ms"] = full.wall;
    state.counters["fill_cpu_ms"] = full.fillCpu;
    state.counters["fill_wall_ms"] = full.fillWall;
    state.counters["visible_screens"] = full.screens;
    state.counters["cpu_ratio_to_fill"] = full.fillCpu > 0 ? m.cpu / full.fillCpu : 0;  // goal <= 1.2 at 1920x1080
    state.counters["cpu_ratio_to_full"] = full.cpu > 0 ? m.cpu / full.cpu : 0;
    const bool design = w == 1920;
    const std::string name = std::string("scene_frame ") + row.name + " " + std::to_string(w) + "x" + std::to_string(h);
    // The fill limit of the frame's pixels, measured after the full-redraw run.
    bench::TableRow(name + " cpu", m.cpu, full.fillCpu, design ? 1.2 : 0);
    bench::TableRow(name + " wall", m.wall, full.fillWall, 0);
    bench::TableRow(name + " full redraw cpu", full.cpu, full.fillCpu, design ? 1.2 : 0);
    bench::TableRow(name + " full redraw wall", full.wall, full.fillWall, 0);
    bench::TableRow(name + " cpu vs full redraw", m.cpu, full.cpu, design && !row.paints ? 0.5 : 0);
    if (design && std::string(row.name) == "title") bench::TableRow(name + " cpu vs 25 ms", m.cpu, 25, 1.0);
}

const Row kRows[] = {
    {"title", "MainMenu", 1.0f, false},
    {"selection", "MainMenu", 4.4f, false},
    {"dressing_room", "PrincessGame", 1.0f, false},
    {"paint_demo_idle", "paint-demo", 0.6f, false},
    {"paint_demo_painting", "paint-demo", 0.8f, true},
};

const bool registered = [] {
    for (auto [w, h] : {std::pair{1280, 720}, std::pair{1920, 1080}})
        for (const Row& row : kRows) {
            const std::string name = std::string("BM_Scene/") + row.name + "/" + std::to_string(w) + "x" + std::to_string(h);
            benchmark::RegisterBenchmark(name.c_str(), [row, w, h](benchmark::State& s) { BM_Scene(s, row, w, h); })
                ->Unit(benchmark::kMillisecond)
                ->Iterations(1);
        }
    return true;
}();

}  // namespace

BENCHMARK_MAIN();
