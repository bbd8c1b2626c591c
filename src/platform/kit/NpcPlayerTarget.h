#pragma once
// What the NPC side of the kit needs to know about the player's body.

namespace engine {
class GameObject;
}

namespace kit {

/// Implemented by the component that moves the player's body (on the player object). NPCs read the
/// body's height to aim at the chest and the stance to shorten their detection range.
///
/// When the player object carries no component implementing it, the NPC side falls back to the
/// height of the player object's capsule collider and a standing player.
class IPlayerTarget {
public:
    virtual ~IPlayerTarget() = default;
    /// Height of the body capsule, metres (> 0). The chest point is a quarter of it above the feet.
    virtual float BodyHeight() const = 0;
    virtual bool IsCrouching() const = 0;
    virtual bool IsProne() const = 0;
};

/// What the NPC side reads of a player object, taken from its IPlayerTarget or the fallback above.
struct PlayerStance {
    float bodyHeight = 0.0f;
    bool crouching = false;
    bool prone = false;
};

/// The first component of `player` implementing IPlayerTarget, or nullptr.
IPlayerTarget* FindPlayerTarget(const engine::GameObject& player);
/// The stance of `player` now (see IPlayerTarget for the fallback).
PlayerStance ReadPlayerStance(const engine::GameObject& player);

/// Name of the player object in a level scene.
inline constexpr const char* kPlayerObjectName = "FPS Player";
/// The player object that `part` belongs to, for trigger volumes: `player` when `part` is it or one of
/// its descendants; with no `player`, the nearest of `part` and its ancestors that carries an
/// IPlayerTarget. Null when `part` is not the player's.
engine::GameObject* PlayerOwning(engine::GameObject& part, engine::GameObject* player);

}  // namespace kit
