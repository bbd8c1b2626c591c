#pragma once
#include <optional>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/math/Math.h"

namespace engine {
class TypeRegistry;
}

namespace kit {

/// An ordered list of waypoints for NPC patrols. The waypoints are objects whose positions are read
/// when asked, so a moved waypoint moves the route. Scene data gives the list ("waypoints"); left
/// empty, the route takes its own direct children in order when it wakes. Entries may be empty (a
/// content error the patrol treats as "no waypoint there").
class WaypointRoute : public engine::Component {
public:
    std::vector<engine::Ref<engine::GameObject>> waypoints;

    /// Number of entries, empty ones included.
    int Count() const { return int(waypoints.size()); }
    /// The waypoint at zero-based `index`; null when out of range, empty or destroyed.
    engine::GameObject* At(int index) const;
    /// Zero-based index of `waypoint` in the list, or -1.
    int IndexOf(const engine::GameObject* waypoint) const;
    /// World position of the waypoint at `index`, or nothing (see At).
    std::optional<math::Vector3> PositionAt(int index) const;
    /// Fills the list from the direct children, in order, when it is empty.
    void CollectChildren();

    static void Register(engine::TypeRegistry& types);

protected:
    void Awake() override { CollectChildren(); }
};

}  // namespace kit
