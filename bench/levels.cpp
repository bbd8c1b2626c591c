// Frame times of every shipped level at 1280 x 720 in an offscreen window, the autopilot playing:
// the median and 90th percentile of the draw (finished on the GPU) and of the whole frame (the
// game's step and the draw), beside the 60 Hz frame budget; the cost of each pass of the draw
// beside a bare frame; and what the full HUD and the weapon effects add on a level. Also writes
// level-frame-times.svg (the frame times of each level as a chart) beside the benchmark's executable.
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "app/AppTypes.h"
#include "app/Autopilot.h"
#include "app/Platform.h"
#include "app/PopupTapper.h"
#include "platform/engine/Engine.h"
#include "platform/kit/HudCues.h"
#include "platform/kit/InputLocks.h"
#include "platform/render/Effects.h"
#include "platform/render/Frontend.h"
#include "platform/render/SceneBuilder.h"
#include "platform/render/ShotWatcher.h"
#include "state/LevelLoader.h"
#include "support/TempFolder.h"

namespace {

constexpr int kLevels = 5;
constexpr int kWarmFrames = 30;  // after the loading screen: the first uploads and starts
constexpr int kFrames = 600;     // 10 s of play at 60 frames a second

struct LevelTimes {
    std::vector<double> drawMs, frameMs;
    double drawMedian = 0, drawP90 = 0, frameMedian = 0, frameP90 = 0;
};

std::vector<LevelTimes> results(kLevels);

double Percentile(std::vector<double> v, double share) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    const std::size_t i = std::min(v.size() - 1, std::size_t(share * double(v.size() - 1) + 0.5));
    return v[i];
}

double Ms(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// A shipped level in an offscreen 1280 x 720 window, the autopilot playing it.
struct LevelSession {
    render::Frontend frontend;
    engine::World world;
    std::unique_ptr<testsupport::TempFolder> folder;
    std::filesystem::path data;

    ~LevelSession() { frontend.Close(); }
    // False with the reason on `state` when no window or the content does not load.
    bool Open(benchmark::State& state, int level, const std::string& tag) {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        folder = std::make_unique<testsupport::TempFolder>("bench-" + tag + "-" + std::to_string(level));
        data = folder->path / "data";
        if (const engine::Result<void> opened = frontend.Open(1280, 720, "bench"); !opened) {
            state.SkipWithError(("no OpenGL context: " + opened.Error()).c_str());
            return false;
        }
        world.log.SetEcho(false);
        world.random.Seed(1);
        app::RegisterAllTypes(world);
        world.SetContentRoot(MFPS_CONTENT_DIR);
        app::InstallPlatform(world, data.string(), 1);
        if (!world.LoadSceneNow(0) || !state::LevelLoader::Instance()) {
            state.SkipWithError("the content's first scene does not load");
            return false;
        }
        engine::GameObject* driver = world.CreateGameObject("Autopilot");
        world.DontDestroyOnLoad(driver);
        driver->AddComponent<app::Autopilot>()->Seed(1);
        driver->AddComponent<app::PopupTapper>();
        state::LevelLoader::Instance()->LoadLevel(level - 1);
        return true;
    }
    void Step() {
        frontend.PumpEvents(world);
        frontend.FeedLook(world);
        world.Step();
    }
    void Draw() {
        frontend.Draw(world);
        glFinish();
    }
    // Plays through the loading screen until the level is drawn, then `more` frames for the first
    // uploads and starts.
    void Warm(int more) {
        for (int i = 0; i < 1200 && frontend.LastStats().solids == 0; ++i) {
            Step();
            Draw();
        }
        for (int i = 0; i < more; ++i) {
            Step();
            Draw();
        }
    }
};

// One level played by the autopilot, every frame drawn and timed.
void BM_LevelFrames1280x720(benchmark::State& state) {
    const int level = int(state.range(0));
    LevelSession run;
    if (!run.Open(state, level, "levels")) return;

    LevelTimes& out = results[std::size_t(level - 1)];
    auto frame = [&](bool timed) {
        const auto t0 = std::chrono::steady_clock::now();
        run.Step();
        const auto t1 = std::chrono::steady_clock::now();
        run.Draw();
        const auto t2 = std::chrono::steady_clock::now();
        if (timed) {
            out.drawMs.push_back(Ms(t2 - t1));
            out.frameMs.push_back(Ms(t2 - t0));
        }
    };
    run.Warm(kWarmFrames);
    for (auto _ : state)
        for (int i = 0; i < kFrames; ++i) frame(true);

    out.drawMedian = Percentile(out.drawMs, 0.5);
    out.drawP90 = Percentile(out.drawMs, 0.9);
    out.frameMedian = Percentile(out.frameMs, 0.5);
    out.frameP90 = Percentile(out.frameMs, 0.9);
    bench::ReportRatio(state, out.frameMedian * 1e6, bench::kFrameBudgetNs);
    state.counters["draw_median_ms"] = out.drawMedian;
    state.counters["draw_p90_ms"] = out.drawP90;
    state.counters["frame_median_ms"] = out.frameMedian;
    state.counters["frame_p90_ms"] = out.frameP90;
    state.counters["solids"] = run.frontend.LastStats().solids;
    state.counters["shadow_casters"] = run.frontend.LastStats().shadowCasters;
    state.counters["culled"] = run.frontend.LastStats().culled;
    state.counters["shadow_culled"] = run.frontend.LastStats().shadowCulled;
}
BENCHMARK(BM_LevelFrames1280x720)->DenseRange(1, kLevels)->Unit(benchmark::kMillisecond)->Iterations(1);

// Where a level's draw goes: each pass waited for and timed over 240 frames of play (the waits
// add a little of their own), beside a bare frame (nothing in the world but the canvas of an
// empty scene) drawn the same way.
void BM_LevelPassCosts1280x720(benchmark::State& state) {
    const int level = int(state.range(0));
    LevelSession run;
    if (!run.Open(state, level, "passes")) return;
    run.Warm(kWarmFrames);
    run.frontend.SetPassTiming(true);
    render::SceneRenderer::Stats sum;
    double canvas = 0.0;
    constexpr int kTimed = 240;
    for (auto _ : state)
        for (int i = 0; i < kTimed; ++i) {
            run.Step();
            run.Draw();
            const render::SceneRenderer::Stats& s = run.frontend.LastStats();
            sum.shadowMs += s.shadowMs;
            sum.worldMs += s.worldMs;
            sum.skyMs += s.skyMs;
            sum.effectsMs += s.effectsMs;
            sum.weaponMs += s.weaponMs;
            canvas += run.frontend.LastCanvasMs();
        }
    const int solids = run.frontend.LastStats().solids;
    engine::World bare;
    bare.log.SetEcho(false);
    const double bareMs = bench::MeanNs(60,
                                        [&] {
                                            run.frontend.Draw(bare);
                                            glFinish();
                                        }) /
                          1e6;
    const double total =
        (sum.shadowMs + sum.worldMs + sum.skyMs + sum.effectsMs + sum.weaponMs + canvas) / kTimed;
    bench::ReportRatio(state, total * 1e6, bareMs * 1e6);
    state.counters["shadow_ms"] = sum.shadowMs / kTimed;
    state.counters["world_ms"] = sum.worldMs / kTimed;
    state.counters["sky_ms"] = sum.skyMs / kTimed;
    state.counters["effects_ms"] = sum.effectsMs / kTimed;
    state.counters["held_gun_ms"] = sum.weaponMs / kTimed;
    state.counters["canvas_ms"] = canvas / kTimed;
    state.counters["bare_frame_ms"] = bareMs;
    state.counters["solids"] = solids;
}
BENCHMARK(BM_LevelPassCosts1280x720)->DenseRange(1, kLevels)->Unit(benchmark::kMillisecond)->Iterations(1);

// The full HUD and every weapon effect at once on level 1 in play: the combat cues all shown, and
// a firefight's worth of effects (flashes, sparks, dust and blood, wall marks, casings) kept alive.
// What they add to a 1280 x 720 draw, and the game's own work for them per frame (turning the shots
// into effects and gathering them into the frame's scene), beside the frame budget.
void BM_EffectsOnLevel1280x720(benchmark::State& state) {
    LevelSession run;
    if (!run.Open(state, 1, "effects")) return;
    run.Warm(kWarmFrames);
    engine::World& world = run.world;
    const render::View view = render::FindMainView(world);
    auto draw = [&] { run.Draw(); };
    render::Effects::Of(world).Clear();
    kit::HudCues::Of(world).Reset();
    const double withoutNs = bench::MeanNs(120, draw);

    // A firefight's moment: a dozen impacts of each kind in turn with their marks, a flash, three
    // casings in the air; every cue shown.
    auto fill = [&] {
        render::Effects& fx = render::Effects::Of(world);
        fx.Clear();
        const math::Vector3 ahead = view.position + view.Forward() * 8.0f;
        using Kind = render::Effects::ImpactKind;
        for (int i = 0; i < 12; ++i) {
            const math::Vector3 at =
                ahead + math::Vector3{float(i % 4) - 1.5f, float(i / 4) * 0.5f - 0.5f, 0.0f};
            fx.AddImpact(at, -view.Forward(), Kind(i % 3));
            fx.AddHitMark(at, -view.Forward());
        }
        fx.AddMuzzleFlash(view.position + view.Forward() * 0.7f, 0.14f);
        for (int i = 0; i < 3; ++i)
            fx.AddCasing(view.position + view.Forward() * 0.4f, {1.0f + 0.2f * float(i), 1.5f, 0.0f});
        kit::HudCues& cues = kit::HudCues::Of(world);
        cues.visible = cues.crosshair = cues.onEnemy = cues.lowHealth = cues.magazineEmpty = true;
        cues.spreadDegrees = 2.0f;
        cues.hitMarker = cues.headshotMarker = cues.killMarker = cues.damageFlash = cues.pulse = 1.0f;
        cues.emptyPulse = 1.0f;
        cues.headshotText = "+20";
        cues.reload = 0.6f;
        cues.damageArrows.assign({{-1.5f, 1.0f}, {0.0f, 1.0f}, {1.5f, 1.0f}, {3.0f, 1.0f}});
    };
    // The cues alone, then the effects with them: the world is not stepped, so nothing fades.
    fill();
    render::Effects::Of(world).Clear();
    const double cuesNs = bench::MeanNs(120, draw);
    fill();
    for (auto _ : state) draw();
    const double withNs = bench::MeanNs(120, draw);
    // The game's side: the shot watcher on the level's guns, and building the scene with and
    // without the effects in it.
    render::ShotWatcher watcher;
    const double watchNs = bench::MeanNs(200, [&] { watcher.Observe(world, view); });
    render::SceneBuilder builder;
    fill();
    const double buildWithNs =
        bench::MeanNs(200, [&] { benchmark::DoNotOptimize(builder.Build(world, view)); });
    render::Effects::Of(world).Clear();
    const double buildWithoutNs =
        bench::MeanNs(200, [&] { benchmark::DoNotOptimize(builder.Build(world, view)); });
    bench::ReportRatio(state, withNs - withoutNs, bench::kFrameBudgetNs);
    state.counters["draw_without_ms"] = withoutNs / 1e6;
    state.counters["draw_with_hud_and_effects_ms"] = withNs / 1e6;
    state.counters["added_ms"] = (withNs - withoutNs) / 1e6;
    state.counters["hud_cues_ms"] = (cuesNs - withoutNs) / 1e6;
    state.counters["effects_ms"] = (withNs - cuesNs) / 1e6;
    state.counters["shot_watch_us"] = watchNs / 1e3;
    state.counters["effects_gather_us"] = (buildWithNs - buildWithoutNs) / 1e3;
}
BENCHMARK(BM_EffectsOnLevel1280x720)->Unit(benchmark::kMillisecond)->Iterations(60);

// Each level's draw times frame by frame, with the 8 ms median and 16.7 ms frame limits drawn in.
void WriteChart(const std::string& path) {
    constexpr int kWidth = 960, kRowHeight = 120, kLeft = 120, kRight = 20;
    const double maxMs = 20.0;
    std::ofstream svg(path);
    svg << "<svg xmlns='http://www.w3.org/2000/svg' width='" << kWidth << "' height='"
        << kRowHeight * kLevels + 40
        << "' font-family='sans-serif' font-size='12'>\n<rect width='100%' height='100%' fill='white'/>\n"
        << "<text x='10' y='20' font-size='14'>Draw time per frame at 1280 x 720, ms (autopilot playing; "
           "dashed: 8 ms median target, solid: 16.7 ms frame)</text>\n";
    for (int l = 0; l < kLevels; ++l) {
        const LevelTimes& t = results[std::size_t(l)];
        const int top = 40 + l * kRowHeight, bottom = top + kRowHeight - 20;
        auto y = [&](double ms) { return bottom - (std::min(ms, maxMs) / maxMs) * (kRowHeight - 30); };
        char label[160];
        std::snprintf(label, sizeof label, "Level %d", l + 1);
        svg << "<text x='10' y='" << top + 30 << "'>" << label << "</text>\n";
        std::snprintf(label, sizeof label, "median %.2f, p90 %.2f", t.drawMedian, t.drawP90);
        svg << "<text x='10' y='" << top + 48 << "' font-size='10'>" << label << "</text>\n";
        svg << "<line x1='" << kLeft << "' x2='" << kWidth - kRight << "' y1='" << y(8.0) << "' y2='"
            << y(8.0) << "' stroke='#c80' stroke-dasharray='4 3'/>\n";
        svg << "<line x1='" << kLeft << "' x2='" << kWidth - kRight << "' y1='" << y(16.7) << "' y2='"
            << y(16.7) << "' stroke='#c00'/>\n";
        svg << "<line x1='" << kLeft << "' x2='" << kWidth - kRight << "' y1='" << bottom << "' y2='"
            << bottom << "' stroke='#888'/>\n<polyline fill='none' stroke='#26a' stroke-width='1' points='";
        const std::size_t n = t.drawMs.size();
        for (std::size_t i = 0; i < n; ++i)
            svg << kLeft + double(i) / double(std::max<std::size_t>(1, n - 1)) * (kWidth - kLeft - kRight)
                << ',' << y(t.drawMs[i]) << ' ';
        svg << "'/>\n";
    }
    svg << "</svg>\n";
}

}  // namespace

int main(int argc, char** argv) {
    const std::filesystem::path here =
        std::filesystem::absolute(std::filesystem::path(argv[0])).parent_path();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    bool any = false;
    for (const LevelTimes& t : results) any = any || !t.drawMs.empty();
    if (any) {
        const std::string path = (here / "level-frame-times.svg").string();
        WriteChart(path);
        std::printf("frame-time chart: %s\n", path.c_str());
    }
    return 0;
}
