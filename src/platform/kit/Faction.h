#pragma once
// Which NPC factions fight which, and when the player is a target.
//
// Faction 1 stands with the player and fights 2 and 3; faction 2 fights 1 and 3; faction 3 fights
// everyone but 3. Any other number fights no NPC. Every faction except 1 takes the player as a
// target on sight; faction 1 only when it hunts him or after he hit it.

namespace kit {

/// The faction that fights beside the player.
inline constexpr int kPlayerFaction = 1;
/// The faction hostile to the player whose headshots pay a bonus.
inline constexpr int kEnemyFaction = 2;

/// True when an NPC of faction `own` takes an NPC of faction `other` as a target.
constexpr bool IsHostileFaction(int own, int other) {
    switch (own) {
        case 1:
            return other == 2 || other == 3;
        case 2:
            return other == 1 || other == 3;
        case 3:
            return other != 3;
        default:
            return false;
    }
}

/// True when an NPC of faction `own` takes the player as a target without being provoked.
constexpr bool IsHostileToPlayer(int own) {
    return own != kPlayerFaction;
}

}  // namespace kit
