#pragma once
// A fresh world with a settings store in a temporary SQLite file and the state types registered.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "menus/overlay/LoadingScreenManager.h"
#include "platform/engine/Engine.h"
#include "platform/settings/SettingsService.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/render/Registration.h"
#include "platform/ui/Ui.h"
#include "services/AdsManager.h"
#include "state/LevelLoader.h"
#include "state/LevelsInfo.h"
#include "state/Prefs.h"
#include "state/WeaponsInfo.h"

namespace state_test {

class StateTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("mfps-state-" + std::to_string(::getpid()) + "-" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(dir);
        MakeWorld();
    }
    void TearDown() override {
        world.reset();
        std::filesystem::remove_all(dir);
    }
    /// A new world on the same settings file, as after a restart of the game.
    void MakeWorld() {
        world.reset();
        world = std::make_unique<engine::World>();
        world->log.SetEcho(false);
        world->log.SetCapture(true);
        ui::Install(*world);  // the weapon records name their pictures
        physics::RegisterPhysicsTypes(world->types);  // and their models, made of box shapes
        render::RegisterRender(world->types);         // with the colour and material of each box
        state::Prefs::Register(world->types);
        state::LevelLoader::Register(world->types);
        state::Level::Register(world->types);
        state::Weapon::Register(world->types);
        state::LevelsInfo::Register(world->types);
        state::WeaponsInfo::Register(world->types);
        menus::LoadingScreenManager::Register(world->types);
        services::AdsManager::Register(world->types);
        settings::SettingsService::Install(*world, (dir / "settings.db").string());
    }
    settings::SettingsStore& Store() { return world->GetService<settings::SettingsService>()->Store(); }
    /// An object carrying a fresh Prefs, woken at once.
    state::Prefs* AddPrefs(float defaultSensi = 0.5f) {
        auto* go = world->CreateGameObject("Prefs");
        go->SetActive(false);
        auto* p = go->AddComponent<state::Prefs>();
        p->defaultSensi = defaultSensi;
        go->SetActive(true);
        return p;
    }

    std::filesystem::path dir;
    std::unique_ptr<engine::World> world;
};

}  // namespace state_test
