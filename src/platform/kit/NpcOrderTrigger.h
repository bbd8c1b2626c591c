#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/physics/ITriggerListener.h"

namespace engine {
class TypeRegistry;
}

namespace kit {

class NpcBrain;

/// A trigger volume (a trigger collider on the same object) that orders one NPC to a position when the
/// player enters it: the NPC gets GoToPosition(destination, runToPosition), stops following the player
/// and is marked `followed`. It fires once, and not for a dead or switched-off NPC. The player is found
/// as SpawnTrigger finds him.
class NpcOrderTrigger : public engine::Component, public physics::ITriggerListener {
public:
    engine::Ref<NpcBrain> npc;
    /// Where to send the NPC; empty: this trigger's own position.
    engine::Ref<engine::GameObject> destination;
    bool runToPosition = true;
    /// The player object; found by name ("FPS Player") when empty.
    engine::Ref<engine::GameObject> player;

    /// Gives the order now (only the first time it succeeds). True when it was given.
    bool Order();

    void OnTriggerEnter(physics::Collider& other) override;

    static void Register(engine::TypeRegistry& types);

protected:
    void Start() override;

private:
    bool ordered = false;
};

}  // namespace kit
