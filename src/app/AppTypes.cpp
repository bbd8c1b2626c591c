#include "app/AppTypes.h"

#include "app/DemoSpawner.h"
#include "app/DemoWalker.h"

namespace app {

void RegisterAllTypes(engine::TypeRegistry& types) {
    DemoWalker::Register(types);
    DemoSpawner::Register(types);
}

}  // namespace app
