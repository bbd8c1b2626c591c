/*
 * Implements three commands that work on the saved settings without running the game: one prints
 * the saved progress, one clears it and one lists pending reminders. Printing builds a world with
 * the managers around a store opened for reading, so the values come from state::Prefs as they do
 * for game code. Clearing installs a writable store in a bare world, and listing reminders needs a
 * store but no world. All three find the file through SettingsFile, send problems to stderr and
 * return 0 or 1.
 */
#include "app/SaveCommands.h"

#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/AppTypes.h"
#include "platform/engine/Engine.h"
#include "platform/notifications/Clock.h"
#include "platform/notifications/NotificationCenter.h"
#include "platform/settings/SettingsService.h"
#include "state/LevelLoader.h"
#include "state/LevelsInfo.h"
#include "state/Prefs.h"
#include "state/WeaponsInfo.h"

namespace app {

namespace {

constexpr const char* kManagersTemplate = "templates/Managers";

/// A world with the game's types, the content, the store opened to look only (when its file
/// exists), and the managers, so that reads go through the same code as in the game. Nothing on disk
/// is created or changed, a damaged file included. `ok` is false, with a line on stderr, when the
/// content cannot be used or the store exists but cannot be read.
std::unique_ptr<engine::World> OpenSaveWorld(const Options& o, bool& ok) {
    auto world = std::make_unique<engine::World>();
    world->log.SetEcho(false);
    world->log.SetSink([](const engine::Log::Entry& e) {
        if (e.isError) std::fprintf(stderr, "mission-fps: %s\n", e.text.c_str());
    });
    RegisterAllTypes(*world);
    world->SetContentRoot(o.contentDir);
    const std::string file = SettingsFile(o.dataDir);
    std::error_code ec;
    // symlink_status does not follow links, so a link whose target is missing still counts as
    // existing here and is handed to the store, instead of passing for a fresh installation.
    if (std::filesystem::exists(std::filesystem::symlink_status(file, ec))) {
        auto store = settings::SettingsStore::OpenForReading(
            file, [](const std::string& line) { std::fprintf(stderr, "mission-fps: %s\n", line.c_str()); });
        const settings::OpenReport& report = store->Report();
        // MemoryOnly alone is not a failure; it takes a reported problem as well. The world is
        // returned in that case too, so callers must go by ok and not by the pointer.
        if (report.state == settings::OpenState::MemoryOnly && !report.problem.empty()) {
            std::fprintf(stderr, "mission-fps: nothing was changed%s\n",
                         report.isDamaged ? "; the game sets the damaged file aside at its next start" : "");
            ok = false;
            return world;
        }
        // Without a file no service is set, and RunSaveShow takes the null service as a fresh
        // installation.
        world->SetService(std::make_unique<settings::SettingsService>(std::move(store)));
    }
    // The store goes in first, so that it is there if the managers read settings while being
    // created. A Prefs instance is required because RunSaveShow dereferences it without a check of
    // its own.
    ok = world->Instantiate(world->resources.Load<engine::Template>(kManagersTemplate)) != nullptr &&
         state::Prefs::Instance() != nullptr;
    if (!ok) std::fprintf(stderr, "mission-fps: the content has no usable %s\n", kManagersTemplate);
    return world;
}

const char* OnOff(bool b) {
    return b ? "on" : "off";
}
const char* YesNo(bool b) {
    return b ? "yes" : "no";
}

}  // namespace

// ReplaySaveFolder::Make spells out the same file name itself. The two have to stay equal, or a
// store made there is not found through this path.
std::string SettingsFile(const std::string& dataDir) {
    return dataDir + "/settings.db";
}

int RunSaveShow(const Options& o) {
    bool ok = false;
    auto world = OpenSaveWorld(o, ok);
    if (!ok) return 1;
    auto* service = world->GetService<settings::SettingsService>();
    if (o.json) {
        // The JSON holds only what is stored: absent keys are not filled in with defaults, and
        // with no service the result is an empty object.
        nlohmann::json out = nlohmann::json::object();
        if (service)
            for (const settings::Entry& e : service->Store().Entries()) {
                if (e.isFloat)
                    out[e.key] = e.floatValue;
                else
                    out[e.key] = e.intValue;
            }
        std::printf("%s\n", out.dump(2).c_str());
        return 0;
    }
    const state::Prefs& p = *state::Prefs::Instance();
    const state::LevelLoader* loader = state::LevelLoader::Instance();
    const auto* levels = world->resources.Load<state::LevelsInfo>(state::LevelsInfo::kResourcePath);
    const auto* weapons = world->resources.Load<state::WeaponsInfo>(state::WeaponsInfo::kResourcePath);
    // The loader's count wins, then the length of the level list, then 0, in which case both level
    // lines print "none".
    const int totalLevels = loader ? loader->totalLevels : (levels ? int(levels->levels.size()) : 0);

    std::printf("saved progress in %s%s\n", SettingsFile(o.dataDir).c_str(),
                service ? "" : " (no file yet: a fresh installation)");
    std::printf("  %-18s %d\n", "Cash", p.CurrentCash());
    std::printf("  %-18s %d\n", "SelectedWeapon", p.SelectedWeapon());
    std::printf("  %-18s %s\n", "SoundState", OnOff(p.IsSoundOn()));
    std::printf("  %-18s %s\n", "MusicState", OnOff(p.IsMusicOn()));
    std::printf("  %-18s %s\n", "StartPopupShown", YesNo(p.IsStartPopupShown()));
    std::printf("  %-18s %s\n", "GameEndPopupShown", YesNo(p.IsGameEndPopupShown()));
    std::printf("  %-18s %g\n", "AimSensitivity", double(p.AimSensitivity()));
    std::printf("  %-18s %d\n", "MusicVolume", p.MusicVolume());
    std::printf("  %-18s %d\n", "SoundVolume", p.SoundVolume());
    std::printf("  %-18s %s\n", "InvertLook", OnOff(p.IsLookInverted()));
    std::printf("  %-18s %d\n", "FieldOfView", p.FieldOfView());
    std::printf("  %-18s %s\n", "Difficulty", state::NameOf(p.GetDifficulty()));
    std::printf("  %-18s %s\n", "AimAssist", state::NameOf(p.GetAimAssist()));
    std::printf("  %-18s %s\n", "AimAssistMouse", OnOff(p.IsAimAssistOnMouse()));
    std::printf("  %-18s %s\n", "Reminder", OnOff(p.IsReminderOn()));
    std::printf("  %-18s %s\n", "Fullscreen", OnOff(p.IsFullscreen()));
    std::printf("  %-18s %d\n", "TouchButtonSize", p.TouchButtonSize());
    std::printf("  %-18s %d\n", "TouchButtonOpacity", p.TouchButtonOpacity());
    std::printf("  %-18s %s\n", "TouchLeftHanded", OnOff(p.IsTouchLeftHanded()));
    std::string unlocked, cleared, owned;
    // Levels are counted from 0 in state::Prefs and printed from 1, so indexes 0 and 2 give "1,
    // 3". The weapons further down are printed with their index from 0.
    for (int i = 0; i < totalLevels; ++i) {
        const std::string n = std::to_string(i + 1);
        if (p.IsLevelUnlocked(i)) unlocked += (unlocked.empty() ? "" : ", ") + n;
        if (p.IsLevelCleared(i)) cleared += (cleared.empty() ? "" : ", ") + n;
    }
    const int weaponCount = weapons ? int(weapons->weapons.size()) : 0;
    for (int i = 0; i < weaponCount; ++i)
        if (p.HasWeapon(i)) {
            // A null entry in the weapon list can still be owned; it prints "?" for its name.
            const state::Weapon* w = weapons->weapons[std::size_t(i)];
            owned += (owned.empty() ? "" : ", ") + std::to_string(i) + " " + (w ? w->weaponName : "?");
        }
    std::printf("  %-18s %s (of %d)\n", "levels unlocked", unlocked.empty() ? "none" : unlocked.c_str(),
                totalLevels);
    std::printf("  %-18s %s\n", "levels cleared", cleared.empty() ? "none" : cleared.c_str());
    std::printf("  %-18s %s (of %d)\n", "weapons owned", owned.empty() ? "none" : owned.c_str(), weaponCount);
    return 0;
}

int RunSaveReset(const Options& o) {
    const std::string file = SettingsFile(o.dataDir);
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) {
        std::printf("nothing to reset: no saved progress in %s\n", o.dataDir.c_str());
        return 0;
    }
    engine::World world;
    world.log.SetEcho(false);
    bool failed = false;
    // The sink has to be in place before Install, so that an error logged while the file is being
    // opened also sets failed.
    world.log.SetSink([&](const engine::Log::Entry& e) {
        if (e.isError) {
            failed = true;
            std::fprintf(stderr, "mission-fps: %s\n", e.text.c_str());
        }
    });
    settings::SettingsStore& store = settings::SettingsService::Install(world, file).Store();
    store.DeleteAll();
    // Success needs both an error-free log since the sink was set and a writable store, as a store
    // that cannot write would leave the file's keys in place.
    if (failed || !store.IsWritable()) {
        std::fprintf(stderr, "mission-fps: the saved progress in %s could not be cleared\n",
                     o.dataDir.c_str());
        return 1;
    }
    std::printf("saved progress in %s cleared\n", o.dataDir.c_str());
    return 0;
}

int RunNotifications(const Options& o) {
    const std::string file = SettingsFile(o.dataDir);
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) {
        std::printf("no reminders pending (no saved data in %s yet)\n", o.dataDir.c_str());
        return 0;
    }
    auto sink = [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); };
    auto store = settings::SettingsStore::OpenForReading(file, sink);
    // The same test as in OpenSaveWorld: a store that could not be read must not pass for one
    // without reminders.
    if (store->Report().state == settings::OpenState::MemoryOnly && !store->Report().problem.empty())
        return 1;
    auto center =
        notifications::NotificationCenter::Open(*store, std::make_shared<notifications::SystemClock>(), sink);
    // PrintPending writes to a C++ stream while the other output here uses stdio, so the text is
    // collected first and then sent through stdout.
    std::ostringstream out;
    center->PrintPending(out);
    std::fputs(out.str().c_str(), stdout);
    return 0;
}

}  // namespace app
