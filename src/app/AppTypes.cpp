#include "app/AppTypes.h"

#include "app/Autopilot.h"
#include "app/DemoSpawner.h"
#include "app/DemoWalker.h"
#include "menus/common/AudioManager.h"
#include "menus/overlay/LoadingScreenManager.h"
#include "menus/overlay/ReminderToast.h"
#include "platform/ads/ConsentButton.h"
#include "platform/anim/AnimTypes.h"
#include "platform/audio/Audio.h"
#include "menus/MenuTypes.h"
#include "menus/common/PopupHandler.h"
#include "mission/Controls.h"
#include "npc/NpcTypes.h"
#include "mission/CombatCues.h"
#include "mission/GameUI.h"
#include "mission/LevelManager.h"
#include "mission/LevelClearScreen.h"
#include "mission/LevelFailScreen.h"
#include "mission/PauseScreen.h"
#include "player/PlayerTypes.h"
#include "platform/kit/NpcKit.h"
#include "platform/kit/PlayerKit.h"
#include "platform/nav/NavTypes.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/render/Registration.h"
#include "platform/ui/Ui.h"
#include "services/AdsManager.h"
#include "services/sdk/CrossPromotion.h"
#include "services/sdk/NotificationsManager.h"
#include "services/sdk/RewardedAdButton.h"
#include "state/LevelLoader.h"
#include "state/LevelsInfo.h"
#include "state/Prefs.h"
#include "state/WeaponsInfo.h"

namespace app {

void RegisterAllTypes(engine::World& world) {
    engine::TypeRegistry& types = world.types;
    audio::Register(world);
    anim::RegisterTypes(types);
    physics::RegisterPhysicsTypes(types);
    nav::RegisterNavTypes(types);
    ui::Install(world);
    render::RegisterRender(types);  // camera lenses and shape colours are scene data headless too
    kit::RegisterNpcKit(types);
    kit::RegisterPlayerKit(types);
    mission::Controls::Register(types);
    npc::RegisterNpc(types);
    menus::PopupHandler::Register(types);
    menus::RegisterMenus(types);
    mission::GameUI::Register(types);
    mission::CombatCues::Register(types);
    mission::LevelManager::Register(types);
    mission::PauseScreen::Register(types);
    mission::LevelClearScreen::Register(types);
    mission::LevelFailScreen::Register(types);
    player::RegisterPlayer(types);
    // Assets before the components whose fields refer to them.
    state::Weapon::Register(types);
    state::Level::Register(types);
    state::LevelsInfo::Register(types);
    state::WeaponsInfo::Register(types);
    state::Prefs::Register(types);
    state::LevelLoader::Register(types);
    menus::LoadingScreenManager::Register(types);
    menus::ReminderToast::Register(types);
    menus::AudioManager::Register(types);
    services::AdsManager::Register(types);
    VantrelSDK::Ads::RewardedAdButton::Register(types);
    ads::ConsentButton::Register(types);
    VantrelSDK::CrossPromotion::CrossPromotion::Register(types);
    VantrelSDK::Notifications::NotificationsManager::Register(types);
    Autopilot::Register(types);
    DemoWalker::Register(types);
    DemoSpawner::Register(types);
}

}  // namespace app
