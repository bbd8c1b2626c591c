#include "app/HeadlessRunner.h"

#include <chrono>
#include <cstdio>
#include <thread>

#include "app/AppTypes.h"
#include "app/Autopilot.h"
#include "app/ContentRules.h"
#include "app/GameTour.h"
#include "app/MissionReporter.h"
#include "app/Platform.h"
#include "app/PopupTapper.h"
#include "app/RunTape.h"
#include "platform/ads/AdSdk.h"
#include "platform/engine/Engine.h"
#include "platform/settings/SettingsService.h"
#include "state/LevelLoader.h"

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

using Clock = std::chrono::duration<double>;

/// Steps one frame through the tape (which feeds a replay's inputs and gives its frame time), then
/// waits out the pace asked for with --speed.
void StepFrame(engine::World& world, RunTape& tape, const Options& options) {
    world.Step(tape.BeforeStep(world.FixedStep()));
    if (options.speed > 0) std::this_thread::sleep_for(Clock(world.FixedStep() / options.speed));
}

/// Plays a replay's frames to its end; returns how many ran.
long long ReplayFrames(engine::World& world, RunTape& tape, const Options& options) {
    long long frames = 0;
    for (; !tape.ReplayDone(); ++frames) StepFrame(world, tape, options);
    return frames;
}

/// The first scenes' stand-in: runs a scene with no missions in it (the demo) for a few seconds.
int RunScene(engine::World& world, const std::string& scene, const Options& options, RunTape& tape,
             const Recording* replay) {
    const double seconds = replay                ? double(replay->LastFrame()) * world.FixedStep()
                           : options.seconds > 0 ? options.seconds
                                                 : kDemoSeconds;
    std::printf("mission-fps headless: scene %s, seed %llu, %.1f s of game time at %.0f frames per second\n",
                scene.c_str(), static_cast<unsigned long long>(options.seed), seconds,
                1.0 / world.FixedStep());
    if (world.ActiveScene().Name() != scene && !world.LoadSceneNow(scene)) return 1;
    if (replay) {
        ReplayFrames(world, tape, options);
    } else {
        const int frames = int(seconds / world.FixedStep() + 0.5);
        for (int i = 0; i < frames; ++i) StepFrame(world, tape, options);
    }
    int objects = 0;
    world.ForEachObject([&](engine::GameObject&) { ++objects; });
    std::printf("done: %lld frames, %.2f s of game time, %d objects in the scene\n",
                static_cast<long long>(world.time.FrameCount()), world.time.Now(), objects);
    return 0;
}

/// Plays one level with the autopilot until its result screen has counted up, or a replay of such a
/// run to its last frame.
int RunLevel(engine::World& world, state::LevelLoader& loader, int level, const Options& options,
             RunTape& tape) {
    std::printf("mission-fps headless: level %d of %d, seed %llu\n", level, loader.totalLevels,
                static_cast<unsigned long long>(options.seed));
    MissionReporter* reporter = nullptr;
    if (!tape.IsReplaying()) {
        engine::GameObject* driver = world.CreateGameObject("Autopilot");
        world.DontDestroyOnLoad(driver);
        driver->AddComponent<Autopilot>()->Seed(options.seed);
        reporter = driver->AddComponent<MissionReporter>();
        driver->AddComponent<PopupTapper>();
    }

    loader.LoadLevel(level - 1);
    long long frames = 0;
    bool done = false;
    if (tape.IsReplaying()) {
        frames = ReplayFrames(world, tape, options);
        done = tape.MissionDone();
    } else {
        // Game time stops at the end of a mission; the cap counts frames, which run on regardless.
        const double seconds = options.seconds > 0 ? options.seconds : kLevelSeconds;
        const long long cap = static_cast<long long>(seconds / world.FixedStep() + 0.5);
        for (; !reporter->IsDone() && frames < cap; ++frames) StepFrame(world, tape, options);
        done = reporter->IsDone();
    }
    if (!done) std::printf("stopped after %.0f s without a result\n", double(frames) * world.FixedStep());
    std::printf("done: %lld frames\n", frames);
    return 0;
}

}  // namespace

int RunHeadless(const Options& given) {
    Options options = given;
    std::optional<PreparedReplay> prepared;
    const Recording* replay = nullptr;
    if (!options.replay.empty()) {
        engine::Result<PreparedReplay> ready = PrepareReplay(options);
        if (!ready) {
            std::fprintf(stderr, "mission-fps: %s\n", ready.Error().c_str());
            return 2;
        }
        prepared = std::move(ready).Value();
        replay = &prepared->recording;
        options.level.reset();
        if (replay->start.kind == RecordedStart::Kind::Level) options.level = replay->start.number;
    }

    engine::World world;
    world.random.Seed(options.seed);
    PrepareWorld(world, options.contentDir);
    // A replay plays as the recorded run did (a window's recording with the person's adverts and
    // consent answer); the tapper's taps of a headless one are in the recording.
    std::vector<settings::Entry> save;
    InstallPlatform(world, options.dataDir, options.seed,
                    PlatformOptions{.window = replay && replay->window,
                                    .offline = options.offline,
                                    .tapConsent = !replay,
                                    .saveAtStart = &save,
                                    .difficulty = options.difficulty});
    SetPromotionUrl(world, options.promoUrl);
    if (world.BuildList().empty()) {
        std::fprintf(stderr, "mission-fps: no scenes in %s/build-list.json\n", options.contentDir.c_str());
        return 1;
    }

    RunTape::Setup setup;
    setup.recordPath = options.record;
    setup.replay = replay;
    setup.replayPath = options.replay;
    setup.printHashes = options.hash;
    setup.report = replay != nullptr;  // the autopilot's run has its own reporters
    setup.contentDir = options.contentDir;
    setup.seed = options.seed;
    setup.offline = options.offline;
    setup.save = save;
    if (options.level) setup.start = {RecordedStart::Kind::Level, *options.level};
    engine::Result<std::unique_ptr<RunTape>> opened = RunTape::Open(world, setup);
    if (!opened) {
        std::fprintf(stderr, "mission-fps: %s\n", opened.Error().c_str());
        return 2;
    }
    std::unique_ptr<RunTape> tape = std::move(opened).Value();

    // The first scene carries the managers; its loader knows where the levels are.
    if (!world.LoadSceneNow(0)) return 1;
    state::LevelLoader* loader = state::LevelLoader::Instance();
    int rc = 0;
    if (replay && replay->start.kind == RecordedStart::Kind::Scene) {
        // A window run that began in a scene of its own (the window's --level).
        if (replay->start.number >= int(world.BuildList().size()) ||
            !world.LoadSceneNow(replay->start.number)) {
            std::fprintf(stderr, "mission-fps: the recording starts in scene %d, which does not load\n",
                         replay->start.number);
            return 2;
        }
        std::printf("done: %lld frames\n", ReplayFrames(world, *tape, options));
    } else if (!loader || loader->totalLevels <= 0) {
        if (options.level) {
            std::fprintf(stderr, "mission-fps: this content has no levels\n");
            return 2;
        }
        rc = RunScene(world, world.BuildList().front(), options, *tape, replay);
    } else if (!options.level && replay) {
        // A run from the main menu (the tour, or a person in the window): the recording presses the buttons.
        std::printf("done: %lld frames\n", ReplayFrames(world, *tape, options));
    } else if (!options.level) {
        // From the main menu, through the screens, as a player would.
        TourOptions tour;
        tour.levels = options.levels;
        tour.seed = options.seed;
        tour.maxSeconds = options.seconds;
        tour.speed = options.speed;
        rc = RunGameTour(world, tour);
    } else {
        const int level = *options.level;
        if (level < 1 || level > loader->totalLevels ||
            loader->firstLevelIndex + level - 1 >= int(world.BuildList().size())) {
            std::fprintf(stderr, "mission-fps: there is no level %d (levels 1 to %d)\n", level,
                         loader->totalLevels);
            return 2;
        }
        rc = RunLevel(world, *loader, level, options, *tape);
    }
    // Problems met on the way (a damaged save set aside, say) are in the transcript; the run itself
    // completed.
    if (world.log.ErrorCount() > 0) std::printf("%d error line(s) during the run\n", world.log.ErrorCount());
    const int tapeStatus = tape->Finish();
    return rc != 0 ? rc : tapeStatus;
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
        if (const engine::Result<engine::Asset*> asset = world.resources.LoadAny(path); !asset)
            report("resource \"" + path + "\": " + asset.Error());
    }
    // The rules are checked only on content that loads: otherwise the loading errors say it all.
    if (offences == 0) {
        world.log.SetCapture(true);
        std::vector<std::string> warnings;
        for (const std::string& line : CheckContentRules(world, &warnings)) report(line);
        for (const std::string& line : warnings) std::printf("warning: %s\n", line.c_str());
    }
    if (offences == 0) {
        std::printf("%s: content is valid (%zu scenes)\n", options.validateDir.c_str(),
                    world.BuildList().size());
        return 0;
    }
    std::printf("%s: %d problem%s found\n", options.validateDir.c_str(), offences, offences == 1 ? "" : "s");
    return 1;
}

}  // namespace app
