#pragma once
// A fresh world with a settings store in a temporary SQLite file and the state types registered.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "menus/overlay/LoadingScreenManager.h"
#include "menus/overlay/OverlayTypes.h"
#include "platform/engine/Engine.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/render/RenderTypes.h"
#include "platform/settings/SettingsService.h"
#include "platform/ui/Ui.h"
#include "services/AdsManager.h"
#include "services/ServicesTypes.h"
#include "state/LevelLoader.h"
#include "state/LevelsInfo.h"
#include "state/Prefs.h"
#include "state/WeaponsInfo.h"
#include "support/TempDir.h"

namespace state_test {

class StateTest : public ::testing::Test {
protected:
    void SetUp() override { MakeWorld(); }
    void TearDown() override { world.reset(); }
    /// A new world on the same settings file, as after a restart of the game.
    void MakeWorld() {
        world.reset();
        world = std::make_unique<engine::World>();
        world->log.SetEcho(false);
        world->log.SetCapture(true);
        ui::Install(*world);            // the weapon records name their pictures
        render::RegisterTypes(*world);  // and their models: boxes with a colour and material each
        menus::overlay::RegisterTypes(*world);
        services::RegisterTypes(*world);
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

    testsupport::TempDir tmp{"state"};
    const std::filesystem::path dir = tmp.path;
    std::unique_ptr<engine::World> world;
};

}  // namespace state_test
