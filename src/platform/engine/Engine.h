#pragma once
// Everything a component needs from the engine core.
#include "platform/engine/Asset.h"
#include "platform/engine/Co.h"
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Template.h"
#include "platform/engine/Transform.h"
#include "platform/engine/World.h"
