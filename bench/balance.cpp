// The balance simulator's speed: missions of level 1 with the Pistol at average skill, on one thread
// and on every core, as missions per second and as the cost of a game frame against the 60 Hz frame
// budget (a mission plays at far more than real time).
#include <chrono>
#include <thread>

#include "BenchSupport.h"
#include "app/Balance.h"

namespace {

void BM_BalanceMissions(benchmark::State& state) {
    app::BalanceOptions o;
    o.levels = {1};
    o.weapons = {"Pistol"};
    o.threads = int(state.range(0)) > 0 ? int(state.range(0)) : int(std::thread::hardware_concurrency());
    o.seeds = o.threads * 2;
    o.contentDir = MFPS_SOURCE_DIR "/content";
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
    state.counters["missions_per_s"] = missions / wall;
    // Wall time per game frame of one world, against the frame budget a world must keep in real time.
    const double framesPerThread = gameSeconds * 60.0 / o.threads;
    bench::ReportRatio(state, wall * 1e9 / framesPerThread, bench::kFrameBudgetNs);
}
BENCHMARK(BM_BalanceMissions)->Arg(1)->Arg(0)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
