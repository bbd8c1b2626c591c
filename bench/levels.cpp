// Frame times of every shipped level at 1280 x 720 in an offscreen window, the autopilot playing:
// the median and 90th percentile of the draw (finished on the GPU) and of the whole frame (the
// game's step and the draw), beside the 60 Hz frame budget. Also writes level-frame-times.svg (the
// frame times of each level as a chart) beside the benchmark's executable.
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
#include "platform/kit/InputLocks.h"
#include "platform/render/Frontend.h"
#include "state/LevelLoader.h"

namespace {

constexpr int kLevels = 5;
constexpr int kWarmFrames = 90;  // the loading screen and the first uploads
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

// One level played by the autopilot, every frame drawn and timed.
void BM_LevelFrames1280x720(benchmark::State& state) {
    const int level = int(state.range(0));
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const std::filesystem::path data =
        std::filesystem::temp_directory_path() / ("mfps-bench-levels-" + std::to_string(level));
    std::filesystem::remove_all(data);

    render::Frontend frontend;
    if (!frontend.Open(1280, 720, "bench")) {
        state.SkipWithError(("no OpenGL context: " + frontend.LastError()).c_str());
        return;
    }
    engine::World world;
    world.log.SetEcho(false);
    world.random.Seed(1);
    app::RegisterAllTypes(world);
    world.SetContentRoot(MFPS_CONTENT_DIR);
    app::InstallPlatform(world, data.string(), 1);
    if (!world.LoadSceneNow(0) || !state::LevelLoader::Instance()) {
        state.SkipWithError("the content's first scene does not load");
        return;
    }
    engine::GameObject* driver = world.CreateGameObject("Autopilot");
    world.DontDestroyOnLoad(driver);
    driver->AddComponent<app::Autopilot>()->Seed(1);
    driver->AddComponent<app::PopupTapper>();
    state::LevelLoader::Instance()->LoadLevel(level - 1);

    LevelTimes& out = results[std::size_t(level - 1)];
    auto frame = [&](bool timed) {
        const auto t0 = std::chrono::steady_clock::now();
        frontend.PumpEvents(world);
        frontend.FeedLook(world);
        world.Step();
        const auto t1 = std::chrono::steady_clock::now();
        frontend.Draw(world);
        glFinish();
        const auto t2 = std::chrono::steady_clock::now();
        if (timed) {
            out.drawMs.push_back(Ms(t2 - t1));
            out.frameMs.push_back(Ms(t2 - t0));
        }
    };
    for (int i = 0; i < kWarmFrames; ++i) frame(false);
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
    state.counters["solids"] = frontend.LastStats().solids;
    state.counters["shadow_casters"] = frontend.LastStats().shadowCasters;
    frontend.Close();
    std::filesystem::remove_all(data);
}
BENCHMARK(BM_LevelFrames1280x720)->DenseRange(1, kLevels)->Unit(benchmark::kMillisecond)->Iterations(1);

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
