#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/Autopilot.h"
#include "app/CommandLine.h"
#include "platform/engine/Result.h"
#include "state/Difficulty.h"

namespace app {

/// Whether the soldiers fight with tactics in a balance run: as each level's scene data says, or all of
/// them with or without.
enum class TacticsMode { AsShipped, On, Off };

/// One balance run: every chosen level with every chosen weapon, once per seed.
struct BalanceOptions {
    /// One-based level numbers; empty: every level of the content.
    std::vector<int> levels;
    /// Weapons by asset name ("AssaultRifle") or shop name ("Assault Rifle"), in any letter case, with
    /// or without spaces; empty: every weapon of the catalogue.
    std::vector<std::string> weapons;
    /// Seeds `firstSeed` .. `firstSeed + seeds - 1`; at least 1.
    int seeds = 20;
    std::uint64_t firstSeed = 1;
    PilotSkill skill = PilotSkill::Average;
    state::Difficulty difficulty = state::Difficulty::Regular;
    TacticsMode tactics = TacticsMode::AsShipped;
    /// Worlds played at once, one per thread; 0: one per core.
    int threads = 0;
    /// Game seconds a mission may last; one still running then counts as not cleared.
    double maxSeconds = 600.0;
    std::string contentDir;
    /// Folder of the baked navigation meshes, shared by every mission (empty: a temporary one).
    std::string meshCacheDir;
    /// Called on the calling thread now and then with the missions finished and the total.
    std::function<void(int done, int total)> progress;
};

/// What one mission came to.
struct MissionResult {
    int level = 0;   // one-based
    int weapon = 0;  // catalogue number
    std::uint64_t seed = 0;
    bool cleared = false;
    bool timedOut = false;   // neither cleared nor failed within `maxSeconds`
    bool outOfAmmo = false;  // failed with magazine and reserve empty (else, when failed, killed)
    double seconds = 0.0;    // game seconds from the level's load to its conclusion (or the cap)
    double damageTaken = 0;  // hit points lost
    int ammoLeft = 0;        // rounds in the magazine and the reserve at the end
    int headshots = 0;
    int coins = 0;  // coins the mission stored (clear reward and headshot bonus; 0 when failed)
    int errorLines = 0;
};

/// One level with one weapon over every seed. Clear times are over the cleared missions (0 when
/// none); damage, ammunition, headshots and coins are means over every mission.
struct BalanceRow {
    int level = 0;
    std::string levelName;
    int weapon = 0;
    std::string weaponName;  // the shop's name
    int price = 0;
    bool recommended = false;  // the level's recommended weapon
    int missions = 0;
    int clears = 0;
    int timeouts = 0;
    int outOfAmmo = 0;  // failures for want of ammunition (the rest of the failures: killed, or time-outs)
    double clearRate = 0.0;  // 0..1
    double medianClearSeconds = 0.0;
    double p90ClearSeconds = 0.0;
    double damageTaken = 0.0;
    double ammoLeft = 0.0;
    double headshots = 0.0;
    double coins = 0.0;
};

struct BalanceTable {
    BalanceOptions options;  // as run (levels and weapons filled in)
    std::vector<BalanceRow> rows;
    /// Every mission, in level, weapon, seed order.
    std::vector<MissionResult> missions;
    /// Missions whose world logged an error line, and the first such line.
    int missionsWithErrors = 0;
    std::string firstError;
};

/// Plays the run and sums it up. The table depends only on the content and the options (never on the
/// thread count or the order the missions finish in). Fails, naming what was wrong, on an unknown level
/// or weapon, no seeds, or content without levels.
engine::Result<BalanceTable> RunBalance(const BalanceOptions& options);

/// The skill names "novice", "average", "expert" (any case); "machine" is the headless run's pilot.
std::optional<PilotSkill> ParsePilotSkill(std::string_view name);
std::optional<TacticsMode> ParseTacticsMode(std::string_view name);
const char* NameOf(TacticsMode mode);

/// The table as text columns, a Markdown table, one JSON document, and an SVG bar chart of the clear
/// rates (one group per level, one bar per weapon, the recommended one outlined).
std::string FormatBalanceText(const BalanceTable& table);
std::string FormatBalanceMarkdown(const BalanceTable& table);
std::string FormatBalanceJson(const BalanceTable& table);
std::string BalanceChartSvg(const BalanceTable& table);

/// `mission-fps balance`: runs the table for the command line, with a progress bar on a terminal.
/// Returns the exit status (2 for bad options).
int RunBalanceCommand(const Options& options);

}  // namespace app
