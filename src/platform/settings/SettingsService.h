#pragma once
#include <memory>

#include "platform/engine/World.h"
#include "platform/settings/SettingsStore.h"

namespace settings {

/// The world's settings store, kept as a platform service so game code reaches it from any component.
class SettingsService : public engine::Service {
public:
    explicit SettingsService(std::unique_ptr<SettingsStore> s) : store(std::move(s)) {}
    SettingsStore& Store() { return *store; }

    /// Opens the store at `path` with its problems reported to the world's log, and keeps it.
    static SettingsService& Install(engine::World& world, const std::string& path) {
        engine::World* w = &world;
        auto s = SettingsStore::Open(path, [w](const std::string& line) { w->log.Error(line); });
        return world.SetService(std::make_unique<SettingsService>(std::move(s)));
    }

private:
    std::unique_ptr<SettingsStore> store;
};

}  // namespace settings
