#pragma once
// Internal to the navigation module: component types whose scene-data values are checked once the
// document is built, through the engine's checked fields.
#include "platform/engine/Reflect.h"
#include "platform/nav/FieldProblem.h"

namespace nav::detail {

using engine::AddCheckedField;
using engine::NewComponentType;

}  // namespace nav::detail
