#pragma once
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/math/Math.h"
#include "platform/physics/ITriggerListener.h"

namespace engine {
class TypeRegistry;
class World;
}  // namespace engine

namespace kit {

/// A wave: a trigger volume (a trigger collider on the same object) whose NPC objects are hidden when
/// the scene starts and shown when the player enters it. Each shown NPC with a brain is ordered to run
/// to where the player stood when he entered, except those in `npcsToHold`, which keep to their own
/// post or route until they notice him. The trigger fires once.
///
/// The player is the object named "FPS Player" (or `player` when set) with its children; when there is
/// no such object, any collider whose object or an ancestor carries an IPlayerTarget counts.
class SpawnTrigger : public engine::Component, public physics::ITriggerListener {
public:
    /// The wave's NPC objects. Its length, empty entries included, is the wave size.
    std::vector<engine::Ref<engine::GameObject>> npcsToTrigger;
    /// NPCs of `npcsToTrigger` that are shown but not sent to the player. Empty (the default): every
    /// shown NPC is sent.
    std::vector<engine::Ref<engine::GameObject>> npcsToHold;
    /// The player object; found by name when empty.
    engine::Ref<engine::GameObject> player;

    int WaveSize() const { return int(npcsToTrigger.size()); }
    bool HasTriggered() const { return triggered; }
    /// True when `npc` is listed in `npcsToHold`.
    bool Holds(const engine::GameObject& npc) const;

    /// Shows the wave and orders it (but the held NPCs) to `playerPosition` (world metres), as
    /// entering does; only the first call acts. For scripted starts and tests.
    void Trigger(math::Vector3 playerPosition);

    void OnTriggerEnter(physics::Collider& other) override;

    /// The wave that lists `npc`, or null.
    static SpawnTrigger* WaveOf(engine::World& world, const engine::GameObject& npc);
    /// Before the NPCs' own starts, so that a wave's NPCs are hidden before any of them starts: an
    /// NPC's first start (and its spawn-chance roll) then comes when its wave is shown.
    int ExecutionOrder() const override { return -50; }

    static void Register(engine::TypeRegistry& types);

protected:
    void Start() override;

private:
    bool triggered = false;
};

}  // namespace kit
