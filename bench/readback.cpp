// Whole-area read-back of a 1024x1024 render texture into a texture, beside
// a memcpy of the same 4 MiB measured alternately in the same run.
//   bake:     ReadPixels + Apply (what the paint bake does: the texture is then
//             drawn as a sprite)
//   to_cpu:   ReadPixels + reading the texture's CPU pixels
#include <benchmark/benchmark.h>

#include <GLES3/gl3.h>

#include <cstring>
#include <vector>

#include "bench/BenchStats.h"
#include "platform/engine/Log.h"
#include "platform/render/Display.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Texture.h"

namespace {

using namespace rl;
constexpr int kSize = 1024;

void Run(benchmark::State& state, bool toCpu) {
    Log::SetConsoleLevel(LogLevel::Warning);
    std::string error;
    auto display = CreateHeadlessDisplay(64, 36, error);
    if (!display) {
        state.SkipWithError(("no GL context: " + error).c_str());
        return;
    }
    auto rt = RenderTexture::Create(kSize, kSize);
    rt->Clear(Color(0.3f, 0.6f, 0.9f, 0.5f));
    auto texture = Texture::Create(kSize, kSize);
    texture->Apply();
    std::vector<uint8_t> src(static_cast<size_t>(kSize) * kSize * 4, 7), dst(src.size());
    glFinish();

    std::vector<double> reads, copies;
    for (auto _ : state) {
        auto t0 = bench::Clock::now();
        RenderTexture::SetActive(rt.get());
        texture->ReadPixels({0, 0, kSize, kSize}, 0, 0);
        texture->Apply();
        RenderTexture::SetActive(nullptr);
        if (toCpu) benchmark::DoNotOptimize(texture->data()[12345]);
        glFinish();
        auto t1 = bench::Clock::now();
        std::memcpy(dst.data(), src.data(), src.size());
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
        auto t2 = bench::Clock::now();
        reads.push_back(bench::Millis(t1 - t0));
        copies.push_back(bench::Millis(t2 - t1));
        if (toCpu) texture->MarkGpuWritten();  // the next read must fetch again
    }
    double read = bench::Percentile(reads, 0.5), copy = bench::Percentile(copies, 0.5);
    state.counters["readback_median_ms"] = read;
    state.counters["memcpy_median_ms"] = copy;
    state.counters["ratio_to_memcpy"] = copy > 0 ? read / copy : 0;  // goal <= 3
}

void BM_ReadBackForBake(benchmark::State& state) { Run(state, false); }
void BM_ReadBackToCpu(benchmark::State& state) { Run(state, true); }
BENCHMARK(BM_ReadBackForBake)->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK(BM_ReadBackToCpu)->Unit(benchmark::kMillisecond)->Iterations(200);

}  // namespace

BENCHMARK_MAIN();
