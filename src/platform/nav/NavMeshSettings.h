#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/FieldProblem.h"
#include "platform/nav/BakeSettings.h"

namespace engine {
class TypeRegistry;
}

namespace nav {

/// The bake settings a scene asks for, carried by any one object of the scene. When the running scene
/// holds one (active or not), NavService bakes the scene's mesh with these values over its own
/// defaults; without one it uses the defaults alone. Read at each bake: changing the fields later
/// takes effect at the next NavService::Rebake. Metres and degrees.
class NavMeshSettings : public engine::Component {
public:
    /// Band kept clear along walls and ledges, >= 0.
    float agentRadius = BakeSettings{}.agentRadius;
    /// Headroom an agent needs, > 0, spanning 3 to 255 cell heights.
    float agentHeight = BakeSettings{}.agentHeight;
    /// Highest step an agent walks up or down, >= 0 and below agentHeight.
    float agentMaxClimb = BakeSettings{}.agentMaxClimb;
    /// Steepest walkable slope, degrees in [0, 90).
    float agentMaxSlope = BakeSettings{}.agentMaxSlope;
    /// Horizontal voxel size, > 0 (bake time grows with its inverse square).
    float cellSize = BakeSettings{}.cellSize;
    /// Vertical voxel size, > 0.
    float cellHeight = BakeSettings{}.cellHeight;

    /// `base` with this component's six values written over it.
    BakeSettings Apply(const BakeSettings& base) const;

    /// Empty when the values can be baked with; otherwise the field at fault and why. Scene data with
    /// such a problem fails to load.
    engine::FieldProblem Problem() const;

    /// Registers the type as "NavMeshSettings" with its six fields.
    static void Register(engine::TypeRegistry& types);
};

}  // namespace nav
