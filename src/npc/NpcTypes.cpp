#include "npc/NpcTypes.h"

#include "npc/AI.h"
#include "platform/kit/NpcKit.h"

namespace npc {

void RegisterNpc(engine::TypeRegistry& types) {
    kit::RegisterNpcKit(types);
    AI::Register(types);
}

}  // namespace npc
