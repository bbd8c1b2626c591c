#include "app/GameTour.h"

#include <chrono>
#include <cmath>
#include <string>
#include <thread>

#include "app/Autopilot.h"
#include "app/MenuPilot.h"
#include "platform/engine/Engine.h"
#include "state/LevelLoader.h"
#include "state/Prefs.h"
#include "state/WeaponsInfo.h"

namespace app {

namespace {
constexpr double kSecondsPerAttempt = 600.0;
constexpr double kMenuAllowance = 60.0;
}  // namespace

int RunGameTour(engine::World& world, const TourOptions& options) {
    std::FILE* out = options.out ? options.out : stdout;
    if (options.levels < 1) {
        std::fprintf(out, "tour: the number of levels must be at least 1, got %d\n", options.levels);
        return 2;
    }
    if (options.retries < 0) {
        std::fprintf(out, "tour: the number of retries must be at least 0, got %d\n", options.retries);
        return 2;
    }
    if (!std::isfinite(options.maxSeconds) || !std::isfinite(options.speed) || options.speed < 0.0) {
        std::fprintf(out,
                     "tour: the time limit and the speed must be finite numbers, the speed at least 0\n");
        return 2;
    }
    const state::LevelLoader* loader = state::LevelLoader::Instance();
    if (!loader || loader->TotalLevels() <= 0) {
        std::fprintf(out,
                     "tour: the running scene (%s) brings no level loader with levels; nothing to tour\n",
                     world.ActiveScene().Name().c_str());
        return 2;
    }

    const double attempts = double(options.levels) * double(options.retries + 1);
    const double seconds =
        options.maxSeconds > 0.0 ? options.maxSeconds : attempts * kSecondsPerAttempt + kMenuAllowance;
    std::fprintf(out, "mission-fps headless: game tour, %d level%s from %s, seed %llu\n", options.levels,
                 options.levels == 1 ? "" : "s", world.ActiveScene().Name().c_str(),
                 static_cast<unsigned long long>(options.seed));
    std::fflush(out);

    engine::GameObject* driver = world.CreateGameObject("Tour");
    world.DontDestroyOnLoad(driver);
    if (options.autopilot) driver->AddComponent<Autopilot>()->Seed(options.seed);
    MenuPilot* pilot = driver->AddComponent<MenuPilot>();
    pilot->out = out;
    pilot->plan.levels = options.levels;
    pilot->plan.retries = options.retries;
    pilot->plan.visitShop = options.visitShop;
    pilot->plan.levelSeconds = kSecondsPerAttempt;

    const long long cap = static_cast<long long>(seconds / world.FixedStep() + 0.5);
    const auto frameTime =
        std::chrono::duration<double>(options.speed > 0 ? world.FixedStep() / options.speed : 0.0);
    long long frames = 0;
    while (!pilot->IsFinished() && frames < cap) {
        world.Step();
        ++frames;
        if (options.speed > 0) std::this_thread::sleep_for(frameTime);
    }

    int rc = pilot->ExitCode();
    if (!pilot->IsFinished()) {
        std::fprintf(out, "tour: stopped after %.0f s of frames, %d of %d level%s cleared\n",
                     double(frames) * world.FixedStep(), pilot->LevelsCleared(), options.levels,
                     options.levels == 1 ? "" : "s");
        rc = 1;
    }

    // The sum, from the store rather than from the screens.
    const state::Prefs* prefs = state::Prefs::Instance();
    const state::LevelLoader* l = state::LevelLoader::Instance();
    if (prefs && l) {
        const auto* weapons = world.resources.Load<state::WeaponsInfo>(state::WeaponsInfo::kResourcePath);
        const int w = prefs->SelectedWeapon();
        const std::string weapon =
            weapons && w >= 0 && w < int(weapons->weapons.size()) && weapons->weapons[std::size_t(w)]
                ? weapons->weapons[std::size_t(w)]->weaponName
                : "weapon " + std::to_string(w);
        std::fprintf(out,
                     "tour: %s; %d level%s cleared on the tour; stored: coins %d, %s equipped, %d of %d "
                     "levels cleared\n",
                     rc == 0 ? "done" : "not done", pilot->LevelsCleared(),
                     pilot->LevelsCleared() == 1 ? "" : "s", prefs->CurrentCash(), weapon.c_str(),
                     l->LevelsCleared(), l->TotalLevels());
    }
    std::fprintf(out, "done: %lld frames, %d taps\n", frames, pilot->Taps());
    std::fflush(out);
    world.DestroyImmediate(driver);
    return rc;
}

}  // namespace app
