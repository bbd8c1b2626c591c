// The whole game's costs: loading each shipped level (navigation bake included), its headless frame
// loop with the autopilot playing, and whole processes of the command a user runs.
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "app/AppTypes.h"
#include "app/Autopilot.h"
#include "app/MissionReporter.h"
#include "app/Platform.h"
#include "app/PopupTapper.h"
#include "platform/engine/Engine.h"
#include "state/LevelLoader.h"
#include "support/TempFolder.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr double kLoadTargetMs = 15.0;
constexpr std::uint64_t kSeed = 1;

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

/// A temporary data folder for one game, removed afterwards.
struct DataDir : testsupport::TempFolder {
    DataDir() : TempFolder("bench") {}
};

/// A world as `mission-fps play --headless` sets it up, at the main menu.
struct Game {
    DataDir dir;
    engine::World world;
    state::LevelLoader* loader = nullptr;
    std::FILE* sink = std::fopen("/dev/null", "w");

    Game() {
        world.log.SetEcho(false);
        world.random.Seed(kSeed);
        app::RegisterAllTypes(world);
        world.SetContentRoot(MFPS_DEFAULT_CONTENT_DIR);
        app::InstallPlatform(world, dir.path.string(), kSeed);
        if (world.LoadSceneNow(0)) loader = state::LevelLoader::Instance();
    }
    ~Game() {
        if (sink) std::fclose(sink);
    }
    int SceneOf(int level) const { return loader->firstLevelIndex + level - 1; }
};

// Loading level range(0) as the game does at a level change: the scene built and woken, then the
// first frame, whose navigation step bakes (or reads) the mesh.
void BM_LevelLoad(benchmark::State& state) {
    const int level = int(state.range(0));
    Game game;
    if (!game.loader) return state.SkipWithError("the main menu did not load");
    auto load = [&] {
        if (!game.world.LoadSceneNow(game.SceneOf(level))) state.SkipWithError("the level did not load");
        game.world.Step();
        // Back to the menu, so the next load is a change of level as a player makes it.
        game.world.LoadSceneNow(0);
    };
    for (auto _ : state) load();
    const double ms = bench::MeanNs(3, load) / 1e6;
    state.counters["load_ms"] = ms;
    state.counters["target_ms"] = kLoadTargetMs;
    state.counters["ratio"] = ms / kLoadTargetMs;
}
BENCHMARK(BM_LevelLoad)->DenseRange(1, 5)->Iterations(3)->Unit(benchmark::kMillisecond);

// The headless frame loop of level range(0), played by the autopilot until the result is counted:
// game seconds per wall second, and the mean frame beside the 60 Hz frame budget.
void BM_HeadlessLevel(benchmark::State& state) {
    const int level = int(state.range(0));
    double gameSeconds = 0, wallSeconds = 0;
    long long frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Game game;
        if (!game.loader) return state.SkipWithError("the main menu did not load");
        engine::GameObject* driver = game.world.CreateGameObject("Autopilot");
        game.world.DontDestroyOnLoad(driver);
        driver->AddComponent<app::Autopilot>()->Seed(kSeed);
        auto* reporter = driver->AddComponent<app::MissionReporter>();
        reporter->out = game.sink;
        driver->AddComponent<app::PopupTapper>();
        game.loader->LoadLevel(level - 1);
        game.world.RunFrames(2);  // the level scene in place and its mesh baked: the load is timed apart
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        long long n = 0;
        const long long cap = static_cast<long long>(600.0 / game.world.FixedStep());
        while (!reporter->IsDone() && n < cap) {
            game.world.Step();
            ++n;
        }
        wallSeconds += Seconds(t0);
        frames += n;
        gameSeconds += double(n) * game.world.FixedStep();
        if (!reporter->IsDone()) state.SkipWithError("the level did not end");
    }
    state.counters["game_s_per_wall_s"] = wallSeconds > 0 ? gameSeconds / wallSeconds : 0;
    state.counters["frame_us"] = frames ? wallSeconds / double(frames) * 1e6 : 0;
    state.counters["budget_share"] = frames ? wallSeconds / double(frames) * 1e9 / bench::kFrameBudgetNs : 0;
}
BENCHMARK(BM_HeadlessLevel)->DenseRange(1, 5)->Iterations(2)->Unit(benchmark::kMillisecond);

/// Wall seconds of one run of the game's executable with `args`, its output thrown away.
double RunOnce(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    std::string exe = MFPS_GAME_EXE;
    argv.push_back(exe.data());
    std::vector<std::string> copy = args;
    for (std::string& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const auto t0 = std::chrono::steady_clock::now();
    pid_t pid = 0;
    int status = -1;
    if (posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), environ) == 0)
        waitpid(pid, &status, 0);
    const double s = Seconds(t0);
    posix_spawn_file_actions_destroy(&actions);
    return status == 0 ? s : -1.0;
}

// Whole processes as a user starts them: `save show`, a headless level, and the help text as the
// floor every command stands on.
void BM_ProcessStart(benchmark::State& state, std::vector<std::string> args, double targetMs) {
    DataDir dir;
    args.push_back("--data-dir");
    args.push_back((dir.path / "data").string());
    double total = 0;
    int runs = 0;
    for (auto _ : state) {
        const double s = RunOnce(args);
        if (s < 0) return state.SkipWithError("the command failed");
        total += s;
        ++runs;
    }
    std::vector<std::string> help = {"--help"};
    double helpTotal = 0;
    for (int i = 0; i < 5; ++i) helpTotal += RunOnce(help);
    const double ms = total / runs * 1e3;
    state.counters["process_ms"] = ms;
    state.counters["help_ms"] = helpTotal / 5 * 1e3;
    state.counters["target_ms"] = targetMs;
    state.counters["ratio"] = ms / targetMs;
}
BENCHMARK_CAPTURE(BM_ProcessStart, save_show, std::vector<std::string>{"save", "show"}, 15.0)
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ProcessStart, play_headless_level_3,
                  std::vector<std::string>{"play", "--headless", "--level", "3", "--seed", "1"}, 50.0)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
