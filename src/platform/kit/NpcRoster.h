#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Ref.h"
#include "platform/math/Math.h"

namespace engine {
class TypeRegistry;
class World;
}  // namespace engine

namespace kit {

class NpcBrain;

/// A number of queries that may be spent per frame.
struct FrameBudget {
    std::int64_t frame = -1;
    int used = 0;
    /// Spends `n` of `budget` in `now`'s frame; false, spending nothing, when fewer are left.
    bool Take(std::int64_t now, int n, int budget) {
        if (now != frame) {
            frame = now;
            used = 0;
        }
        if (used + n > budget) return false;
        used += n;
        return true;
    }
};

/// The registry of living NPCs, on the scene object named "NPC Manager". NPCs register at their first
/// start and leave when they die or are removed; the roster proposes targets and passes the player's
/// group move order on. Main thread only.
class NpcRoster : public engine::Component {
public:
    /// Name of the scene object that carries the roster.
    static constexpr const char* kObjectName = "NPC Manager";

    /// How dangerous the enemies are this mission, set by the mission from the player's difficulty:
    /// times the guns' spread, times the wait before a shot, times the damage a shot does to the player.
    float inaccuracyScale = 1.0f;
    float reactionScale = 1.0f;
    float playerDamageScale = 1.0f;

    /// The roster on the object named "NPC Manager", or null.
    static NpcRoster* Find(const engine::World& world);

    /// Adds `npc` at the end of the roster; a second registration of the same NPC changes nothing.
    void Register(NpcBrain* npc);
    /// Takes `npc` out; nothing when it is not registered.
    void Unregister(NpcBrain* npc);
    bool IsRegistered(const NpcBrain* npc) const;
    /// The registered NPCs in roster order (destroyed ones are dropped).
    std::vector<NpcBrain*> Npcs() const;
    int Count() const { return int(Npcs().size()); }
    /// NPCs registered, counting destroyed ones not yet dropped: Count without its walk, for size checks
    /// made often.
    int Registered() const { return int(npcs.size()); }

    /// Whether the looking NPC sees `candidate` (another NPC's object or the player's body) when it
    /// aims `aimHeight` metres above the candidate's origin.
    using SightTest = std::function<bool(engine::GameObject& candidate, float aimHeight)>;

    /// The closest-target look-up for `npc` at `position` with range `range` (metres) and faction
    /// `faction`: proposes the nearest hostile NPC within range, or the player when he is nearer (for
    /// factions other than 1, within a range cut by his stance unless the NPC heard him) or the NPC
    /// hunts him. With `sees`, a candidate in sight wins over nearer ones out of sight: the nearest
    /// candidate that `sees` accepts is proposed, and the nearest of all only when none is seen.
    /// Writes the target fields of `npc` (an NPC is aimed at its chest, ChestHeight). NPCs whose
    /// object is inactive (a hidden wave) or whose brain is off (dead) are not proposed.
    void FindClosestTarget(engine::GameObject& npcObject, NpcBrain& npc, math::Vector3 position, float range,
                           int faction, const SightTest& sees = {});

    /// The player's group move order to `point` (world metres): every registered NPC of faction 1
    /// that does not lead the player and follows him or is under an ordered move runs there and stops
    /// following; the first of them says a move line. Returns how many NPCs were ordered.
    int OrderGroupMove(math::Vector3 point);
    /// How many NPCs a group move order given now would send.
    int GroupMoveCandidates() const;
    /// True for the layers a group move order may point at: level geometry (0) and ground (10).
    static bool IsMoveOrderSurface(int layer) { return layer == 0 || layer == 10; }

    /// Raised for each tactical event of an NPC (took cover, alerted mates, searching, flanking); the
    /// sender's behaviour holds the event's line.
    engine::Event<NpcBrain*> TacticReported;
    /// Spends `n` of the `budget` tactical queries (cover and flank tests) that all NPCs share in
    /// frame `frame`. False, spending nothing, when fewer than `n` are left in this frame.
    bool TakeTacticQueries(std::int64_t frame, int n, int budget) {
        return tacticQueries.Take(frame, n, budget);
    }

    static void Register(engine::TypeRegistry& types);

private:
    void Prune();
    static bool TakesGroupMove(const NpcBrain& n);
    std::vector<engine::Ref<NpcBrain>> npcs;
    FrameBudget tacticQueries;
};

}  // namespace kit
