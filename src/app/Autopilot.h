#pragma once
#include <cstdint>

#include "platform/engine/Engine.h"

namespace engine {
class TypeRegistry;
}
namespace kit {
class GunComponent;
class InputLocks;
class LookController;
class NpcBrain;
class PlayerCharacter;
}  // namespace kit
namespace mission {
class Controls;
}

namespace app {

/// A player for the headless run and the end-to-end tests that has only what a finger has: it drags
/// the view and presses the on-screen fire and reload buttons. It never fires a gun, deals damage or
/// calls into the mission itself; what it does reaches the game through the same input path as a
/// person's touches, so sensitivity, input locks, hidden or covered buttons and the gun's own rules
/// all apply to it.
///
/// Each frame, in its update (which runs before the kit's input reader, so a drag fed here turns the
/// view in this same frame):
/// - it finds the scene's player ("FPS Player" with its PlayerCharacter), the player's input
///   (InputLocks), look controller and drawn gun, and the touch buttons the input reads (Controls);
///   they are found again whenever they are gone (a scene change);
/// - it does nothing, and lifts any finger it holds, while the input is off (disabled or its object
///   inactive), the player is dead, or game time stands still (pause, mission end);
/// - target: the nearest living NPC of a faction hostile to the player that can be seen from the view
///   (a ray from the look pivot, against the layers the gun's shots hit, reaches the NPC before
///   anything else). The target is kept while it lives and stays in sight; the nearest is looked for
///   again every `scanInterval` game seconds. An NPC on an inactive object is never a target;
/// - aim point: the centre of the target's head hit zone when that is in sight, else of another of its
///   hit zones, else the middle of its body. A seeded offset of up to `aimJitter` degrees, drawn anew
///   every `jitterInterval` game seconds, is added, so that the same seed plays the same game;
/// - look: a drag towards the aim point, at most `turnRate` degrees per game second, fed in look units
///   (degrees over the look controller's sensitivity) through InputLocks::FeedLook; nothing is fed
///   while look is locked or the sensitivity cannot turn the view;
/// - fire: while the view's forward lies within `fireAngle` degrees of the aim point and a ray along it
///   meets the target first, the fire button is held (an automatic gun) or tapped whenever the gun can
///   fire (a semi-automatic one); otherwise it is let go. Nothing is pressed while fire is locked;
/// - reload: the reload button is tapped when the drawn gun's magazine is empty, its reserve is not
///   and it is not reloading yet, at most every `reloadRetry` game seconds. It never switches weapons.
///
/// Buttons are pressed as a finger would press them: through the UI event system at the centre of the
/// Controls' child "FireBtn" / "ReloadBtn" (the press then reaches the Controls in the input step of
/// the next frame). A button that is hidden, off screen or covered by another widget is not pressed.
/// Only when the Controls object has no such child at all (a scene without button widgets) are the
/// Controls' pointer methods called directly, the same ones the buttons are bound to.
///
/// Put it on an object that outlives scene changes to play a whole run.
class Autopilot : public engine::Component {
public:
    /// Degrees per game second the view turns at most. Negative or non-finite: the default, with an
    /// error line.
    float turnRate = 240.0f;
    /// Largest aim offset, degrees; 0 aims at the very centre of the aim point.
    float aimJitter = 0.4f;
    /// Game seconds between new aim offsets.
    float jitterInterval = 0.3f;
    /// Largest angle, degrees, between the view's forward and the aim point at which the gun fires.
    float fireAngle = 1.5f;
    /// Game seconds between searches for the nearest target.
    float scanInterval = 0.25f;
    /// Game seconds between two reload taps while the gun stays empty.
    float reloadRetry = 0.5f;

    /// Restarts the autopilot's own random sequence (the aim offsets) from `seed`. The world's random
    /// sequence is never drawn from, so the autopilot changes no other draw of the game.
    void Seed(std::uint64_t seed);
    std::uint64_t SeedValue() const { return seed; }

    // ---- what it did, for tests and the run's report ----

    /// Rounds the drawn gun fired while the autopilot played (seen from the gun's last shot time, after
    /// every update of the frame).
    int Shots() const { return shots; }
    /// Times the fire button went down (holds and taps).
    int FirePresses() const { return firePresses; }
    /// Taps on the reload button.
    int ReloadPresses() const { return reloadPresses; }
    /// Times an NPC other than the last target became the target.
    int TargetChanges() const { return targetChanges; }
    /// The NPC aimed at now, or null.
    kit::NpcBrain* Target() const;
    /// The aim point of this frame (world metres, offset not included) and whether it is the head.
    math::Vector3 AimPoint() const { return aimPoint; }
    bool IsAimingAtHead() const { return aimingAtHead; }
    /// True while the autopilot holds the fire button down.
    bool IsFireHeld() const { return fireDown; }

    /// Touch pointer ids the autopilot presses with, apart from a mouse's 0.
    static constexpr int kFireFinger = 7;
    static constexpr int kReloadFinger = 8;

    int ExecutionOrder() const override { return -600; }

    /// Registers "Autopilot" with its tuning fields and `seed`.
    static void Register(engine::TypeRegistry& types);

protected:
    void Awake() override;
    void OnEnable() override;
    void Update() override;
    void LateUpdate() override;
    void OnDisable() override;

private:
    struct Sight {
        bool visible = false;
        bool head = false;
        math::Vector3 point{0.0f};
    };
    /// One button of the Controls as the autopilot presses it.
    struct Finger {
        int id = 0;
        const char* child = "";
        void (mission::Controls::*down)() = nullptr;
        void (mission::Controls::*up)() = nullptr;
    };

    static const Finger& FireFinger();
    static const Finger& ReloadFinger();

    bool FindPlayer();
    void CheckSettings();
    Sight SightOf(kit::NpcBrain& npc) const;
    bool RayMeets(const math::Vector3& from, const math::Vector3& dir, float distance,
                  const kit::NpcBrain& npc) const;
    void ChooseTarget(bool force);
    void SetTarget(kit::NpcBrain* npc);
    void Turn(float dt);
    void DriveFire(kit::GunComponent* gun, bool onTarget);
    void DriveReload(kit::GunComponent* gun);
    void CountShots(kit::GunComponent* gun);

    /// Where a finger presses a button, or why it cannot: 1 pressed through the screen, 0 pressed by
    /// calling the Controls, -1 not pressable now.
    int PressMode(const Finger& f, math::Vector2& point) const;
    bool Press(const Finger& f);
    void Lift(const Finger& f);
    bool Tap(const Finger& f);
    void LiftAll();

    std::uint64_t seed = 1;
    engine::Random random{1};

    engine::Ref<kit::PlayerCharacter> player;
    engine::Ref<kit::InputLocks> locks;
    engine::Ref<kit::LookController> look;
    engine::Ref<mission::Controls> controls;
    engine::Ref<kit::NpcBrain> target;
    engine::Ref<kit::NpcBrain> lastTarget;
    engine::Ref<kit::GunComponent> watchedGun;

    math::Vector3 aimPoint{0.0f};
    bool aimingAtHead = false;
    math::Vector2 jitter{0.0f, 0.0f};
    float nextJitterTime = 0.0f;
    float nextScanTime = 0.0f;
    float nextReloadTime = 0.0f;
    float nextTapTime = 0.0f;
    float watchedShotTime = 0.0f;

    bool fireDown = false;
    bool fireThroughScreen = false;
    std::int64_t fireDownFrame = 0;

    int shots = 0;
    int firePresses = 0;
    int reloadPresses = 0;
    int targetChanges = 0;
};

}  // namespace app
