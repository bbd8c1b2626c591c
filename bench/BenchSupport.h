#pragma once
// Shared pieces of the benchmarks: every suite reports its cost beside the bare call it stands on, and
// frame costs as a share of the 60 Hz frame budget.
#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>

namespace bench {

inline constexpr double kFrameBudgetNs = 1e9 / 60.0;

/// Mean nanoseconds of `fn` over `reps` calls, timed with the steady clock (benchmarks only).
inline double MeanNs(int reps, const std::function<void()>& fn) {
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < reps; ++i) fn();
    const auto t1 = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::nano>(t1 - t0).count() / reps;
}

/// Sets the counters every suite shares: our mean cost, the bare cost and their ratio.
inline void ReportRatio(benchmark::State& state, double oursNs, double bareNs) {
    state.counters["ours_ns"] = oursNs;
    state.counters["bare_ns"] = bareNs;
    state.counters["ratio"] = bareNs > 0 ? oursNs / bareNs : 0.0;
}

}  // namespace bench
