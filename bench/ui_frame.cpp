// The UI's per-frame work on a tray of 200 items (a scroll view whose content
// is a row laid out by a layout group, each item an image with an event
// trigger): a layout pass after the row moved, a frame where nothing moved,
// and one tap (press and release) routed by the event system. Each sits
// beside a baseline over the same objects that does the least the job needs:
// placing every item's transform by hand; for the tap, one scan of the 200
// items' screen rectangles computed beforehand, top-most first. The figures
// that matter are the ratios (tap_vs_scan is printed by the tap).
#include <benchmark/benchmark.h>

#include <ctime>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/EventTrigger.h"
#include "platform/ui/Image.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/RectMask.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"

namespace {

constexpr int kItems = 200;

struct TrayWorld {
    rl::Engine engine;
    rl::Canvas* canvas = nullptr;
    std::vector<rl::RectTransform*> items;
    int taps = 0;

    TrayWorld() {
        using namespace rl;
        canvas = CreateUiObject("Canvas", nullptr)->AddComponent<Canvas>();
        GameObject* view = CreateUiObject("Tray", &canvas->gameObject());
        RectOf(*view)->SetAnchors({0, 0}, {1, 0});
        RectOf(*view)->SetSizeDelta({0, 160});
        view->AddComponent<Image>();
        view->AddComponent<RectMask>();
        auto* scroll = view->AddComponent<ScrollRect>();
        GameObject* content = CreateUiObject("Content", view);
        RectOf(*content)->SetAnchorsAndPivot({0, 0.5f});
        RectOf(*content)->SetSizeDelta({100, 140});
        scroll->content = RectOf(*content);
        auto* row = content->AddComponent<HorizontalLayoutGroup>();
        row->spacing = 10;
        row->fitContent = true;
        row->childAlignment = TextAnchor::MiddleLeft;
        for (int i = 0; i < kItems; ++i) {
            GameObject* item = CreateUiObject("Item", content);
            RectOf(*item)->sizeDelta = {120, 120};
            item->AddComponent<Image>();
            item->AddComponent<EventTrigger>()->Add(PointerEventKind::PointerClick,
                                                    [this](PointerEventData&) { ++taps; });
            items.push_back(RectOf(*item));
        }
        Canvas::UpdateAll();
    }
};

// The row scrolled a little: the whole tray is laid out again.
void BM_UiLayoutPass(benchmark::State& state) {
    TrayWorld w;
    rl::RectTransform* content = w.items[0]->parentRect();
    float x = 0;
    for (auto _ : state) {
        x = x > 100 ? 0 : x + 1;
        content->SetAnchoredPosition({-x, 0});
        rl::Canvas::UpdateAll();
        benchmark::ClobberMemory();
    }
    state.counters["ns_per_item"] = benchmark::Counter(kItems, benchmark::Counter::kIsIterationInvariantRate |
                                                                   benchmark::Counter::kInvert);
}
BENCHMARK(BM_UiLayoutPass)->Unit(benchmark::kMicrosecond);

// Nothing moved: the pass finds the canvas clean.
void BM_UiIdlePass(benchmark::State& state) {
    TrayWorld w;
    for (auto _ : state) {
        rl::Canvas::UpdateAll();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_UiIdlePass)->Unit(benchmark::kMicrosecond);

// Baseline: writing each item's place into its transform by hand.
void BM_PlainPlacement(benchmark::State& state) {
    TrayWorld w;
    for (auto _ : state) {
        float x = 0;
        for (rl::RectTransform* rt : w.items) {
            rt->gameObject().transform().SetLocalPosition({x + 60, 0, 0});
            x += 130;
        }
        benchmark::ClobberMemory();
    }
    state.counters["ns_per_item"] = benchmark::Counter(kItems, benchmark::Counter::kIsIterationInvariantRate |
                                                                   benchmark::Counter::kInvert);
}
BENCHMARK(BM_PlainPlacement)->Unit(benchmark::kMicrosecond);

// The items' screen rectangles, as a cache of them would hold them.
std::vector<rl::Rect> ScreenRects(const TrayWorld& w) {
    std::vector<rl::Rect> rects;
    for (rl::RectTransform* rt : w.items) rects.push_back(*rt->ScreenRect());
    return rects;
}

// Baseline: the top-most of 200 cached screen rectangles under the point.
int ScanOnce(const std::vector<rl::Rect>& rects, rl::Vec2 at) {
    for (size_t i = rects.size(); i-- > 0;)
        if (rects[i].Contains(at)) return static_cast<int>(i);
    return -1;
}

void BM_PlainHitScan(benchmark::State& state) {
    TrayWorld w;
    const std::vector<rl::Rect> rects = ScreenRects(w);
    rl::Vec2 at = w.items[3]->ScreenRect()->Center();
    for (auto _ : state) {
        int hit = ScanOnce(rects, at);
        benchmark::DoNotOptimize(hit);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PlainHitScan)->Unit(benchmark::kMicrosecond);

// A tap on the fourth item: press and release through the event system,
// with the scan above timed in the same run for tap_vs_scan.
void BM_UiTap(benchmark::State& state) {
    TrayWorld w;
    rl::EventSystem& es = rl::EventSystem::Current();
    es.Reset();
    const rl::Vec2 at = w.items[3]->ScreenRect()->Center();
    for (auto _ : state) {
        es.Process({at, true, true, false});
        es.Process({at, false, false, true});
    }
    if (w.taps != static_cast<int>(state.iterations())) state.SkipWithError("the taps did not arrive");

    // Both again on the process's CPU clock, after the timed loop, so that
    // the ratio comes from one run.
    const std::vector<rl::Rect> rects = ScreenRects(w);
    constexpr int kScans = 200000;
    auto cpu = [] {
        timespec t{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) * 1e9 + static_cast<double>(t.tv_nsec);
    };
    double t0 = cpu();
    for (int i = 0; i < kScans; ++i) {
        int hit = ScanOnce(rects, at);
        benchmark::DoNotOptimize(hit);
        benchmark::ClobberMemory();
    }
    const double scanNs = (cpu() - t0) / kScans;
    t0 = cpu();
    for (int i = 0; i < kScans / 10; ++i) {
        es.Process({at, true, true, false});
        es.Process({at, false, false, true});
    }
    const double tapNs = (cpu() - t0) / (kScans / 10);
    state.counters["scan_ns"] = scanNs;
    state.counters["tap_ns"] = tapNs;
    state.counters["tap_vs_scan"] = tapNs / scanNs;
}
BENCHMARK(BM_UiTap)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
