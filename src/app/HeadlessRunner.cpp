#include "app/HeadlessRunner.h"

#include <chrono>
#include <cstdio>
#include <thread>

#include "app/AppTypes.h"
#include "app/GameTour.h"
#include "app/Autopilot.h"
#include "app/MissionReporter.h"
#include "app/PopupTapper.h"
#include "state/LevelLoader.h"
#include "app/ContentRules.h"
#include "app/Platform.h"
#include "platform/ads/AdSdk.h"
#include "platform/engine/Engine.h"
#include "platform/settings/SettingsService.h"

namespace app {

namespace {
constexpr double kDemoSeconds = 6.0;
constexpr double kLevelSeconds = 600.0;

void PrepareWorld(engine::World& world, const std::string& contentDir) {
    RegisterAllTypes(world);
    world.SetContentRoot(contentDir);
}

}  // namespace

namespace {

/// The first scenes' stand-in: runs a scene with no missions in it (the demo) for a few seconds.
int RunScene(engine::World& world, const std::string& scene, const Options& options) {
    const double seconds = options.seconds > 0 ? options.seconds : kDemoSeconds;
    std::printf("mission-fps headless: scene %s, seed %llu, %.1f s of game time at %.0f frames per second\n",
                scene.c_str(), static_cast<unsigned long long>(options.seed), seconds, 1.0 / world.FixedStep());
    if (world.ActiveScene().Name() != scene && !world.LoadSceneNow(scene)) return 1;
    const int frames = int(seconds / world.FixedStep() + 0.5);
    const auto frameTime = std::chrono::duration<double>(options.speed > 0 ? world.FixedStep() / options.speed : 0.0);
    for (int i = 0; i < frames; ++i) {
        world.Step();
        if (options.speed > 0) std::this_thread::sleep_for(frameTime);
    }
    int objects = 0;
    world.ForEachObject([&](engine::GameObject&) { ++objects; });
    std::printf("done: %lld frames, %.2f s of game time, %d objects in the scene\n",
                static_cast<long long>(world.time.FrameCount()), world.time.Now(), objects);
    return 0;
}

/// Plays one level with the autopilot until its result screen has counted up.
int RunLevel(engine::World& world, state::LevelLoader& loader, int level, const Options& options) {
    std::printf("mission-fps headless: level %d of %d, seed %llu\n", level, loader.totalLevels,
                static_cast<unsigned long long>(options.seed));
    engine::GameObject* driver = world.CreateGameObject("Autopilot");
    world.DontDestroyOnLoad(driver);
    driver->AddComponent<Autopilot>()->Seed(options.seed);
    auto* reporter = driver->AddComponent<MissionReporter>();
    driver->AddComponent<PopupTapper>();

    loader.LoadLevel(level - 1);
    // Game time stops at the end of a mission; the cap counts frames, which run on regardless.
    const double seconds = options.seconds > 0 ? options.seconds : kLevelSeconds;
    const long long cap = static_cast<long long>(seconds / world.FixedStep() + 0.5);
    const auto frameTime = std::chrono::duration<double>(options.speed > 0 ? world.FixedStep() / options.speed : 0.0);
    long long frames = 0;
    while (!reporter->IsDone() && frames < cap) {
        world.Step();
        ++frames;
        if (options.speed > 0) std::this_thread::sleep_for(frameTime);
    }
    if (!reporter->IsDone())
        std::printf("stopped after %.0f s without a result\n", double(frames) * world.FixedStep());
    std::printf("done: %lld frames\n", frames);
    return 0;
}

}  // namespace

int RunHeadless(const Options& options) {
    engine::World world;
    world.random.Seed(options.seed);
    PrepareWorld(world, options.contentDir);
    InstallPlatform(world, options.dataDir, options.seed, PlatformOptions{.window = false, .offline = options.offline});
    SetPromotionUrl(world, options.promoUrl);
    if (world.BuildList().empty()) {
        std::fprintf(stderr, "mission-fps: no scenes in %s/build-list.json\n", options.contentDir.c_str());
        return 1;
    }
    // The first scene carries the managers; its loader knows where the levels are.
    if (!world.LoadSceneNow(0)) return 1;
    state::LevelLoader* loader = state::LevelLoader::Instance();
    if (!loader || loader->totalLevels <= 0) {
        if (options.level) {
            std::fprintf(stderr, "mission-fps: this content has no levels\n");
            return 2;
        }
        return RunScene(world, world.BuildList().front(), options);
    }
    if (!options.level) {
        // From the main menu, through the screens, as a player would.
        TourOptions tour;
        tour.levels = options.levels;
        tour.seed = options.seed;
        tour.maxSeconds = options.seconds;
        tour.speed = options.speed;
        const int rc = RunGameTour(world, tour);
        if (world.log.ErrorCount() > 0) std::printf("%d error line(s) during the run\n", world.log.ErrorCount());
        return rc;
    }
    const int level = *options.level;
    if (level < 1 || level > loader->totalLevels ||
        loader->firstLevelIndex + level - 1 >= int(world.BuildList().size())) {
        std::fprintf(stderr, "mission-fps: there is no level %d (levels 1 to %d)\n", level, loader->totalLevels);
        return 2;
    }
    const int rc = RunLevel(world, *loader, level, options);
    // Problems met on the way (a damaged save set aside, say) are in the transcript; the run itself
    // completed.
    if (world.log.ErrorCount() > 0) std::printf("%d error line(s) during the run\n", world.log.ErrorCount());
    return rc;
}

int RunValidate(const Options& options) {
    engine::World world;
    world.log.SetEcho(false);
    world.log.SetCapture(true);
    PrepareWorld(world, options.validateDir);
    int offences = 0;
    auto report = [&](const std::string& line) {
        std::printf("%s\n", line.c_str());
        ++offences;
    };
    for (const auto& e : world.log.Entries())
        if (e.isError) report(e.text);
    world.log.ClearEntries();
    for (const std::string& scene : world.BuildList()) {
        if (!world.LoadSceneNow(scene)) report(world.LastLoadError());
        world.log.ClearEntries();
    }
    for (const std::string& path : world.resources.List("")) {
        if (path == "build-list" || path.rfind("scenes/", 0) == 0) continue;
        std::string why;
        if (!world.resources.LoadAny(path, &why)) report("resource \"" + path + "\": " + why);
    }
    // The rules are checked only on content that loads: otherwise the loading errors say it all.
    if (offences == 0) {
        world.log.SetCapture(true);
        std::vector<std::string> warnings;
        for (const std::string& line : CheckContentRules(world, &warnings)) report(line);
        for (const std::string& line : warnings) std::printf("warning: %s\n", line.c_str());
    }
    if (offences == 0) {
        std::printf("%s: content is valid (%zu scenes)\n", options.validateDir.c_str(), world.BuildList().size());
        return 0;
    }
    std::printf("%s: %d problem%s found\n", options.validateDir.c_str(), offences, offences == 1 ? "" : "s");
    return 1;
}

}  // namespace app
