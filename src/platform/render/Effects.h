#pragma once
// Kept header-only on purpose: weapon code anywhere (the kit, the game) can push effects through
// `world.GetService<render::Effects>()` without linking the renderer, and a headless run that never
// opens a window simply has no such service.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>
#include <vector>

#include "platform/engine/World.h"
#include "platform/math/Math.h"

namespace render {

/// Short-lived marks the renderer draws over the scene: muzzle flashes (which also light the scene
/// round them), bullet hit marks, impact puffs (sparks, dust, blood) and ejected casings. A world
/// service (`Of`). Weapons push; the renderer reads the lists each frame.
///
/// Effects fade in real time (the world's real clock, `Time::RealTimeExact`), so they go on fading
/// while the game is paused and fade the same at any time scale: a flash lasts `kFlashSeconds`, a
/// hit mark `kMarkSeconds` (the last third of it fading out), an impact `kImpactSeconds`, a casing
/// `kCasingSeconds`. At most `kMaxFlashes` flashes, `kMaxMarks` marks, `kMaxImpacts` impacts and
/// `kMaxCasings` casings are kept; a new one beyond that replaces the oldest. A non-finite position,
/// velocity or normal, or a zero normal, is refused with an error line.
class Effects : public engine::Service {
public:
    static constexpr double kFlashSeconds = 0.08;
    static constexpr double kMarkSeconds = 6.0;
    static constexpr std::size_t kMaxFlashes = 64;
    static constexpr std::size_t kMaxMarks = 256;
    static constexpr double kImpactSeconds = 0.35;
    static constexpr double kCasingSeconds = 0.6;
    static constexpr std::size_t kMaxImpacts = 64;
    static constexpr std::size_t kMaxCasings = 16;
    /// Metres per second squared a casing falls with.
    static constexpr float kCasingGravity = 9.81f;

    /// What a shot's impact throws up: sparks off metal, dust off anything else, a blood-coloured
    /// puff off a soldier.
    enum class ImpactKind { Dust, Sparks, Blood };

    struct Flash {
        math::Vector3 position{0.0f};
        /// Width of the flash at its brightest, metres.
        float size = 0.4f;
        double born = 0.0;
    };
    struct Mark {
        math::Vector3 position{0.0f};
        /// Unit surface normal the mark lies flat against.
        math::Vector3 normal{0.0f, 1.0f, 0.0f};
        double born = 0.0;
    };
    struct Impact {
        math::Vector3 position{0.0f};
        /// Unit normal of the surface (towards the shooter for a soldier), the way the puff flies.
        math::Vector3 normal{0.0f, 1.0f, 0.0f};
        ImpactKind kind = ImpactKind::Dust;
        double born = 0.0;
    };
    struct Casing {
        /// Where it left the gun, world metres, and how fast it flew from there, metres per second.
        math::Vector3 position{0.0f};
        math::Vector3 velocity{0.0f};
        double born = 0.0;
    };

    explicit Effects(engine::World& world) : world(world) {}

    /// The world's effects, added on first use.
    static Effects& Of(engine::World& world) {
        if (auto* e = world.GetService<Effects>()) return *e;
        return world.SetService(std::make_unique<Effects>(world));
    }

    /// A flash at a gun's muzzle, world metres, `size` metres wide at its brightest (a gun held in
    /// view, a few decimetres from the eye, wants a smaller one than an NPC's across the room).
    void AddMuzzleFlash(const math::Vector3& position, float size = 0.4f) {
        if (!Finite(position) || !std::isfinite(size) || !(size > 0.0f)) {
            world.log.Error(
                "render: muzzle flash refused: its position is not finite or its size not above 0");
            return;
        }
        Push(flashes, Flash{position, size, Now()}, kMaxFlashes);
    }
    /// A mark where a shot hit, world metres, lying against the surface with unit `normal` (any
    /// length, normalised here).
    void AddHitMark(const math::Vector3& position, const math::Vector3& normal) {
        const std::optional<math::Vector3> n = Unit(normal);
        if (!Finite(position) || !n) {
            world.log.Error(
                "render: hit mark refused: its position or normal is not finite, or the normal is zero");
            return;
        }
        Push(marks, Mark{position, *n, Now()}, kMaxMarks);
    }

    /// A puff where a shot struck, against a surface with `normal` (any length, normalised here).
    void AddImpact(const math::Vector3& position, const math::Vector3& normal, ImpactKind kind) {
        const std::optional<math::Vector3> n = Unit(normal);
        if (!Finite(position) || !n) {
            world.log.Error(
                "render: impact refused: its position or normal is not finite, or the normal is zero");
            return;
        }
        Push(impacts, Impact{position, *n, kind, Now()}, kMaxImpacts);
    }
    /// A spent case thrown from `position` at `velocity`; it falls for `kCasingSeconds`.
    void AddCasing(const math::Vector3& position, const math::Vector3& velocity) {
        if (!Finite(position) || !Finite(velocity)) {
            world.log.Error("render: casing refused: its position or velocity is not finite");
            return;
        }
        Push(casings, Casing{position, velocity, Now()}, kMaxCasings);
    }
    /// Where casing `c` is now: thrown and falling, no bounce.
    math::Vector3 CasingPosition(const Casing& c) const {
        const float t = float(std::clamp(Now() - c.born, 0.0, kCasingSeconds));
        return c.position + c.velocity * t - math::Vector3{0.0f, 0.5f * kCasingGravity * t * t, 0.0f};
    }
    /// Seconds since effect born at `born`, 0 for one from the future.
    double Age(double born) const { return std::max(0.0, Now() - born); }

    /// Strength 0..1 of an effect born at `born` and lasting `seconds`, now: 1 while fresh, falling
    /// to 0 over the last `fadeShare` of its life.
    double Strength(double born, double seconds, double fadeShare) const {
        const double age = Now() - born;
        if (age < 0.0) return 1.0;
        if (age >= seconds) return 0.0;
        const double fadeStart = seconds * (1.0 - fadeShare);
        return age <= fadeStart ? 1.0 : 1.0 - (age - fadeStart) / (seconds - fadeStart);
    }
    double FlashStrength(const Flash& f) const { return Strength(f.born, kFlashSeconds, 1.0); }
    double MarkStrength(const Mark& m) const { return Strength(m.born, kMarkSeconds, 1.0 / 3.0); }
    double ImpactStrength(const Impact& i) const { return Strength(i.born, kImpactSeconds, 1.0); }

    /// Drops what has faded out. The renderer calls it once per drawn frame.
    void Expire() {
        const double now = Now();
        std::erase_if(flashes, [&](const Flash& f) { return now - f.born >= kFlashSeconds; });
        std::erase_if(marks, [&](const Mark& m) { return now - m.born >= kMarkSeconds; });
        std::erase_if(impacts, [&](const Impact& i) { return now - i.born >= kImpactSeconds; });
        std::erase_if(casings, [&](const Casing& c) { return now - c.born >= kCasingSeconds; });
    }
    void Clear() {
        flashes.clear();
        marks.clear();
        impacts.clear();
        casings.clear();
    }

    const std::vector<Flash>& Flashes() const { return flashes; }
    const std::vector<Mark>& Marks() const { return marks; }
    const std::vector<Impact>& Impacts() const { return impacts; }
    const std::vector<Casing>& Casings() const { return casings; }

private:
    double Now() const { return world.time.RealTimeExact(); }
    static bool Finite(const math::Vector3& v) {
        return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
    }
    static std::optional<math::Vector3> Unit(const math::Vector3& v) {
        const float len = Finite(v) ? std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z) : 0.0f;
        if (!(len > 1e-6f)) return std::nullopt;
        return v / len;
    }
    template <class T>
    static void Push(std::vector<T>& list, T item, std::size_t cap) {
        if (list.size() >= cap) list.erase(list.begin());
        list.push_back(item);
    }

    engine::World& world;
    std::vector<Flash> flashes;
    std::vector<Mark> marks;
    std::vector<Impact> impacts;
    std::vector<Casing> casings;
};

}  // namespace render
