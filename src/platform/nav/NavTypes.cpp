#include "platform/nav/NavTypes.h"

#include "platform/nav/NavMeshAgent.h"
#include "platform/nav/NavMeshSettings.h"

namespace nav {

void RegisterNavTypes(engine::TypeRegistry& types) {
    NavMeshSettings::Register(types);
    NavMeshAgent::Register(types);
}

}  // namespace nav
