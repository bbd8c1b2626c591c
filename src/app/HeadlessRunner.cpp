#include "app/HeadlessRunner.h"

#include <chrono>
#include <cstdio>
#include <thread>

#include "app/AppTypes.h"
#include "app/Platform.h"
#include "platform/ads/AdSdk.h"
#include "platform/engine/Engine.h"
#include "platform/settings/SettingsService.h"

namespace app {

namespace {
constexpr double kDemoSeconds = 6.0;

void PrepareWorld(engine::World& world, const std::string& contentDir) {
    RegisterAllTypes(world);
    world.SetContentRoot(contentDir);
}

}  // namespace

int RunHeadless(const Options& options) {
    engine::World world;
    world.random.Seed(options.seed);
    PrepareWorld(world, options.contentDir);
    InstallPlatform(world, options.dataDir, options.seed);
    if (world.BuildList().empty()) {
        std::fprintf(stderr, "mission-fps: no scenes in %s/build-list.json\n", options.contentDir.c_str());
        return 1;
    }
    const std::string scene = world.BuildIndexOf("Demo") >= 0 ? "Demo" : world.BuildList().front();
    if (options.level) {
        std::printf("note: levels are not playable yet; running the %s scene instead of level %d\n", scene.c_str(),
                    *options.level);
    }
    const double seconds = options.seconds > 0 ? options.seconds : kDemoSeconds;
    std::printf("mission-fps headless: scene %s, seed %llu, %.1f s of game time at %.0f frames per second\n",
                scene.c_str(), static_cast<unsigned long long>(options.seed), seconds, 1.0 / world.FixedStep());
    if (!world.LoadSceneNow(scene)) return 1;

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
    // Problems met on the way (a damaged save set aside, say) are in the transcript; the run itself
    // completed.
    if (world.log.ErrorCount() > 0) std::printf("%d error line(s) during the run\n", world.log.ErrorCount());
    return 0;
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
    if (offences == 0) {
        std::printf("%s: content is valid (%zu scenes)\n", options.validateDir.c_str(), world.BuildList().size());
        return 0;
    }
    std::printf("%s: %d problem%s found\n", options.validateDir.c_str(), offences, offences == 1 ? "" : "s");
    return 1;
}

}  // namespace app
