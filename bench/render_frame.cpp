// Frame time of a reference scene at 1280x720 against the fill limit of the
// same run: the time to draw as many pixels as the scene puts inside the
// view (quads cut to the target; what lies off screen costs the rasteriser
// nothing and is not counted) with the plain blended textured quad program
// of FillLimit.h (no cut-off, one texture, no masks, no state changes). The
// two are measured alternately so that machine noise hits both. Goal: the
// frame <= 1.2 x the fill limit. The scene does not move, so the renderer
// would redraw none of it from the second frame on: every frame is drawn in
// full here, which is the cost being measured.
//
// Scene: a full-screen background, 40 sprites of 256 to 512 pixels (10
// rotated, 10 scaled), 500 mask pieces in 3 groups revealing 3 colour layers,
// and 6 labels.
#include <benchmark/benchmark.h>

#include <GLES3/gl3.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <random>

#include "bench/BenchStats.h"
#include "bench/FillLimit.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/Display.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Renderer.h"
#include "platform/render/SpriteMask.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/SvgArt.h"
#include "platform/render/TextRaster.h"

namespace {

using namespace rl;

constexpr int kW = 1280, kH = 720;
constexpr float kPpu = 100;  // the camera shows 12.8 x 7.2 units

SpritePtr Solid(int w, int h, Color c) {
    auto t = Texture::Create(w, h);
    t->Fill(c);
    return Sprite::Create(t, {0.5f, 0.5f}, kPpu);
}

void BuildReferenceScene() {
    auto* cam = GameObject::Create("Main Camera")->AddComponent<Camera>();
    cam->gameObject().SetTag("MainCamera");
    cam->orthographicSize = kH / kPpu / 2;

    auto* bg = GameObject::Create("Background")->AddComponent<SpriteRenderer>();
    bg->sprite = SvgArt::MakeSprite("art/demo/background.svg", kH / kPpu, kPpu);
    bg->sortingOrder = -100;

    std::mt19937 rng(3);
    std::uniform_real_distribution<float> x(-5.f, 5.f), y(-2.5f, 2.5f), px(256, 512);
    const char* art[] = {"art/demo/card.svg", "art/demo/star.svg", "art/demo/face.svg"};
    for (int i = 0; i < 40; ++i) {
        auto* go = GameObject::Create("Sprite");
        go->transform().SetPosition({x(rng), y(rng), 0});
        if (i < 10) go->transform().SetLocalRotation(15.f + i * 17.f);
        else if (i < 20) go->transform().SetLocalScale({1.3f, 0.8f, 1});
        auto* sr = go->AddComponent<SpriteRenderer>();
        float size = px(rng);
        sr->sprite = SvgArt::MakeSprite(art[i % 3], size / kPpu, kPpu);
        sr->sortingOrder = i;
    }

    // 500 stroke pieces: caps and bars in 3 groups, each over its own layer.
    auto dot = SvgArt::MakeSprite("art/demo/dot.svg", 1.f, 64.f);
    auto bar = Solid(8, 4, Color::White());
    const Color layers[] = {Color(0.95f, 0.35f, 0.5f, 0.6f), Color(0.55f, 0.3f, 0.85f, 0.7f), Color(0.9f, 0.2f, 0.3f)};
    for (int g = 0; g < 3; ++g) {
        auto* layer = GameObject::Create("Colour layer")->AddComponent<SpriteRenderer>();
        layer->sprite = Solid(4, 4, Color::White());
        layer->transform().SetLocalScale({400, 250, 1});  // 16 x 10 units: the whole view
        layer->color = layers[g];
        layer->maskInteraction = MaskInteraction::VisibleInsideMask;
        layer->maskGroup = g;
        layer->sortingOrder = 100 + g;
    }
    for (int i = 0; i < 500; ++i) {
        auto* go = GameObject::Create(i % 2 ? "[]" : "cap");
        go->transform().SetPosition({x(rng), y(rng), 0});
        auto* m = go->AddComponent<SpriteMask>();
        m->maskGroup = i % 3;
        if (i % 2) {
            m->sprite = bar;
            go->transform().SetLocalRotation(static_cast<float>(i));
            go->transform().SetLocalScale({0.3f, 0.25f, 1});
        } else {
            m->sprite = dot;
            go->transform().SetLocalScale({0.25f, 0.25f, 1});
        }
    }

    const char* texts[] = {"Принцесса", "¡Hola, princesa!", "Bonjour", "Olá", "Ciao principessa", "Hallo"};
    for (int i = 0; i < 6; ++i) {
        TextStyle style;
        style.size = 48;
        style.color = Color::Rgb(0x4a2f6b);
        auto* go = GameObject::Create("Label");
        go->transform().SetPosition({-4.f + 1.6f * i, 3.f, 0});
        auto* sr = go->AddComponent<SpriteRenderer>();
        sr->sprite = Sprite::Create(RasterizeText(texts[i], style), {0.5f, 0.5f}, kPpu);
        sr->sortingOrder = 200;
    }
}

void BM_ReferenceFrameVsFillLimit(benchmark::State& state) {
    Log::SetConsoleLevel(LogLevel::Warning);
    std::string error;
    auto display = CreateHeadlessDisplay(kW, kH, error);
    if (!display) {
        state.SkipWithError(("no GL context: " + error).c_str());
        return;
    }
    Engine engine;
    Renderer::Install(engine, *display);
    BuildReferenceScene();
    Renderer& r = *Renderer::Current();
    r.SetPartialRedraw(false);
    for (int i = 0; i < 5; ++i) engine.Step(1.f / 60);  // uploads and warm-up
    glFinish();
    const DrawList::Stats stats = r.lastFrameStats();
    const double screens = stats.visiblePixels / (kW * kH), askedScreens = stats.pixels / (kW * kH);

    bench::FillLimit fill(kW, kH);
    std::vector<double> frames, fills, frameCpu, fillCpu;
    for (auto _ : state) {
        const double c0 = bench::CpuMillis();
        auto t0 = bench::Clock::now();
        engine.Step(1.f / 60);
        glFinish();
        const double c1 = bench::CpuMillis();
        auto t1 = bench::Clock::now();
        fill.Draw(display->view().GlFramebuffer(), screens);
        glFinish();
        const double c2 = bench::CpuMillis();
        auto t2 = bench::Clock::now();
        frames.push_back(bench::Millis(t1 - t0));
        fills.push_back(bench::Millis(t2 - t1));
        frameCpu.push_back(c1 - c0);
        fillCpu.push_back(c2 - c1);
    }
    const double frameMedian = bench::Percentile(frames, 0.5), fillMedian = bench::Percentile(fills, 0.5);
    const double cpuMedian = bench::Percentile(frameCpu, 0.5), fillCpuMedian = bench::Percentile(fillCpu, 0.5);
    state.counters["frame_median_ms"] = frameMedian;
    state.counters["frame_p99_ms"] = bench::Percentile(frames, 0.99);
    state.counters["fill_median_ms"] = fillMedian;
    state.counters["frame_cpu_ms"] = cpuMedian;
    state.counters["fill_cpu_ms"] = fillCpuMedian;
    state.counters["visible_screens"] = screens;
    state.counters["asked_screens"] = askedScreens;  // quads' whole area, off-screen parts included
    state.counters["opaque_screens"] = stats.opaquePixels / (kW * kH);
    state.counters["draw_calls"] = stats.drawCalls;
    state.counters["ratio_to_fill"] = fillMedian > 0 ? frameMedian / fillMedian : 0;  // goal <= 1.2
    state.counters["cpu_ratio_to_fill"] = fillCpuMedian > 0 ? cpuMedian / fillCpuMedian : 0;
    bench::TableRow("render_frame 1280x720 wall", frameMedian, fillMedian, 1.2);
    bench::TableRow("render_frame 1280x720 cpu", cpuMedian, fillCpuMedian, 1.2);
    Renderer::Uninstall();
}
BENCHMARK(BM_ReferenceFrameVsFillLimit)->Unit(benchmark::kMillisecond)->Iterations(200);

}  // namespace

BENCHMARK_MAIN();
