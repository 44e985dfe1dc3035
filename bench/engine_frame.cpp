// One engine frame of 10,000 updating components, 1,000 pending timed calls
// and 1,000 running routines, next to a plain loop of virtual calls over the
// same objects. The figure that matters is the ratio of the two.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "platform/engine/Engine.h"

namespace {

constexpr int kComponents = 10000;
constexpr int kTimed = 1000;
constexpr int kRoutines = 1000;

struct Mover : rl::Component {
    float x = 0;
    Mover() { UseUpdate(); }
    void Update() override { x += 0.5f; }
    void Noop() {}
    const rl::MethodTable& Methods() const override {
        static const auto t = rl::MethodTable::Of<Mover>({{"Noop", &Mover::Noop}});
        return t;
    }
    rl::Routine Waiter() {
        for (;;) co_await rl::NextFrame();
    }
};

void BM_EngineFrame(benchmark::State& state) {
    rl::Engine engine;
    std::vector<Mover*> movers;
    for (int i = 0; i < kComponents / 10; ++i) {
        auto* g = rl::GameObject::Create("g");
        for (int k = 0; k < 10; ++k) movers.push_back(g->AddComponent<Mover>());
    }
    for (int i = 0; i < kTimed; ++i) movers[static_cast<size_t>(i)]->Invoke("Noop", 1e6f);
    for (int i = 0; i < kRoutines; ++i) movers[static_cast<size_t>(i)]->StartCoroutine(movers[static_cast<size_t>(i)]->Waiter());
    engine.Step(1.f / 60);  // Start everything
    for (auto _ : state) engine.Step(1.f / 60);
    state.counters["ns_per_component"] =
        benchmark::Counter(static_cast<double>(kComponents), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_EngineFrame)->Unit(benchmark::kMicrosecond);

// Baseline: the same component objects updated by a plain loop of virtual
// calls, with none of the engine's bookkeeping.
void BM_PlainVirtualLoop(benchmark::State& state) {
    rl::Engine engine;
    std::vector<rl::Component*> all;
    for (int i = 0; i < kComponents / 10; ++i) {
        auto* g = rl::GameObject::Create("g");
        for (int k = 0; k < 10; ++k) all.push_back(g->AddComponent<Mover>());
    }
    for (auto _ : state) {
        for (auto* c : all) c->Update();
        benchmark::ClobberMemory();
    }
    state.counters["ns_per_component"] =
        benchmark::Counter(static_cast<double>(kComponents), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PlainVirtualLoop)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
