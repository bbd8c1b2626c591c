/*
 * Finds the player's object from one of its parts and reads its body height and stance.
 */
#include "platform/kit/NpcPlayerTarget.h"

#include "platform/engine/GameObject.h"
#include "platform/physics/CapsuleCollider.h"

namespace kit {

IPlayerTarget* FindPlayerTarget(const engine::GameObject& player) {
    for (const auto& c : player.Components())
        if (!c->IsDestroyed())
            if (auto* t = dynamic_cast<IPlayerTarget*>(c.get())) return t;
    return nullptr;
}

PlayerStance ReadPlayerStance(const engine::GameObject& player) {
    PlayerStance s;
    if (const IPlayerTarget* t = FindPlayerTarget(player)) {
        s.bodyHeight = t->BodyHeight();
        s.crouching = t->IsCrouching();
        s.prone = t->IsProne();
    } else if (const auto* capsule = player.GetComponent<physics::CapsuleCollider>()) {
        // The capsule height is in local units, so the vertical scale converts it: 1.8 at scale
        // 0.5 gives 0.9. With no capsule either, the height stays 0.
        s.bodyHeight = capsule->height * player.transform().LossyScale().y;
    }
    return s;
}

engine::GameObject* PlayerOwning(engine::GameObject& part, engine::GameObject* player) {
    // With a known player only the hierarchy decides; he needs no `IPlayerTarget` for this.
    if (player) return part.transform().IsChildOf(player->transform()) ? player : nullptr;
    for (engine::Transform* t = &part.transform(); t; t = t->Parent())
        if (FindPlayerTarget(t->gameObject())) return &t->gameObject();
    return nullptr;
}

}  // namespace kit
