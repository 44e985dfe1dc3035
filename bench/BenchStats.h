#pragma once
// Per-iteration timings for benchmarks that report a median and a tail.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace rl::bench {

using Clock = std::chrono::steady_clock;

inline double Millis(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

inline double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    size_t i = static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
    return v[std::min(i, v.size() - 1)];
}

// CPU time of the whole process so far, every thread (the GL driver's
// rasteriser threads included), in milliseconds.
inline double CpuMillis() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
    return ms(u.ru_utime) + ms(u.ru_stime);
}

// One row of the table scripts/bench prints at the end: a figure, its
// baseline from the same run, and the goal for their ratio (figure /
// baseline <= goal; a goal of 0 means none is set). Written to the file
// named by ROSALUME_BENCH_TABLE, when set, one line per repetition.
inline void TableRow(const std::string& figure, double value, double baseline, double goal,
                     const std::string& unit = "ms") {
    const char* path = std::getenv("ROSALUME_BENCH_TABLE");
    if (!path || !*path) return;
    if (FILE* f = std::fopen(path, "a")) {
        std::fprintf(f, "%s\t%.4f\t%.4f\t%.4f\t%s\n", figure.c_str(), value, baseline, goal, unit.c_str());
        std::fclose(f);
    }
}

}  // namespace rl::bench
