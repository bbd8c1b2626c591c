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
                                  float range, int faction) {
    engine::GameObject* player = npc.PlayerBody();
    PlayerStance stance;
    float playerDist = 0.0f;
    float playerRange = range;
    if (player) {
        stance = ReadPlayerStance(*player);
        playerDist = glm::distance(position, player->transform().Position());
        if (!npc.heardPlayer) {
            if (stance.crouching)
                playerRange = range * npc.sneakRangeMod;
            else if (stance.prone)
                playerRange = range * npc.sneakRangeMod * 0.75f;
        }
    }

    float best = range;
    NpcBrain* candidate = nullptr;
    bool sawDestroyed = false;
    for (const auto& r : npcs) {
        NpcBrain* n = r.Get();
        if (!n) {
            sawDestroyed = true;
            continue;
        }
        if (n == &npc || &n->gameObject() == &npcObject) continue;
        // A hidden wave or a dead NPC is no target: proposing it would only be undone by the next
        // sight test, and would keep shielding a player who stands farther away.
        if (!n->IsActiveAndEnabled()) continue;
        const float dn = glm::distance(position, n->transform().Position());
        if (dn < range && dn < best && IsHostileFaction(faction, n->factionNum)) {
            candidate = n;
            best = dn;
        }
    }
    if (sawDestroyed) Prune();

    if (player &&
        ((IsHostileToPlayer(faction) && playerDist < playerRange && playerDist < best) || npc.huntPlayer)) {
        npc.target = player;
        npc.targetEyeHeight = stance.bodyHeight * 0.25f;
        npc.TargetAIComponent = nullptr;
        return;
    }
    if (candidate) {
        const engine::Transform& ct = candidate->transform();
        npc.TargetAIComponent = candidate;
        npc.targetEyeHeight = candidate->eyeHeight;
        npc.target = &candidate->gameObject();
        npc.lastVisibleTargetPosition = ct.Position() + ct.Up() * candidate->eyeHeight;
    }
}

int NpcRoster::OrderGroupMove(math::Vector3 point) {
    int ordered = 0;
    // A snapshot: GoToPosition is a hook of the game's behaviour and may change the roster.
    for (NpcBrain* n : Npcs()) {
        if (n->IsDestroyed() || !n->IsActiveAndEnabled()) continue;
        if (n->leadPlayer || n->factionNum != kPlayerFaction || !(n->followPlayer || n->orderedMove))
            continue;
        n->GoToPosition(point, true);
        n->followPlayer = false;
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
