#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>

#include "app/AppTypes.h"
#include "menus/MenuTypes.h"
#include "menus/common/CommonTypes.h"
#include "menus/overlay/OverlayTypes.h"
#include "mission/MissionTypes.h"
#include "npc/NpcTypes.h"
#include "platform/ads/AdsTypes.h"
#include "platform/anim/AnimTypes.h"
#include "platform/audio/Audio.h"
#include "platform/engine/Engine.h"
#include "platform/kit/KitTypes.h"
#include "platform/nav/NavTypes.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/render/RenderTypes.h"
#include "platform/ui/Ui.h"
#include "player/PlayerTypes.h"
#include "services/ServicesTypes.h"
#include "state/StateTypes.h"

namespace {

/// Every registered type with its number of fields and methods.
std::map<std::string, std::pair<std::size_t, std::size_t>> Shape(const engine::World& world) {
    std::map<std::string, std::pair<std::size_t, std::size_t>> shape;
    for (const std::string& name : world.types.Names()) {
        const engine::TypeInfo* info = world.types.Find(name);
        shape[name] = {info->fields.size(), info->methods.size()};
    }
    return shape;
}

struct Module {
    const char* name;
    void (*registerTypes)(engine::World&);
};

const Module kModules[] = {
    {"physics", physics::RegisterTypes},
    {"nav", nav::RegisterTypes},
    {"ads", ads::RegisterTypes},
    {"anim", anim::RegisterTypes},
    {"audio", audio::RegisterTypes},
    {"ui", ui::RegisterTypes},
    {"render", render::RegisterTypes},
    {"kit", kit::RegisterTypes},
    {"state", state::RegisterTypes},
    {"menus/overlay", menus::overlay::RegisterTypes},
    {"menus/common", menus::common::RegisterTypes},
    {"services", services::RegisterTypes},
    {"player", player::RegisterTypes},
    {"npc", npc::RegisterTypes},
    {"mission", mission::RegisterTypes},
    {"menus", menus::RegisterTypes},
};

}  // namespace

// Each module's registration on a world of its own gives exactly what the application's registers
// for those types: nothing left out of the game, and no field or method counted twice however many
// modules above pull a module in.
TEST(AppTypesTest, TheGameRegistersEveryModulesTypesOnce) {
    engine::World game;
    app::RegisterAllTypes(game);
    const auto all = Shape(game);
    app::RegisterAllTypes(game);
    EXPECT_EQ(Shape(game), all) << "a second registration added something";

    for (const Module& m : kModules) {
        SCOPED_TRACE(m.name);
        engine::World alone;
        m.registerTypes(alone);
        const auto own = Shape(alone);
        EXPECT_FALSE(own.empty());
        for (const auto& [name, counts] : own) {
            ASSERT_TRUE(all.count(name)) << name << " is registered by its module but not by the game";
            EXPECT_EQ(all.at(name), counts) << name << " differs between its module and the game";
        }
        m.registerTypes(alone);
        EXPECT_EQ(Shape(alone), own) << "registering the module twice added something";
    }
}

// A module registers what its own types stand on: the NPC behaviour alone loads a derived "AI" with
// the kit's base type, and the missions alone know the widgets and the game state they name.
TEST(AppTypesTest, AModuleRegistersWhatItNeedsFromBelow) {
    engine::World npcOnly;
    npc::RegisterTypes(npcOnly);
    const engine::TypeInfo* ai = npcOnly.types.Find("AI");
    ASSERT_NE(ai, nullptr);
    ASSERT_NE(ai->base, nullptr);
    EXPECT_EQ(ai->base->name, "NpcBrain");
    for (const char* below : {"NavMeshAgent", "AudioSource", "CapsuleCollider", "Animator", "CameraControl"})
        EXPECT_NE(npcOnly.types.Find(below), nullptr) << below;

    engine::World missionOnly;
    mission::RegisterTypes(missionOnly);
    for (const char* below : {"LevelManager", "Text", "Prefs", "LevelLoader", "LoadingScreenManager",
                              "AdsManager", "PopupHandler", "PlayerCharacter", "PlayerAutoMovement"})
        EXPECT_NE(missionOnly.types.Find(below), nullptr) << below;
}
