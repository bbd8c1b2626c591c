/*
 * Plays the same levels many times with the autopilot, for the chosen weapons and a run of seeds,
 * and sums up how the missions went. The command turns its arguments into options, RunBalance
 * lists one job per level, weapon and seed, and worker threads play the jobs, each mission in a
 * world of its own. In that world an Autopilot and a MissionWatch sit on one object that outlives
 * scene changes, and the world is stepped until the watch sees an end or a frame cap is reached.
 * Results are stored in job order; the rows, the tables and the chart count on that order instead
 * of looking rows up.
 */
#include "app/Balance.h"

#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <thread>

#include "app/AppTypes.h"
#include "app/Platform.h"
#include "app/PopupTapper.h"
#include "mission/LevelManager.h"
#include "npc/AI.h"
#include "platform/ads/AdSdk.h"
#include "platform/engine/Engine.h"
#include "platform/kit/GunComponent.h"
#include "platform/kit/PlayerArsenal.h"
#include "platform/kit/PlayerCharacter.h"
#include "platform/nav/NavService.h"
#include "state/LevelLoader.h"
#include "state/LevelsInfo.h"
#include "state/Prefs.h"
#include "state/WeaponsInfo.h"

namespace app {

namespace {

namespace fs = std::filesystem;

/// Frames a level load may take (the loading screen) before the level counts as not loading.
constexpr int kLoadFrames = 600;

// Keeps letters and digits, in lower case, so that names compare without regard to case, spaces or
// dashes: "As-Shipped" and "as shipped" both become "asshipped". The cast to unsigned char is
// needed because the cctype functions are undefined for negative char values.
std::string Squeezed(std::string_view name) {
    std::string out;
    for (char c : name)
        if (std::isalnum(static_cast<unsigned char>(c)))
            out += char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

/// The levels and weapons of the content, as the catalogues list them.
struct Catalogue {
    // `recommended` is an index into `weapons`, with -1 for none.
    struct Level {
        std::string name;
        int recommended = -1;
    };
    // Both names are accepted when a weapon is asked for. The asset name goes into the table's
    // options, the other one into its rows.
    struct Weapon {
        std::string asset, name;
        int price = 0;
    };
    std::vector<Level> levels;
    std::vector<Weapon> weapons;
};

// Shared by the catalogue reader, the mesh warm-up and the missions, so that all of them see the
// same types and content.
void PrepareWorld(engine::World& world, const std::string& contentDir) {
    world.log.SetEcho(false);
    RegisterAllTypes(world);
    world.SetContentRoot(contentDir);
}

// Copies names and numbers out of a temporary world, so the catalogue holds no pointer into
// resources that end with that world.
engine::Result<Catalogue> ReadCatalogue(const std::string& contentDir) {
    engine::World world;
    PrepareWorld(world, contentDir);
    const auto* levels = world.resources.Load<state::LevelsInfo>(state::LevelsInfo::kResourcePath);
    const auto* weapons = world.resources.Load<state::WeaponsInfo>(state::WeaponsInfo::kResourcePath);
    if (!levels || levels->levels.empty())
        return engine::Result<Catalogue>::Fail(contentDir + ": no levels (" +
                                               state::LevelsInfo::kResourcePath + " is missing or empty)");
    if (!weapons || weapons->weapons.empty())
        return engine::Result<Catalogue>::Fail(contentDir + ": no weapons (" +
                                               state::WeaponsInfo::kResourcePath + " is missing or empty)");
    Catalogue c;
    // A null entry still takes its place, as "?", because positions carry meaning: level n is
    // entry n - 1, and a weapon's index is what jobs, rows and the save use.
    for (const state::Level* l : levels->levels)
        c.levels.push_back(
            {l ? l->Name() : std::string("?"), l ? weapons->IndexOf(l->recommendedWeapon) : -1});
    for (const state::Weapon* w : weapons->weapons)
        c.weapons.push_back(
            {w ? w->Name() : std::string("?"), w ? w->weaponName : std::string("?"), w ? w->price : 0});
    return c;
}

// Returns the index of the first weapon whose asset or other name matches once squeezed. A name
// without letters or digits, such as "--", squeezes to nothing and is refused rather than matched.
// The error lists the asset names to choose from.
engine::Result<int> FindWeapon(const Catalogue& c, const std::string& name) {
    const std::string want = Squeezed(name);
    for (std::size_t i = 0; i < c.weapons.size(); ++i)
        if (!want.empty() && (Squeezed(c.weapons[i].asset) == want || Squeezed(c.weapons[i].name) == want))
            return int(i);
    std::string known;
    for (const Catalogue::Weapon& w : c.weapons) known += (known.empty() ? "" : ", ") + w.asset;
    return engine::Result<int>::Fail("there is no weapon \"" + name + "\" (weapons: " + known + ")");
}

/// Follows one mission from beside the autopilot: what the player lost, the headshots, and how and
/// when it ended. Sets the soldiers' tactics when the run asks for all on or all off.
class MissionWatch : public engine::Component {
public:
    // Set before the first step; with AsShipped the soldiers are left untouched.
    TacticsMode tactics = TacticsMode::AsShipped;

    mission::LevelManager* Manager() const { return manager.Get(); }
    bool Concluded() const { return concluded; }
    bool Cleared() const { return cleared; }
    bool OutOfAmmo() const { return outOfAmmo; }
    double EndedAt() const { return endedAt; }
    double DamageTaken() const { return damage; }
    int Headshots() const { return headshots; }

protected:
    void Update() override {
        // The level is loaded while this component is already running, so it looks for the manager
        // each update until there is one. The handlers are added in the update that finds it,
        // which keeps them from being added twice to the same manager.
        if (!manager) {
            manager = world().FindObjectOfType<mission::LevelManager>();
            if (!manager) return;
            manager->MissionCleared.Add(this, &MissionWatch::OnCleared);
            manager->MissionFailed.Add(this, &MissionWatch::OnFailed);
            if (kit::PlayerCharacter* p = manager->Player()) {
                // The starting health has to be known before the first change arrives: from the
                // initial 0, the first hit would not look like a loss.
                lastHp = p->HitPoints();
                p->HealthChanged.Add(this, &MissionWatch::OnHealth);
                p->HeadshotDelivered.Add(this, &MissionWatch::OnHeadshot);
            }
        }
        // Soldiers made later (hunters) are set too.
        if (tactics != TacticsMode::AsShipped && world().time.Now() >= nextTacticsTime) {
            // The first pass comes as soon as the manager is found, since the next time starts at
            // 0; after that the setting is written again every half second, for example at 10.0
            // and then from 10.5 on.
            nextTacticsTime = world().time.Now() + 0.5f;
            world().ForEachObject([&](engine::GameObject& go) {
                for (npc::AI* ai : go.GetComponents<npc::AI>()) ai->tactics = tactics == TacticsMode::On;
            });
        }
    }

private:
    // Adds up the drops only; healing just moves the mark for the next drop. Health below zero
    // counts as zero, so overkill is left out: 100 to 70, healed to 90, then a blow to -10 gives
    // 30 + 90 = 120.
    void OnHealth(kit::PlayerCharacter* p, const engine::EventArgs&) {
        if (p->HitPoints() < lastHp) damage += double(lastHp - std::max(p->HitPoints(), 0.0f));
        lastHp = p->HitPoints();
    }
    void OnHeadshot(kit::NpcBrain*, const engine::EventArgs&) { ++headshots; }
    void OnCleared(mission::LevelConclusion, const engine::EventArgs&) { End(true); }
    void OnFailed(mission::LevelConclusion c, const engine::EventArgs&) {
        // Must come before End, which sets `concluded`. The check keeps a later failure from
        // changing the reason of a mission that has already ended.
        if (!concluded) outOfAmmo = c == mission::LevelConclusion::OUT_OF_AMMO;
        End(false);
    }
    // The first conclusion wins; later ones change neither the outcome nor the time. The time is
    // counted from the load of the level, not from the start of the world.
    void End(bool clear) {
        if (concluded) return;
        concluded = true;
        cleared = clear;
        endedAt = world().time.TimeSinceLevelLoad();
    }

    engine::Ref<mission::LevelManager> manager;
    float lastHp = 0.0f;
    float nextTacticsTime = 0.0f;
    double damage = 0.0;
    int headshots = 0;
    bool concluded = false;
    bool cleared = false;
    bool outOfAmmo = false;
    double endedAt = 0.0;
};

// `weapon` is an index into the catalogue, zero-based unlike `level`.
struct Job {
    int level = 0;  // one-based
    int weapon = 0;
    std::uint64_t seed = 0;
};

// The message travels beside the result because the table keeps a single one for all missions.
struct MissionRun {
    MissionResult result;
    std::string firstError;
};

/// One mission in a world of its own, from a fresh save in `dataDir`.
MissionRun PlayMission(const Job& job, const BalanceOptions& o, const std::string& dataDir,
                       const std::string& meshCache) {
    // The job's figures are copied first, so a mission that returns early still says which level,
    // weapon and seed it was.
    MissionRun run;
    MissionResult& r = run.result;
    r.level = job.level;
    r.weapon = job.weapon;
    r.seed = job.seed;
    std::error_code ec;
    // The folder belongs to one worker and is used again for its next mission. Removing it keeps
    // the weapons, coins and settings saved by the last mission out of this one.
    fs::remove_all(dataDir, ec);
    fs::create_directories(dataDir, ec);

    // Numbered as in a process of its own: the order of things with the same sort key never depends
    // on the missions played on this thread before.
    engine::Object::RestartInstanceIds();
    engine::World world;
    // Installed before types, content and scenes are set up, so errors from those steps are
    // counted too. The lambda refers to `run`, which is declared before the world and therefore
    // outlives it.
    world.log.SetSink([&](const engine::Log::Entry& e) {
        if (!e.isError) return;
        ++r.errorLines;
        if (run.firstError.empty()) run.firstError = e.text;
    });
    // The one seed goes to the world, the platform and, further down, the pilot. It is set before
    // the first scene loads, so draws made while loading follow it as well.
    world.random.Seed(job.seed);
    PrepareWorld(world, o.contentDir);
    InstallPlatform(world, dataDir, job.seed, PlatformOptions{.offline = true});
    if (auto* sdk = world.GetService<ads::AdSdk>()) sdk->SetTrace({});
    // Set before any scene is loaded, so that the level finds the mesh WarmMeshCache left there.
    nav::NavService::Of(world).SetMeshCache(meshCache);
    if (const engine::Result<void> loaded = world.LoadSceneNow(0); !loaded) {
        if (run.firstError.empty()) run.firstError = loaded.Error();
        return run;
    }
    // Asked for after scene 0 has loaded, as that scene is what brings both objects.
    state::Prefs* prefs = state::Prefs::Instance();
    state::LevelLoader* loader = state::LevelLoader::Instance();
    if (!prefs || !loader) {
        if (run.firstError.empty()) run.firstError = "the first scene has no Prefs or LevelLoader";
        return run;
    }
    // The save is fresh, so the weapon under test is marked as owned and then selected. This and
    // the difficulty are written before the level is requested below.
    prefs->SetHasWeaponStatus(job.weapon, true);
    prefs->SetSelectedWeapon(job.weapon);
    prefs->SetDifficulty(o.difficulty);

    // The object is made in the first scene but has to work in the level, so it is kept across the
    // scene change that LoadLevel causes.
    engine::GameObject* driver = world.CreateGameObject("Autopilot");
    world.DontDestroyOnLoad(driver);
    Autopilot* pilot = driver->AddComponent<Autopilot>();
    pilot->Seed(job.seed);
    pilot->SetSkill(o.skill);
    MissionWatch* watch = driver->AddComponent<MissionWatch>();
    watch->tactics = o.tactics;
    driver->AddComponent<PopupTapper>();

    // Jobs count levels from one and the loader from zero: level 1 is passed as 0.
    loader->LoadLevel(job.level - 1);
    // Game time stops at the end of a mission; the cap counts frames, which run on regardless.
    const long long cap = static_cast<long long>(o.maxSeconds / world.FixedStep() + 0.5) + kLoadFrames;
    long long frames = 0;
    for (; !watch->Concluded() && frames < cap; ++frames) world.Step();

    // Null if no level manager turned up before the cap; the ammunition and coins then keep their
    // defaults.
    mission::LevelManager* manager = watch->Manager();
    r.cleared = watch->Cleared();
    r.timedOut = !watch->Concluded();
    r.outOfAmmo = watch->OutOfAmmo();
    // A mission that hit the cap has no end time, so the time since the last level load stands in
    // for it.
    r.seconds = watch->Concluded() ? watch->EndedAt() : double(world.time.TimeSinceLevelLoad());
    r.damageTaken = watch->DamageTaken();
    r.headshots = watch->Headshots();
    if (manager) {
        const kit::PlayerCharacter* player = manager->Player();
        const kit::PlayerArsenal* arsenal = player ? player->Arsenal() : nullptr;
        // Counts the gun in hand only, both the rounds from Ammo and those from BulletsLeft; with
        // no gun drawn the figure is left as it was.
        if (const kit::GunComponent* gun = arsenal ? arsenal->CurrentGun() : nullptr)
            r.ammoLeft = gun->Ammo() + gun->BulletsLeft();
        // Cash is read for cleared missions only, so a failed one adds none to the row's mean.
        if (r.cleared) r.coins = manager->LevelClearCash() + manager->HeadshotCash();
    }
    return run;
}

/// Loads each level once, so that its navigation mesh is baked into the shared cache before the
/// missions start and every mission reads the same mesh from it.
void WarmMeshCache(const BalanceOptions& o, const std::string& dataDir, const std::string& meshCache) {
    std::error_code ec;
    fs::create_directories(dataDir, ec);
    engine::World world;
    PrepareWorld(world, o.contentDir);
    InstallPlatform(world, dataDir, o.firstSeed, PlatformOptions{.offline = true});
    if (auto* sdk = world.GetService<ads::AdSdk>()) sdk->SetTrace({});
    nav::NavService::Of(world).SetMeshCache(meshCache);
    // Failures here end the warm-up quietly: the missions load the same scenes and record the
    // errors themselves.
    if (!world.LoadSceneNow(0)) return;
    state::LevelLoader* loader = state::LevelLoader::Instance();
    if (!loader) return;
    for (int level : o.levels) {
        // Levels lie one after another in the build list. With a first level index of 2, level 3
        // is scene 2 + 3 - 1 = 4.
        const int scene = loader->firstLevelIndex + level - 1;
        if (scene >= int(world.BuildList().size())) continue;
        if (!world.LoadSceneNow(scene)) continue;  // logged; its missions report it as they play
    }
}

double Quantile(std::vector<double> v, double q) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    const double at = q * double(v.size() - 1);
    const std::size_t lo = std::size_t(std::floor(at));
    // Held to the last entry, for a list of one value or q = 1, where there is no neighbour above.
    const std::size_t hi = std::min(lo + 1, v.size() - 1);
    return v[lo] + (v[hi] - v[lo]) * (at - double(lo));
}

// The process id keeps runs that go on at the same time apart, and the random number also
// separates runs within one process. RunBalance removes the folder when the missions are done.
fs::path FreshRunFolder() {
    std::random_device entropy;  // names the folder only; no mission sees it
    const fs::path root = fs::temp_directory_path() / ("mfps-balance-" + std::to_string(::getpid()) + "-" +
                                                       std::to_string(entropy() % 1000000u));
    std::error_code ec;
    fs::create_directories(root, ec);
    return root;
}

}  // namespace

// The name is squeezed before comparing, which is why the last case is spelled without its dash;
// what NameOf returns can be parsed back.
std::optional<TacticsMode> ParseTacticsMode(std::string_view name) {
    const std::string s = Squeezed(name);
    if (s == "on") return TacticsMode::On;
    if (s == "off") return TacticsMode::Off;
    if (s == "asshipped") return TacticsMode::AsShipped;
    return std::nullopt;
}

const char* NameOf(TacticsMode mode) {
    switch (mode) {
        case TacticsMode::On:
            return "on";
        case TacticsMode::Off:
            return "off";
        case TacticsMode::AsShipped:
            return "as-shipped";
    }
    // Reached only by a value outside the enum.
    return "as-shipped";
}

// All checks come before the run folder is made, so a refused request leaves nothing on disk. A
// mission that fails or logs errors does not fail the run; it is counted in the table.
engine::Result<BalanceTable> RunBalance(const BalanceOptions& given) {
    using Fail = engine::Result<BalanceTable>;
    BalanceOptions o = given;
    if (o.seeds < 1) return Fail::Fail("--seeds must be at least 1, got " + std::to_string(o.seeds));
    // Written as a negated comparison so that NaN is refused as well.
    if (!(o.maxSeconds > 0.0)) return Fail::Fail("the mission time limit must be above 0 seconds");
    if (o.contentDir.empty()) o.contentDir = MFPS_DEFAULT_CONTENT_DIR;
    engine::Result<Catalogue> read = ReadCatalogue(o.contentDir);
    if (!read) return Fail::Fail(read.Error());
    const Catalogue& c = read.Value();

    const int levelCount = int(c.levels.size());
    // An empty list means all levels, and is filled in so that the jobs, the rows and the chart
    // can go by `o.levels` alone.
    if (o.levels.empty())
        for (int l = 1; l <= levelCount; ++l) o.levels.push_back(l);
    // Later code indexes the catalogue with l - 1 unchecked and relies on this range.
    for (int l : o.levels)
        if (l < 1 || l > levelCount)
            return Fail::Fail("there is no level " + std::to_string(l) + " (levels 1 to " +
                              std::to_string(levelCount) + ")");
    std::vector<int> weapons;
    if (o.weapons.empty())
        for (std::size_t w = 0; w < c.weapons.size(); ++w) weapons.push_back(int(w));
    // Named weapons keep the order they were given in, and one named twice is played and listed
    // twice.
    for (const std::string& name : o.weapons) {
        engine::Result<int> w = FindWeapon(c, name);
        if (!w) return Fail::Fail(w.Error());
        weapons.push_back(w.Value());
    }
    // The names as typed are replaced by the asset names of the weapons played, also when the list
    // was empty. The chart takes its number of bars per level from this list.
    o.weapons.clear();
    for (int w : weapons) o.weapons.push_back(c.weapons[std::size_t(w)].asset);

    // Level is the outer loop, then weapon, then seed, and the rows below read the results back in
    // the same order. With 3 weapons and 5 seeds, the second level's third weapon starts at job (1
    // * 3 + 2) * 5 = 25. Every pair gets the same seeds, so rows differ by level and weapon and
    // not by luck of the draw.
    std::vector<Job> jobs;
    for (int l : o.levels)
        for (int w : weapons)
            for (int s = 0; s < o.seeds; ++s) jobs.push_back({l, w, o.firstSeed + std::uint64_t(s)});

    const fs::path root = FreshRunFolder();
    // Without a folder from the caller the cache lies under the run folder and is deleted with it;
    // a folder given elsewhere stays for later runs.
    const std::string meshCache = o.meshCacheDir.empty() ? (root / "navmesh-cache").string() : o.meshCacheDir;
    WarmMeshCache(o, (root / "warm").string(), meshCache);

    // hardware_concurrency may return 0 when the number is unknown, hence the floor of one. More
    // threads than jobs would have nothing to do.
    int threads = o.threads > 0 ? o.threads : int(std::max(1u, std::thread::hardware_concurrency()));
    threads = std::min(threads, int(jobs.size()));
    // Sized before the threads start and never resized, so each worker can write its own slot
    // without a lock. The order does not depend on which mission finishes first.
    std::vector<MissionRun> runs(jobs.size());
    std::atomic<std::size_t> next{0};
    std::atomic<int> finished{0};
    {
        // A jthread joins when it is destroyed, so the closing brace of this block waits for the
        // workers; the results are read only after it.
        std::vector<std::jthread> pool;
        // `k` is copied into the lambda because the loop goes on changing it; the rest is shared
        // by reference and outlives the pool.
        for (int k = 0; k < threads; ++k)
            pool.emplace_back([&, k] {
                const std::string dataDir = (root / ("world-" + std::to_string(k))).string();
                // The atomic increment hands each index to one worker. A worker stops when the
                // number it draws is past the end.
                for (std::size_t i = next++; i < jobs.size(); i = next++) {
                    runs[i] = PlayMission(jobs[i], o, dataDir, meshCache);
                    ++finished;
                }
            });
        // Progress is reported from the calling thread only, so the callback needs no locking of
        // its own.
        while (finished.load() < int(jobs.size())) {
            if (o.progress) o.progress(finished.load(), int(jobs.size()));
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    // The loop can end without having shown the full count, so it is reported once more here.
    if (o.progress) o.progress(int(jobs.size()), int(jobs.size()));
    std::error_code ec;
    fs::remove_all(root, ec);

    BalanceTable table;
    // Walks in job order, so `firstError` belongs to the first job with errors, not to the one
    // that logged first; the number of threads does not change it.
    for (MissionRun& run : runs) {
        if (run.result.errorLines > 0) {
            ++table.missionsWithErrors;
            if (table.firstError.empty()) table.firstError = run.firstError;
        }
        table.missions.push_back(run.result);
    }
    // Runs on through all rows without being reset: each row takes the next `o.seeds` results.
    std::size_t at = 0;
    for (int l : o.levels)
        for (int w : weapons) {
            BalanceRow row;
            row.level = l;
            row.levelName = c.levels[std::size_t(l - 1)].name;
            row.weapon = w;
            row.weaponName = c.weapons[std::size_t(w)].name;
            row.price = c.weapons[std::size_t(w)].price;
            // A level without a recommendation holds -1, which equals no weapon index.
            row.recommended = c.levels[std::size_t(l - 1)].recommended == w;
            std::vector<double> times;
            for (int s = 0; s < o.seeds; ++s, ++at) {
                const MissionResult& m = table.missions[at];
                ++row.missions;
                if (m.cleared) {
                    ++row.clears;
                    times.push_back(m.seconds);
                }
                row.timeouts += m.timedOut ? 1 : 0;
                row.outOfAmmo += m.outOfAmmo ? 1 : 0;
                row.damageTaken += m.damageTaken;
                row.ammoLeft += m.ammoLeft;
                row.headshots += m.headshots;
                row.coins += m.coins;
            }
            // At least 1, because fewer than one seed was refused above, so the means below never
            // divide by zero.
            const double n = double(row.missions);
            row.clearRate = double(row.clears) / n;
            row.damageTaken /= n;
            row.ammoLeft /= n;
            row.headshots /= n;
            row.coins /= n;
            // Both are 0 when nothing was cleared; a reader has to look at `clears` to tell that
            // from a real time.
            row.medianClearSeconds = Quantile(times, 0.5);
            row.p90ClearSeconds = Quantile(times, 0.9);
            table.rows.push_back(row);
        }
    table.options = o;
    // The callback may hold references of the caller, and the table can outlive them.
    table.options.progress = nullptr;
    return table;
}

// ---- the table as text, Markdown, JSON and a chart ----

namespace {

// The last seed is inclusive: 20 seeds from 1 read "1-20".
std::string Heading(const BalanceTable& t) {
    const BalanceOptions& o = t.options;
    std::ostringstream s;
    s << "skill " << NameOf(o.skill) << ", difficulty " << state::NameOf(o.difficulty) << ", tactics "
      << NameOf(o.tactics) << ", seeds " << o.firstSeed << "-" << (o.firstSeed + std::uint64_t(o.seeds) - 1)
      << " (" << o.seeds << " per level and weapon)";
    return s.str();
}

std::string Fixed(double v, int digits) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", digits, v);
    return buf;
}

// For example "7/20 35%", with the percentage rounded to the nearest whole number.
std::string ClearCell(const BalanceRow& r) {
    return std::to_string(r.clears) + "/" + std::to_string(r.missions) + " " +
           std::to_string(int(std::lround(r.clearRate * 100.0))) + "%";
}

/// The columns of the text and Markdown tables: heading, width in the text table, and the cell of a row.
struct Column {
    const char* heading;
    int width;  // negative: left-aligned
    // A plain function pointer, so that the formatters can recognise a column by comparing it.
    std::string (*cell)(const BalanceRow&);
};

// Shows a dash when no mission was cleared, since the 0 stored then is not a time.
std::string Seconds(double s, bool any) {
    return any ? Fixed(s, 1) : "-";
}

// The formatters mark the recommended weapon in kColumns[1], so the weapon column has to stay
// second.
const Column kColumns[] = {
    {"level", -14, [](const BalanceRow& r) { return std::to_string(r.level) + " " + r.levelName; }},
    {"weapon", -15, [](const BalanceRow& r) { return r.weaponName; }},
    {"price", 6, [](const BalanceRow& r) { return std::to_string(r.price); }},
    {"cleared", -13, ClearCell},
    {"median s", 8, [](const BalanceRow& r) { return Seconds(r.medianClearSeconds, r.clears > 0); }},
    {"p90 s", 7, [](const BalanceRow& r) { return Seconds(r.p90ClearSeconds, r.clears > 0); }},
    {"no ammo", 7, [](const BalanceRow& r) { return std::to_string(r.outOfAmmo); }},
    {"timeout", 7, [](const BalanceRow& r) { return std::to_string(r.timeouts); }},
    {"damage", 7, [](const BalanceRow& r) { return Fixed(r.damageTaken, 1); }},
    {"ammo", 6, [](const BalanceRow& r) { return Fixed(r.ammoLeft, 1); }},
    {"heads", 6, [](const BalanceRow& r) { return Fixed(r.headshots, 2); }},
    {"coins", 6, [](const BalanceRow& r) { return Fixed(r.coins, 1); }},
};

// Text that is too long is kept whole and pushes the rest of its line to the right. Width 6 turns
// "450" into three spaces and "450"; width -6 puts the spaces after it.
std::string Padded(const std::string& text, int width) {
    const std::size_t w = std::size_t(std::abs(width));
    if (text.size() >= w) return text;
    const std::string pad(w - text.size(), ' ');
    return width < 0 ? text + pad : pad + text;
}

// Empty without errors, so it can be appended as it is; otherwise it ends its own line.
std::string ErrorNote(const BalanceTable& t) {
    if (t.missionsWithErrors == 0) return "";
    return std::to_string(t.missionsWithErrors) + " mission(s) logged errors; the first: " + t.firstError +
           "\n";
}

constexpr const char* kNote =
    "clear times over the cleared missions; no ammo and timeout count failed missions (the other failures: "
    "killed); damage taken, ammo left, headshots and coins are means per mission";

}  // namespace

std::string FormatBalanceText(const BalanceTable& t) {
    std::string out = "balance: " + Heading(t) + "\n";
    for (const Column& c : kColumns) out += Padded(c.heading, c.width) + " ";
    // Replaces the space after the last column with the line end.
    out.back() = '\n';
    for (const BalanceRow& r : t.rows) {
        for (const Column& c : kColumns) {
            std::string cell = c.cell(r);
            // The star is added before padding, so it takes up room inside the column and the
            // following ones stay aligned.
            if (c.cell == kColumns[1].cell && r.recommended) cell += " *";
            out += Padded(cell, c.width) + " ";
        }
        out.back() = '\n';
    }
    out += std::string("* the level's recommended weapon; ") + kNote + "\n" + ErrorNote(t);
    return out;
}

std::string FormatBalanceMarkdown(const BalanceTable& t) {
    std::string out = "Balance: " + Heading(t) + ".\n\n|";
    std::string rule = "|";
    for (const Column& c : kColumns) {
        out += std::string(" ") + c.heading + " |";
        // The colon at the right end of a rule cell is Markdown's mark for right alignment, so
        // both tables align their columns alike.
        rule += c.width < 0 ? "---|" : "---:|";
    }
    out += "\n" + rule + "\n";
    for (const BalanceRow& r : t.rows) {
        out += "|";
        for (const Column& c : kColumns) {
            const std::string cell = c.cell(r);
            out += " " + (c.cell == kColumns[1].cell && r.recommended ? "**" + cell + "**" : cell) + " |";
        }
        out += "\n";
    }
    out += std::string("\nBold: the level's recommended weapon; ") + kNote + ".\n";
    // The blank line makes the note a paragraph of its own.
    if (t.missionsWithErrors > 0) out += "\n" + ErrorNote(t);
    return out;
}

std::string FormatBalanceJson(const BalanceTable& t) {
    const BalanceOptions& o = t.options;
    // The ordered variant writes keys in the order they are added here; the plain json type would
    // sort them by name.
    nlohmann::ordered_json j;
    j["skill"] = NameOf(o.skill);
    j["difficulty"] = state::NameOf(o.difficulty);
    j["tactics"] = NameOf(o.tactics);
    j["firstSeed"] = o.firstSeed;
    j["seeds"] = o.seeds;
    j["maxSeconds"] = o.maxSeconds;
    j["rows"] = nlohmann::ordered_json::array();
    for (const BalanceRow& r : t.rows)
        j["rows"].push_back({{"level", r.level},
                             {"levelName", r.levelName},
                             {"weapon", r.weapon},
                             {"weaponName", r.weaponName},
                             {"price", r.price},
                             {"recommended", r.recommended},
                             {"missions", r.missions},
                             {"clears", r.clears},
                             {"timeouts", r.timeouts},
                             {"outOfAmmo", r.outOfAmmo},
                             {"clearRate", r.clearRate},
                             {"medianClearSeconds", r.medianClearSeconds},
                             {"p90ClearSeconds", r.p90ClearSeconds},
                             {"damageTaken", r.damageTaken},
                             {"ammoLeft", r.ammoLeft},
                             {"headshots", r.headshots},
                             {"coins", r.coins}});
    j["missions"] = nlohmann::ordered_json::array();
    for (const MissionResult& m : t.missions)
        j["missions"].push_back({{"level", m.level},
                                 {"weapon", m.weapon},
                                 {"seed", m.seed},
                                 {"cleared", m.cleared},
                                 {"timedOut", m.timedOut},
                                 {"outOfAmmo", m.outOfAmmo},
                                 {"seconds", m.seconds},
                                 {"damageTaken", m.damageTaken},
                                 {"ammoLeft", m.ammoLeft},
                                 {"headshots", m.headshots},
                                 {"coins", m.coins},
                                 {"errorLines", m.errorLines}});
    j["missionsWithErrors"] = t.missionsWithErrors;
    // The key is left out when there is no message, so readers must not expect it.
    if (!t.firstError.empty()) j["firstError"] = t.firstError;
    return j.dump(2) + "\n";
}

std::string BalanceChartSvg(const BalanceTable& t) {
    // One group of bars per level, one bar per weapon in catalogue order; the recommended weapon's bar
    // is outlined. The band the recommended weapon is tuned into is shaded.
    static const char* const kColours[] = {"#4e79a7", "#f28e2b", "#59a14f", "#e15759",
                                           "#b07aa1", "#76b7b2", "#edc948", "#9c755f"};
    const auto& o = t.options;
    // At least one of each, so that an empty table does not divide by zero in the widths below.
    const int levels = std::max<int>(1, int(o.levels.size()));
    const int weapons = std::max<int>(1, int(o.weapons.size()));
    // The legend has one entry per weapon plus one for the band, three to a line. The integer
    // division rounds the lines up: 5 weapons make 6 entries and 8 / 3 = 2 lines, 6 weapons make 7
    // entries and 3 lines.
    const double left = 60, top = 50, plotW = 140.0 * levels, plotH = 260,
                 legendH = 24.0 * ((weapons + 3) / 3);
    const double width = left + plotW + 20, height = top + plotH + 50 + legendH;
    // 24 units of each group stay free, 12 on either side; four weapons get bars (140 - 24) / 4 =
    // 29 wide.
    const double groupW = plotW / levels, barW = (groupW - 24) / weapons;
    // SVG's y axis points down, so a share of 1 lies at `top` and 0 at the bottom of the plot.
    auto y = [&](double share) { return top + plotH * (1.0 - share); };
    std::ostringstream s;
    s << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << width << "\" height=\"" << height
      << "\" font-family=\"sans-serif\" font-size=\"12\">\n";
    s << "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
    s << "<text x=\"" << left << "\" y=\"20\" font-size=\"15\">Clear rate per level and weapon</text>\n";
    s << "<text x=\"" << left << "\" y=\"38\" fill=\"#555\">" << Heading(t) << "</text>\n";
    // The band starts at its upper edge: 0.9 lies at y = 76 and 0.6 at 154, a height of 78. SVG
    // paints in document order, so the band and the grid lines come before the bars to lie behind
    // them.
    s << "<rect x=\"" << left << "\" y=\"" << y(0.9) << "\" width=\"" << plotW << "\" height=\""
      << y(0.6) - y(0.9) << "\" fill=\"#e8f4e8\"/>\n";
    for (int g = 0; g <= 4; ++g) {
        const double share = g / 4.0;
        s << "<line x1=\"" << left << "\" x2=\"" << left + plotW << "\" y1=\"" << y(share) << "\" y2=\""
          << y(share) << "\" stroke=\"#ccc\"/>\n";
        s << "<text x=\"" << left - 6 << "\" y=\"" << y(share) + 4 << "\" text-anchor=\"end\">" << g * 25
          << " %</text>\n";
    }
    // Rows come level by level, the weapons in the same order within each.
    for (std::size_t i = 0; i < t.rows.size(); ++i) {
        const BalanceRow& r = t.rows[i];
        // Position comes from the row's place, so a run with few weapons leaves no gaps: with 5
        // weapons, row 7 is group 1, bar 2. The colour comes from the catalogue index instead, so
        // a weapon keeps its colour from chart to chart; colours repeat after eight.
        const int li = int(i) / weapons, wi = int(i) % weapons;
        const double x = left + groupW * double(li) + 12 + barW * wi;
        const double h = plotH * r.clearRate;
        // One unit is left free on each side to part neighbouring bars. The title element shows as
        // a tooltip in browsers.
        s << "<rect x=\"" << x + 1 << "\" y=\"" << y(r.clearRate) << "\" width=\"" << barW - 2
          << "\" height=\"" << h << "\" fill=\"" << kColours[r.weapon % 8] << "\""
          << (r.recommended ? " stroke=\"black\" stroke-width=\"2\"" : "") << "><title>" << r.levelName
          << ", " << r.weaponName << ": " << ClearCell(r) << "</title></rect>\n";
    }
    for (int li = 0; li < levels; ++li)
        s << "<text x=\"" << left + groupW * (li + 0.5) << "\" y=\"" << top + plotH + 18
          << "\" text-anchor=\"middle\">"
          << "Level " << o.levels[std::size_t(li)] << "</text>\n";
    // The first level's rows name the weapons in bar order, so they serve as the legend; the
    // second condition covers a table without rows.
    for (int k = 0; k < weapons && k < int(t.rows.size()); ++k) {
        const BalanceRow& r = t.rows[std::size_t(k)];
        const double lx = left + 190.0 * (k % 3), ly = top + plotH + 40 + 24.0 * (k / 3);
        s << "<rect x=\"" << lx << "\" y=\"" << ly - 10 << "\" width=\"12\" height=\"12\" fill=\""
          << kColours[r.weapon % 8] << "\"/><text x=\"" << lx + 18 << "\" y=\"" << ly << "\">" << r.weaponName
          << "</text>\n";
    }
    {
        const int k = weapons;  // the band's key after the weapons'
        const double lx = left + 190.0 * (k % 3), ly = top + plotH + 40 + 24.0 * (k / 3);
        s << "<rect x=\"" << lx << "\" y=\"" << ly - 10
          << "\" width=\"12\" height=\"12\" fill=\"#e8f4e8\" stroke=\"black\" stroke-width=\"2\"/><text x=\""
          << lx + 18 << "\" y=\"" << ly << "\">60-90 %: the recommended weapon's band</text>\n";
    }
    s << "</svg>\n";
    return s.str();
}

// ---- the command ----

int RunBalanceCommand(const Options& cl) {
    // Returns 0 when the table was made, 1 when the chart could not be written and 2 for bad
    // arguments or a run that could not start. Lost missions and logged errors do not change the
    // code.
    BalanceOptions o;
    const BalanceArgs& a = cl.balance;
    o.levels = a.levels;
    o.weapons = a.weapons;
    o.seeds = a.seeds;
    o.firstSeed = a.firstSeed;
    o.threads = a.threads;
    o.maxSeconds = a.seconds;
    o.contentDir = cl.contentDir;
    const std::optional<PilotSkill> skill = ParsePilotSkill(a.skill);
    const std::optional<state::Difficulty> difficulty = state::ParseDifficulty(a.difficulty);
    const std::optional<TacticsMode> tactics = ParseTacticsMode(a.tactics);
    // Each check overwrites the message, so with several bad arguments the last one checked is
    // reported. The return has to come before the optionals are read below.
    std::string bad;
    if (!skill) bad = "--skill must be novice, average, expert or machine, got \"" + a.skill + "\"";
    if (!difficulty) bad = "--difficulty must be recruit, regular or veteran, got \"" + a.difficulty + "\"";
    if (!tactics) bad = "--tactics must be on, off or as-shipped, got \"" + a.tactics + "\"";
    if (!bad.empty()) {
        std::fprintf(stderr, "mission-fps: %s\n", bad.c_str());
        return 2;
    }
    o.skill = *skill;
    o.difficulty = *difficulty;
    o.tactics = *tactics;

    const auto started = std::chrono::steady_clock::now();  // the progress line only
    // The progress line redraws itself with carriage returns, which would only clutter a log file
    // or a pipe, so it is shown on a terminal alone.
    const bool terminal = ::isatty(::fileno(stderr)) != 0;
    if (terminal)
        o.progress = [started](int done, int total) {
            const double seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
            constexpr int kWidth = 30;
            // Whole characters filled: 7 of 20 missions give 7 * 30 / 20 = 10 of 30.
            const int filled = total > 0 ? done * kWidth / total : kWidth;
            std::fprintf(stderr, "\rbalance [%s%s] %d/%d missions, %.0f s",
                         std::string(std::size_t(filled), '#').c_str(),
                         std::string(std::size_t(kWidth - filled), '.').c_str(), done, total, seconds);
            std::fflush(stderr);
        };
    engine::Result<BalanceTable> run = RunBalance(o);
    // Goes back to the start of the line and erases it, so that what follows does not mix with the
    // remains of the bar.
    if (terminal) std::fprintf(stderr, "\r\033[K");
    if (!run) {
        std::fprintf(stderr, "mission-fps: %s\n", run.Error().c_str());
        return 2;
    }
    const BalanceTable& table = run.Value();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // JSON wins when both formats are asked for.
    const std::string text = cl.json      ? FormatBalanceJson(table)
                             : a.markdown ? FormatBalanceMarkdown(table)
                                          : FormatBalanceText(table);
    // The table is the only thing sent to stdout; progress, errors and the closing line go to
    // stderr, so the output can be piped or saved as it is.
    std::fputs(text.c_str(), stdout);
    if (!a.svg.empty()) {
        // The chart comes after the table, so a path that cannot be written does not cost the
        // results of the run.
        std::FILE* f = std::fopen(a.svg.c_str(), "w");
        const std::string svg = BalanceChartSvg(table);
        if (!f || std::fwrite(svg.data(), 1, svg.size(), f) != svg.size()) {
            if (f) std::fclose(f);
            std::fprintf(stderr, "mission-fps: cannot write the chart to %s\n", a.svg.c_str());
            return 1;
        }
        std::fclose(f);
    }
    std::fprintf(stderr, "balance: %zu missions in %.1f s (%.1f missions per second)\n",
                 table.missions.size(), seconds, seconds > 0 ? double(table.missions.size()) / seconds : 0.0);
    return 0;
}

}  // namespace app
