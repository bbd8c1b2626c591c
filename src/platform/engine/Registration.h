#pragma once
#include <set>
#include <string>

#include "platform/engine/World.h"

namespace engine {

/// The modules whose types a world has registered. Each module that has types registers them with its
/// one `RegisterTypes(engine::World&)` (`physics::RegisterTypes`, `npc::RegisterTypes`, ...), which
/// first calls those of the modules below it that it needs; the application (`app::RegisterAllTypes`),
/// the test fixtures and the benchmarks call those, never lists of types.
class RegisteredModules : public Service {
public:
    std::set<std::string> names;
};

/// True the first time `module` asks in `world`: a module's `RegisterTypes` returns at once otherwise,
/// so calling it again (directly, or through several modules above it) adds nothing.
inline bool FirstRegistration(World& world, const std::string& module) {
    RegisteredModules* done = world.GetService<RegisteredModules>();
    if (!done) done = &world.SetService(std::make_unique<RegisteredModules>());
    return done->names.insert(module).second;
}

}  // namespace engine
