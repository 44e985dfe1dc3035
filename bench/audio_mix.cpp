// One audio callback's block (512 frames at 48 kHz, about 10.7 ms of sound)
// mixed from 1, 8 and 32 voices of 44.1 kHz clips, next to a plain loop that
// only adds the same number of samples into the block. The figure that
// matters is the ratio of the two: what resampling, the gain ramp and the
// voice bookkeeping cost over the least work any mixer does.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "platform/audio/Mixer.h"

namespace {

constexpr int kFrames = 512;
constexpr int kOutRate = 48000;
constexpr int kClipRate = 44100;

rl::AudioClipPtr Shimmer() {
    std::vector<float> s(kClipRate * 2);
    for (size_t i = 0; i < s.size(); ++i) s[i] = 0.1f * std::sin(0.05f * static_cast<float>(i));
    return rl::AudioClip::FromSamples("shimmer", std::move(s), kClipRate);
}

void BM_MixerBlock(benchmark::State& state) {
    const int voices = static_cast<int>(state.range(0));
    rl::Mixer mixer(kOutRate);
    auto clip = Shimmer();
    std::vector<rl::VoiceId> ids;
    for (int v = 0; v < voices; ++v) ids.push_back(mixer.Start(clip, 0.5f, true));
    std::vector<float> out(2 * kFrames);
    int n = 0;
    for (auto _ : state) {
        // A volume change every block keeps the ramp in the measured path.
        ++n;
        mixer.SetGain(ids[static_cast<size_t>(n % voices)], (n % 2) ? 0.3f : 0.6f);
        mixer.Render(out.data(), kFrames);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["ns_per_voice_frame"] = benchmark::Counter(
        static_cast<double>(voices) * kFrames, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_MixerBlock)->Arg(1)->Arg(8)->Arg(32)->Unit(benchmark::kMicrosecond);

// Baseline: each voice's samples added into the block as they lie, with no
// resampling, gain or bookkeeping.
void BM_PlainAddBlock(benchmark::State& state) {
    const int voices = static_cast<int>(state.range(0));
    auto clip = Shimmer();
    const float* s = clip->data().data();
    std::vector<float> out(2 * kFrames);
    size_t pos = 0;
    for (auto _ : state) {
        std::fill(out.begin(), out.end(), 0.f);
        for (int v = 0; v < voices; ++v)
            for (int i = 0; i < kFrames; ++i) {
                out[2 * static_cast<size_t>(i)] += s[pos + static_cast<size_t>(i)];
                out[2 * static_cast<size_t>(i) + 1] += s[pos + static_cast<size_t>(i)];
            }
        pos = (pos + kFrames) % (clip->samples() - kFrames);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["ns_per_voice_frame"] = benchmark::Counter(
        static_cast<double>(voices) * kFrames, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PlainAddBlock)->Arg(1)->Arg(8)->Arg(32)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
