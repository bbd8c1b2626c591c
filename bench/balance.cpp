// The balance simulator's speed: missions of level 1 with the Pistol at average skill on one thread and
// on every core, and the whole table of the shipped content (every level and weapon, 50 seeds) on every
// core. Reported as missions per second and as the wall time of one world's game frame against the
// 60 Hz frame budget (a mission plays at far more than real time).
#include <chrono>
#include <thread>

#include "BenchSupport.h"
#include "app/Balance.h"

namespace {

void Play(benchmark::State& state, app::BalanceOptions o) {
    o.contentDir = MFPS_SOURCE_DIR "/content";
    if (o.threads <= 0) o.threads = int(std::max(1u, std::thread::hardware_concurrency()));
    double missions = 0, gameSeconds = 0, wall = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        engine::Result<app::BalanceTable> run = app::RunBalance(o);
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        if (!run) return state.SkipWithError(run.Error().c_str());
        for (const app::MissionResult& m : run.Value().missions) gameSeconds += m.seconds;
        missions += double(run.Value().missions.size());
    }
    state.counters["threads"] = o.threads;
    state.counters["missions"] = missions;
    state.counters["missions_per_s"] = missions / wall;
    const double framesPerThread = gameSeconds * 60.0 / o.threads;
    bench::ReportRatio(state, wall * 1e9 / framesPerThread, bench::kFrameBudgetNs);
}

void BM_BalanceLevel1Pistol(benchmark::State& state) {
    app::BalanceOptions o;
    o.levels = {1};
    o.weapons = {"Pistol"};
    o.threads = int(state.range(0));
    o.seeds = 4 * (o.threads > 0 ? o.threads : int(std::max(1u, std::thread::hardware_concurrency())));
    Play(state, o);
}
BENCHMARK(BM_BalanceLevel1Pistol)->Arg(1)->Arg(0)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

// 5 levels x 5 weapons x 50 seeds: the table docs/balance.md shows.
void BM_BalanceShippedTable(benchmark::State& state) {
    app::BalanceOptions o;
    o.seeds = 50;
    Play(state, o);
}
BENCHMARK(BM_BalanceShippedTable)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
