#pragma once
#include "platform/engine/FieldProblem.h"

namespace nav {

/// What is wrong with a component's or asset's settings (the engine's record).
using FieldProblem = engine::FieldProblem;

}  // namespace nav
