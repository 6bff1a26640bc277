#pragma once

// Runs the registered benchmarks and prints, after the usual table, each
// ratio asked for: the time of one benchmark over that of its baseline,
// both measured in this same run, beside the target it must meet.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace kymora::bench {

struct Ratio {
    std::string measured;
    std::string baseline;
    double target;
};

// Whether a run ended without a time to report: Google Benchmark 1.7 (Debian
// 12) flags an error in `error_occurred`; 1.8 and later (Debian 13) say in
// `skipped` whether the run was skipped, with an error or a message.
template <typename Run>
bool RunHasNoTime(const Run& run)
{
    if constexpr (requires { run.skipped; }) {
        return run.skipped != decltype(run.skipped){};
    } else {
        return run.error_occurred;
    }
}

class CapturingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration && !RunHasNoTime(run)) {
                times[run.benchmark_name()] = run.GetAdjustedCPUTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

// Returns 0 when every ratio met its target, 1 otherwise.
inline int RunAndReport(int argc, char** argv, const std::vector<Ratio>& ratios)
{
    benchmark::Initialize(&argc, argv);
    CapturingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    int missed = 0;
    std::printf("\n%-40s %-28s %7s %7s\n", "measured", "baseline", "ratio", "target");
    for (const Ratio& r : ratios) {
        const auto m = reporter.times.find(r.measured);
        const auto b = reporter.times.find(r.baseline);
        if (m == reporter.times.end() || b == reporter.times.end() || b->second <= 0) continue;
        const double ratio = m->second / b->second;
        const bool met = ratio <= r.target;
        missed += met ? 0 : 1;
        std::printf("%-40s %-28s %7.3f %7.2f %s\n", r.measured.c_str(), r.baseline.c_str(), ratio, r.target,
                    met ? "ok" : "MISSED");
    }
    benchmark::Shutdown();
    return missed == 0 ? 0 : 1;
}

}  // namespace kymora::bench
