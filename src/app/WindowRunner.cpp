/*
 * Plays one run in a window, from the options to an exit status. RunWindow prepares a replay if
 * one is asked for, builds the world and its services, opens the tape, loads the starting scene
 * and then hands over to the windowed loop, where the tape, if there is one, is asked before each
 * step. The order matters: later steps use the services, scenes and singletons that earlier ones
 * set up. The small functions before it hang their work on the world's frame hooks.
 */
#include "app/WindowRunner.h"

#include <cstdio>
#include <optional>

#include "app/AppTypes.h"
#include "app/Platform.h"
#include "app/RunTape.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/MixerBackend.h"
#include "platform/device/Device.h"
#include "platform/device/Install.h"
#include "platform/engine/Engine.h"
#include "platform/render/RunWindowed.h"
#include "platform/settings/SettingsService.h"
#include "player/FPSDisplay.h"
#include "state/LevelLoader.h"
#include "state/Prefs.h"

namespace app {

void AddFrameTimeToggle(engine::World& world) {
    // Held through a shared pointer because the lambda's own captures are const, yet the first
    // press has to store the new object. Whenever the reference is empty a press builds the label;
    // otherwise it flips the label's active state.
    auto overlay = std::make_shared<engine::Ref<engine::GameObject>>();
    world.AddFrameHook(engine::FramePhase::Input, [&world, overlay] {
        if (!world.input.GetKeyDown(engine::Key::F3)) return;
        if (engine::GameObject* go = overlay->Get()) {
            go->SetActive(!go->ActiveSelf());
            return;
        }
        engine::GameObject* go = world.CreateGameObject("Frame Time");
        world.DontDestroyOnLoad(go);
        go->AddComponent<player::FPSDisplay>();
        *overlay = go;
    });
}

void AddDebugDrawToggle(engine::World& world) {
    world.AddFrameHook(engine::FramePhase::Input, [&world] {
        if (world.input.GetKeyDown(engine::Key::F4)) world.debugDraw.SetEnabled(!world.debugDraw.IsEnabled());
    });
}

// The setting flows from the store to the device once, here, and from the device to the store at
// the end of each frame. Without a device service nothing is hooked.
void KeepFullscreenSetting(engine::World& world) {
    auto* device = world.GetService<device::Device>();
    if (!device) return;
    if (const state::Prefs* prefs = state::Prefs::Instance()) device->SetFullscreen(prefs->IsFullscreen());
    // F11 turns the window's wish round (render::Frontend); the setting follows it.
    world.AddFrameHook(engine::FramePhase::EndOfFrame, [&world, device] {
        // Looked up afresh each frame instead of being captured, and written only when the two
        // differ, so an unchanged setting costs no write.
        state::Prefs* prefs = state::Prefs::Instance();
        if (prefs && prefs->IsFullscreen() != device->IsFullscreen())
            prefs->SetIsFullscreen(device->IsFullscreen());
    });
}

// Returns 2 when the replay, tape or level asked for cannot be used, 1 when the content has no
// scenes or one will not load, and kNoWindow when the window fails; otherwise the status comes
// from the loop or the tape.
int RunWindow(const Options& given) {
    Options options = given;
    std::optional<PreparedReplay> prepared;
    if (!options.replay.empty()) {
        engine::Result<PreparedReplay> ready = PrepareReplay(options);
        if (!ready) {
            std::fprintf(stderr, "mission-fps: %s\n", ready.Error().c_str());
            return 2;
        }
        prepared = std::move(ready).Value();
    }
    // Points into `prepared`, which is declared before the world and the tape and so outlives
    // both.
    const Recording* replay = prepared ? &prepared->recording : nullptr;

    engine::World world;
    // Seeded before types, services and scenes are set up, so that none of them draws from the
    // generator first.
    world.random.Seed(options.seed);
    RegisterAllTypes(world);
    world.SetContentRoot(options.contentDir);
    std::vector<settings::Entry> save;  // before the platform or the first scene writes to it
    // During a replay the `window` option follows the recording, not the fact that a window is
    // open now. `save` is handed over here to be filled and goes into the tape's setup further
    // down.
    InstallPlatform(world, options.dataDir, options.seed,
                    PlatformOptions{.window = !replay || replay->window,
                                    .offline = options.offline,
                                    .tapConsent = !replay,
                                    .saveAtStart = &save,
                                    .difficulty = options.difficulty});
    SetPromotionUrl(world, options.promoUrl);
    // In the window the device acts for real: store pages and links open in the desktop's browser.
    device::Install(world, device::Backend::Desktop);
    // Sound through the desktop's audio device; without one the game stays on the silent back end.
    auto mixer = std::make_unique<audio::MixerBackend>();
    mixer->SetErrorSink([&world](const std::string& m) { world.log.Error(m); });
    if (mixer->Open())
        audio::AudioSystem::Install(world, std::move(mixer));
    else
        std::fprintf(stderr, "mission-fps: no sound: %s\n", mixer->Error().c_str());
    // The scene loads below take index 0 for granted, so an empty list has to stop the run here.
    if (world.BuildList().empty()) {
        std::fprintf(stderr, "mission-fps: no scenes in %s/build-list.json\n", options.contentDir.c_str());
        return 1;
    }

    // Where the run begins: the recording says so when replaying; otherwise --level opens that
    // level's scene at once, and without it the first scene (the main menu) opens.
    RecordedStart start;
    if (replay) {
        start = replay->start;
    } else if (options.level) {
        // Levels sit behind the menus in the build list; the loader of the first scene says where.
        if (!world.LoadSceneNow(0)) return 1;
        const state::LevelLoader* loader = state::LevelLoader::Instance();
        // --level counts from 1: with firstLevelIndex 2, --level 3 gives scene 2 + 3 - 1 = 4.
        // Without a loader the sum means nothing, and the test below refuses it.
        const int scene = (loader ? loader->firstLevelIndex : 0) + *options.level - 1;
        if (!loader || *options.level > loader->totalLevels || scene >= int(world.BuildList().size())) {
            std::fprintf(stderr, "mission-fps: there is no level %d\n", *options.level);
            return 2;
        }
        start = {RecordedStart::Kind::Scene, scene};
    }

    RunTape::Setup setup;
    setup.recordPath = options.record;
    setup.replay = replay;
    setup.replayPath = options.replay;
    setup.printHashes = options.hash;
    setup.report = true;  // a person plays: the tape keeps the mission's transcript
    setup.start = start;
    setup.contentDir = options.contentDir;
    setup.seed = options.seed;
    setup.window = true;
    setup.offline = options.offline;
    setup.save = save;
    std::unique_ptr<RunTape> tape;
    // A plain run has no tape, so each later use of `tape` tests it first.
    if (!options.record.empty() || replay || options.hash) {
        engine::Result<std::unique_ptr<RunTape>> opened = RunTape::Open(world, setup);
        if (!opened) {
            std::fprintf(stderr, "mission-fps: %s\n", opened.Error().c_str());
            return 2;
        }
        tape = std::move(opened).Value();
    }

    // Scene 0 loads first whatever the start is, unless the --level branch has already loaded it.
    // A start at scene 0 then needs nothing more.
    if (world.ActiveSceneIndex() != 0 && !world.LoadSceneNow(0)) return 1;
    if (start.kind == RecordedStart::Kind::Scene && start.number != 0 &&
        (start.number >= int(world.BuildList().size()) || !world.LoadSceneNow(start.number)))
        return 1;
    if (start.kind == RecordedStart::Kind::Level) {
        state::LevelLoader* loader = state::LevelLoader::Instance();
        if (!loader || start.number > loader->totalLevels) {
            std::fprintf(stderr, "mission-fps: the recording starts in level %d, which this content lacks\n",
                         start.number);
            return 2;
        }
        // Recorded levels count from 1 and the loader from 0, so level 3 is loaded as 2.
        loader->LoadLevel(start.number - 1);
    }

    AddFrameTimeToggle(world);
    AddDebugDrawToggle(world);
    // Comes after the scene loads because it reads Prefs at the call, and with no Prefs yet the
    // stored setting would not reach the device.
    KeepFullscreenSetting(world);

    render::WindowedOptions w;
    w.width = options.windowWidth;
    w.height = options.windowHeight;
    w.api = options.gles ? render::GlApi::Es30 : render::GlApi::Core33;
    w.frames = options.frames;
    w.screenshotPath = options.screenshot;
    if (tape) {
        w.windowInput = !replay;
        // Gives false once the replay has run out; until then the tape may replace the step's
        // length through the reference. Capturing `tape` by reference holds because RunWindowed
        // returns before it goes out of scope.
        w.beforeStep = [&tape](double& seconds) {
            if (tape->ReplayDone()) return false;
            seconds = tape->BeforeStep(seconds);
            return true;
        };
    }
    const int rc = render::RunWindowed(world, w);
    if (rc == render::kExitWindowFailed) return kNoWindow;
    const int tapeStatus = tape ? tape->Finish() : 0;
    // A failure of the loop outranks the tape's status, which counts only when the loop returned
    // 0.
    return rc != 0 ? rc : tapeStatus;
}

}  // namespace app
