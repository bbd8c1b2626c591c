#pragma once
// Internal to the physics module: collider and mesh types whose scene-data fields are checked as a
// whole once the document is read (a mesh index is only out of range once both the vertices and the
// indices are known), through the engine's checked fields.
#include "platform/engine/Reflect.h"
#include "platform/physics/FieldProblem.h"

namespace physics::detail {

using engine::AddCheckedField;
using engine::NewAssetType;
using engine::NewComponentType;

}  // namespace physics::detail
