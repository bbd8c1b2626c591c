/*
 * Keeps the registered NPCs in order of arrival, as references that become empty when an NPC is
 * destroyed. `FindClosestTarget` gathers the hostile ones in range, sorts them by distance, slots
 * the player in and writes its choice into the asking brain. `OrderGroupMove` and
 * `GroupMoveCandidates` share one test for who takes part. Empty references are skipped on reading
 * and erased by `Unregister` and by the target search.
 */
#include "platform/kit/NpcRoster.h"

#include <algorithm>

#include "platform/audio/AudioSource.h"
#include "platform/engine/Reflect.h"
#include "platform/engine/World.h"
#include "platform/kit/Faction.h"
#include "platform/kit/NpcBrain.h"
#include "platform/kit/NpcPlayerTarget.h"

namespace kit {

NpcRoster* NpcRoster::Find(const engine::World& world) {
    engine::GameObject* go = world.Find(kObjectName);
    return go ? go->GetComponent<NpcRoster>() : nullptr;
}

void NpcRoster::Register(NpcBrain* npc) {
    // Keeps an NPC from being listed twice, which would count it twice and repeat its group order.
    if (!npc || npc->IsDestroyed() || IsRegistered(npc)) return;
    npcs.emplace_back(npc);
}

void NpcRoster::Unregister(NpcBrain* npc) {
    if (!npc) return;
    std::erase_if(npcs, [npc](const engine::Ref<NpcBrain>& r) { return r.Get() == npc; });
    Prune();
}

bool NpcRoster::IsRegistered(const NpcBrain* npc) const {
    return npc && std::any_of(npcs.begin(), npcs.end(),
                              [npc](const engine::Ref<NpcBrain>& r) { return r.Get() == npc; });
}

std::vector<NpcBrain*> NpcRoster::Npcs() const {
    std::vector<NpcBrain*> out;
    out.reserve(npcs.size());
    for (const auto& r : npcs)
        if (NpcBrain* b = r.Get()) out.push_back(b);
    return out;
}

void NpcRoster::Prune() {
    std::erase_if(npcs, [](const engine::Ref<NpcBrain>& r) { return r.IsEmpty(); });
}

void NpcRoster::FindClosestTarget(engine::GameObject& npcObject, NpcBrain& npc, math::Vector3 position,
                                  float range, int faction, const SightTest& sees) {
    engine::GameObject* player = npc.PlayerBody();
    PlayerStance stance;
    float playerDist = 0.0f;
    float playerRange = range;
    if (player) {
        stance = ReadPlayerStance(*player);
        playerDist = glm::distance(position, player->transform().Position());
        // With a range of 40 and a `sneakRangeMod` of 0.5, a crouching player is noticed within 20
        // and a prone one within 15; one who was heard keeps the full 40. Crouching wins when both
        // flags are set.
        if (!npc.heardPlayer) {
            if (stance.crouching)
                playerRange = range * npc.sneakRangeMod;
            else if (stance.prone)
                playerRange = range * npc.sneakRangeMod * 0.75f;
        }
    }
    const float playerAim = stance.bodyHeight * 0.25f;
    auto takePlayer = [&] {
        npc.target = player;
        npc.targetEyeHeight = playerAim;
        npc.TargetAIComponent = nullptr;
    };
    // A hunter takes the player whatever the range, faction or sight, and no NPC is considered.
    if (player && npc.huntPlayer) {
        takePlayer();
        return;
    }

    // The hostile NPCs within range, nearest first (equal distances in roster order).
    struct Candidate {
        NpcBrain* npc;
        float distance;
    };
    std::vector<Candidate> candidates;
    bool sawDestroyed = false;
    for (const auto& r : npcs) {
        NpcBrain* n = r.Get();
        if (!n) {
            // Only noted here, since erasing from `npcs` inside this loop would invalidate its
            // iterators.
            sawDestroyed = true;
            continue;
        }
        if (n == &npc || &n->gameObject() == &npcObject) continue;
        // A hidden wave or a dead NPC is no target: proposing it would only be undone by the next
        // sight test, and would keep shielding a player who stands farther away.
        if (!n->IsActiveAndEnabled()) continue;
        const float dn = glm::distance(position, n->transform().Position());
        if (dn < range && IsHostileFaction(faction, n->factionNum)) candidates.push_back({n, dn});
    }
    if (sawDestroyed) Prune();
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b) { return a.distance < b.distance; });
    // The player goes before every NPC he is strictly nearer than; null stands for him.
    if (player && IsHostileToPlayer(faction) && playerDist < playerRange && playerDist < range) {
        // Inserting before the first farther NPC keeps the list sorted: with NPCs at 5 and 12, a
        // player at 8 goes between them, and one at exactly 5 comes after the first.
        auto at = std::find_if(candidates.begin(), candidates.end(),
                               [&](const Candidate& c) { return playerDist < c.distance; });
        candidates.insert(at, Candidate{nullptr, playerDist});
    }
    // With nobody in range the target fields of `npc` keep their former values.
    if (candidates.empty()) return;

    // The nearest is the fallback; the loop replaces it with the first candidate seen and stops,
    // sparing further sight tests. `pick` points into `candidates`, so the vector must not change
    // from here on.
    const Candidate* pick = &candidates.front();
    if (sees) {
        for (const Candidate& c : candidates) {
            // An entry without an NPC is added only when `player` is set, so the dereference never
            // meets null.
            engine::GameObject& who = c.npc ? c.npc->gameObject() : *player;
            if (sees(who, c.npc ? c.npc->ChestHeight() : playerAim)) {
                pick = &c;
                break;
            }
        }
    }
    if (!pick->npc) {
        takePlayer();
        return;
    }
    NpcBrain* chosen = pick->npc;
    const engine::Transform& ct = chosen->transform();
    npc.TargetAIComponent = chosen;
    npc.targetEyeHeight = chosen->ChestHeight();
    npc.target = &chosen->gameObject();
    // The aim point lies along the target's own up axis: an upright NPC at (2, 0, 3) with a chest
    // height of 1.2 gives (2, 1.2, 3). `takePlayer` leaves this field as it was.
    npc.lastVisibleTargetPosition = ct.Position() + ct.Up() * npc.targetEyeHeight;
}

bool NpcRoster::TakesGroupMove(const NpcBrain& n) {
    // A group order clears `followPlayer`, so `orderedMove` is what lets an NPC still under such a
    // move be sent on to another point.
    return !n.IsDestroyed() && n.IsActiveAndEnabled() && !n.leadPlayer && n.factionNum == kPlayerFaction &&
           (n.followPlayer || n.orderedMove);
}

int NpcRoster::GroupMoveCandidates() const {
    const std::vector<NpcBrain*> all = Npcs();
    return int(std::count_if(all.begin(), all.end(), [](const NpcBrain* n) { return TakesGroupMove(*n); }));
}

int NpcRoster::OrderGroupMove(math::Vector3 point) {
    int ordered = 0;
    // A snapshot: GoToPosition is a hook of the game's behaviour and may change the roster.
    for (NpcBrain* n : Npcs()) {
        // Tested at each NPC's turn, because the `GoToPosition` of an earlier one may have changed
        // this one's state.
        if (!TakesGroupMove(*n)) continue;
        n->GoToPosition(point, true);
        n->followPlayer = false;
        // The counter also picks the speaker. When the first NPC ordered lacks a voice or the
        // chosen clip, no other speaks in its place.
        if (ordered++ == 0) {
            audio::AudioSource* voice = n->vocalFx.Get();
            const audio::AudioClip* line = world().random.Value() > 0.5f ? n->moveToFx1 : n->moveToFx2;
            if (voice && line) {
                voice->clip = line;
                voice->volume = n->vocalVol;
                voice->pitch = world().random.Range(0.94f, 1.0f);
                voice->spatialBlend = 1.0f;
                voice->PlayOneShot(line);
            }
        }
    }
    return ordered;
}

void NpcRoster::Register(engine::TypeRegistry& types) {
    engine::RegisterComponent<NpcRoster>(types, "NpcRoster");
}

}  // namespace kit
