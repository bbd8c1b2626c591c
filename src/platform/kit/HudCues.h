#pragma once
// Kept header-only on purpose: the game writes these cues each frame without linking
// the renderer, and the renderer draws them without knowing the game.
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/World.h"

namespace kit {

/// The combat cues the renderer draws over the 3D view, under the canvas: crosshair, hit markers,
/// damage flash and direction arrows, low-health pulse, reload ring and empty-magazine prompt. A
/// world service (`Of`); the game fills it once per frame from the state of the player and his gun,
/// and the renderer draws exactly what it says (it works nothing out from shots itself).
///
/// Strengths run from 0 (nothing drawn) to 1 (fresh). Angles are radians, clockwise from straight
/// ahead as seen from above (a shooter on the left is -pi/2).
class HudCues : public engine::Service {
public:
    /// Off: nothing of this is drawn (menus, no player).
    bool visible = false;

    bool crosshair = false;
    /// The current gun's largest shot angle from the view's centre, degrees.
    float spreadDegrees = 0.0f;
    /// The view's vertical field of view, degrees, to turn the spread into pixels.
    float fovDegrees = 60.0f;
    /// The view's centre is on a living enemy.
    bool onEnemy = false;

    float hitMarker = 0.0f;
    float headshotMarker = 0.0f;
    /// Shown rising from the headshot marker while it lasts ("+20").
    std::string headshotText;
    float killMarker = 0.0f;

    float damageFlash = 0.0f;
    struct Arrow {
        float angle = 0.0f;
        float strength = 0.0f;
    };
    /// One per recent hit on the player, pointing towards its shooter.
    std::vector<Arrow> damageArrows;

    /// Health below the low mark: the edge pulses; `pulse` is its strength this frame, 0 to 1.
    bool lowHealth = false;
    float pulse = 0.0f;

    /// Reload progress 0 to 1 while a reload runs, below 0 otherwise.
    float reload = -1.0f;
    /// The magazine is empty: "RELOAD" is shown, pulsing with `pulse`-like `emptyPulse`.
    bool magazineEmpty = false;
    float emptyPulse = 0.0f;

    void Reset() { *this = HudCues{}; }

    /// The world's cues, added on first use.
    static HudCues& Of(engine::World& world) {
        if (auto* c = world.GetService<HudCues>()) return *c;
        return world.SetService(std::make_unique<HudCues>());
    }
};

}  // namespace kit
