#include "app/WindowRunner.h"

#include <cstdio>

#include "app/AppTypes.h"
#include "app/Platform.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/MixerBackend.h"
#include "platform/device/Install.h"
#include "platform/engine/Engine.h"
#include "platform/render/RunWindowed.h"
#include "player/FPSDisplay.h"
#include "state/LevelLoader.h"

namespace app {

void AddFrameTimeToggle(engine::World& world) {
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

int RunWindow(const Options& options) {
    engine::World world;
    world.random.Seed(options.seed);
    RegisterAllTypes(world);
    world.SetContentRoot(options.contentDir);
    InstallPlatform(world, options.dataDir, options.seed, PlatformOptions{.window = true, .offline = options.offline});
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
    if (world.BuildList().empty()) {
        std::fprintf(stderr, "mission-fps: no scenes in %s/build-list.json\n", options.contentDir.c_str());
        return 1;
    }
    bool loaded = false;
    if (options.level) {
        // Levels sit behind the menus in the build list; the loader of the first scene says where.
        if (!world.LoadSceneNow(0)) return 1;
        const state::LevelLoader* loader = state::LevelLoader::Instance();
        const int scene = (loader ? loader->firstLevelIndex : 0) + *options.level - 1;
        if (!loader || *options.level > loader->totalLevels || scene >= int(world.BuildList().size())) {
            std::fprintf(stderr, "mission-fps: there is no level %d\n", *options.level);
            return 2;
        }
        loaded = world.LoadSceneNow(scene);
    } else {
        loaded = world.LoadSceneNow(0);
    }
    if (!loaded) return 1;

    AddFrameTimeToggle(world);
    AddDebugDrawToggle(world);

    render::WindowedOptions w;
    w.frames = options.frames;
    w.screenshotPath = options.screenshot;
    const int rc = render::RunWindowed(world, w);
    return rc == render::kExitWindowFailed ? kNoWindow : rc;
}

}  // namespace app
