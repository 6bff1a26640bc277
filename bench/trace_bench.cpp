// ComputeTrace beside the least any trace must do: the 6000 double-precision
// sines of six hidden and six player waves over 500 samples, summed.
#include "display/trace.h"
#include "bench/ratio_report.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

kymora::PuzzleState SixWaves(float typed)
{
    kymora::PuzzleState state;
    state.waveCount = 6;
    // Six slots are in use, matching waveCount; the seventh stays 0 in both arrays.
    state.solution = {15, 12.3f, 9, 7.7f, 4, 0.1f, 0};
    state.periodSetting = {typed, 11, 9, 2.5f, 4.4f, 1, 0};
    return state;
}

void BM_SineBaseline(benchmark::State& bench)
{
    const kymora::PuzzleState state = SixWaves(14);
    // Wave count and plot size match the state and BM_ComputeTrace's call; the step is widened
    // once, outside the timed loop.
    const double angleStep = static_cast<double>(kymora::ScalesFor(6, 509, 189).angleStep);
    for (auto _ : bench) {
        double sum = 0.0;
        for (int t = 1; t <= kymora::TraceSamples; ++t) {
            for (std::size_t i = 0; i < 6; ++i) {
                sum += std::sin(t * static_cast<double>(state.solution[i]) * angleStep);
                sum -= std::sin(t * static_cast<double>(state.periodSetting[i]) * angleStep);
            }
        }
        // Makes the sum count as used; otherwise the compiler could drop both loops and time
        // nothing.
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_SineBaseline);

void BM_ComputeTrace(benchmark::State& bench)
{
    const kymora::PuzzleState state = SixWaves(static_cast<float>(bench.range(0)));
    for (auto _ : bench) {
        benchmark::DoNotOptimize(kymora::ComputeTrace(state, 509.0f, 189.0f));
    }
}
// The argument becomes part of the reported name, BM_ComputeTrace/14, which main must spell the
// same way for its ratio to be found.
BENCHMARK(BM_ComputeTrace)->Arg(14);

}  // namespace

int main(int argc, char** argv)
{
    // At 1.3, a baseline of 100 us allows ComputeTrace up to 130 us.
    return kymora::bench::RunAndReport(argc, argv, {{"BM_ComputeTrace/14", "BM_SineBaseline", 1.3}});
}
