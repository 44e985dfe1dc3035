// The UI's per-frame work on a tray of 200 items (a scroll view whose content
// is a row laid out by a layout group, each item an image with an event
// trigger): one layout pass, and one tap routed by the event system. Each
// sits beside a baseline over the same objects that does the least the job
// needs (placing every item's transform; testing every item's rectangle), so
// the figures that matter are the ratios.
#include <benchmark/benchmark.h>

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

void BM_UiLayoutPass(benchmark::State& state) {
    TrayWorld w;
    for (auto _ : state) {
        rl::Canvas::UpdateAll();
        benchmark::ClobberMemory();
    }
    state.counters["ns_per_item"] = benchmark::Counter(kItems, benchmark::Counter::kIsIterationInvariantRate |
                                                                   benchmark::Counter::kInvert);
}
BENCHMARK(BM_UiLayoutPass)->Unit(benchmark::kMicrosecond);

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

void BM_UiTap(benchmark::State& state) {
    TrayWorld w;
    rl::EventSystem& es = rl::EventSystem::Current();
    es.Reset();
    rl::Vec2 at = w.items[3]->ScreenRect()->Center();
    for (auto _ : state) {
        es.Process({at, true, true, false});
        es.Process({at, false, false, true});
    }
    if (w.taps != static_cast<int>(state.iterations())) state.SkipWithError("the taps did not arrive");
}
BENCHMARK(BM_UiTap)->Unit(benchmark::kMicrosecond);

// Baseline: finding the item under the point by testing every rectangle.
void BM_PlainHitScan(benchmark::State& state) {
    TrayWorld w;
    rl::Vec2 at = w.items[3]->ScreenRect()->Center();
    for (auto _ : state) {
        int hit = -1;
        for (int i = 0; i < kItems; ++i)
            if (w.items[static_cast<size_t>(i)]->ContainsScreenPoint(at)) hit = i;
        benchmark::DoNotOptimize(hit);
    }
}
BENCHMARK(BM_PlainHitScan)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
