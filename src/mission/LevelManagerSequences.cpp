// The timed sequences and popups that frame a mission: the covered start and the first-mission
// message, the cleared and failed end sequences, and the game-end message with its two links.
#include <cstdint>
#include <string>

#include "menus/common/AudioManager.h"
#include "menus/common/PopupHandler.h"
#include "menus/common/ScreenSupport.h"
#include "menus/overlay/LoadingScreenManager.h"
#include "mission/GameUI.h"
#include "mission/LevelClearScreen.h"
#include "mission/LevelFailScreen.h"
#include "mission/LevelManager.h"
#include "platform/device/Device.h"
#include "platform/kit/InputLocks.h"
#include "platform/kit/PlayerCharacter.h"
#include "player/PlayerAutoMovement.h"
#include "state/Level.h"
#include "state/LevelLoader.h"
#include "state/Prefs.h"

namespace mission {

namespace {

kit::InputLocks* LocksOf(const engine::Ref<kit::PlayerCharacter>& player) {
    return player ? player->Locks() : nullptr;
}

}  // namespace

// ------------------------------------------------------------------ start

engine::Co LevelManager::MissionStartCo() {
    if (menus::LoadingScreenManager* loading = menus::LoadingScreenManager::Instance())
        loading->ShowLoadingScreenFor(kStartCoverSeconds);
    else
        Fail("no LoadingScreenManager: the start is not covered");
    if (kit::InputLocks* locks = LocksOf(player))
        locks->SetEnabled(false);
    else
        Fail("the player has no InputLocks: its input stays on during the start");
    SetAimSensi();
    SetupWeapon();
    ApplyDifficulty();

    co_await engine::WaitSeconds(kStartCoverSeconds);

    if (kit::InputLocks* locks = LocksOf(player)) locks->SetEnabled(true);
    if (menus::AudioManager* audio = menus::AudioManager::Instance())
        audio->SetBGMusicVolume(inGameBGMusicVolume);
    else
        Fail("no AudioManager: the music keeps its volume");

    const state::Prefs* prefs = state::Prefs::Instance();
    if (prefs && !prefs->IsStartPopupShown()) {
        // Ends as soon as the message is up with time frozen, not when it is dismissed; the flag is
        // stored right then, so leaving the game with the message open does not bring it back.
        co_await ShowStartingMsgCo(kStartingMsgDelay);
        if (state::Prefs* p = state::Prefs::Instance()) p->SetIsStartPopupShown(true);
    }

    SelectWeapon();
    if (player::PlayerAutoMovement* walk = playerMovementController.Get()) walk->GoToNextDest(0.0f);
}

engine::Co LevelManager::ShowStartingMsgCo(float delay) {
    co_await engine::WaitSeconds(delay);
    ShowStartingMsg();
}

void LevelManager::ShowStartingMsg() {
    engine::World& w = world();
    w.time.SetTimeScale(0.0f);
    menus::PopupHandler* popup = MakePopup("the first-mission message");
    if (!popup) {
        // Without the message there would be no button to bring game time back.
        w.time.SetTimeScale(1.0f);
        return;
    }
    const engine::Ref<menus::PopupHandler> self(popup);
    menus::PopupHandler::Action gotIt = [self] {
        menus::PlayBtnSound();
        if (menus::PopupHandler* p = self.Get()) {
            engine::World& world = p->world();
            p->DestroyPopup();
            world.time.SetTimeScale(1.0f);
        }
    };
    popup->SetupPopup(startingInfoHeading, startingInfoMsg, std::move(gotIt), nullptr);
    popup->SetPositiveBtnTxt("GOT IT");
    popup->HideCloseBtn();
    // The message is modal, but the HUD's pause button stays usable under it (pausing and resuming
    // leave the message open).
    if (GameUI* hud = gameUI.Get())
        if (engine::Transform* pauseBtn = hud->transform().Find(kPauseBtnName))
            popup->LetTapsThrough(pauseBtn->gameObject());
}

// ------------------------------------------------------------------ end

engine::Co LevelManager::LevelClearScreenCo(float delay) {
    co_await engine::WaitSeconds(delay);
    ShowLevelClearScreen();
}

void LevelManager::ShowLevelClearScreen() {
    engine::World& w = world();
    w.time.SetTimeScale(0.0f);
    if (GameUI* hud = gameUI.Get()) hud->EnableUI(false);

    engine::GameObject* screen = nullptr;
    if (levelClearScreenTemplate)
        screen = w.Instantiate(levelClearScreenTemplate);
    else
        Fail("levelClearScreenTemplate is not set: no cleared screen");
    if (screen) {
        NameDifficulty(*screen);
        if (LevelClearScreen* clear = screen->GetComponent<LevelClearScreen>()) {
            const state::Prefs* prefs = state::Prefs::Instance();
            // The coins held before this mission: the credit has been made already.
            const std::int64_t before =
                std::int64_t(prefs ? prefs->CurrentCash() : 0) - levelClearCash - headshotCash;
            clear->SetTotalCashTxt(std::to_string(before));
            const int perHeadshot = currentLevelInfo ? currentLevelInfo->rewardPerHeadshot : 0;
            // The number of paid headshots; with no reward per headshot none can be counted.
            const int headshots = perHeadshot != 0 ? int(std::int64_t(headshotCash) / perHeadshot) : 0;
            clear->SetRewards(levelClearCash, headshotCash, headshots, prefs ? prefs->CurrentCash() : 0);
        } else {
            Fail("the cleared-screen template has no LevelClearScreen: its texts stay unwritten");
        }
    }

    state::LevelLoader* loader = state::LevelLoader::Instance();
    if (loader) {
        loader->ClearCurrentLevel();
        loader->UnlockNextLevel();
    } else {
        Fail("no LevelLoader: the level is not stored as cleared");
    }
    if (menus::AudioManager* audio = menus::AudioManager::Instance()) audio->SetBGMusicVolume(1.0f);

    // Counted after the clear above, so clearing the last uncleared level shows the message at once.
    if (loader && loader->LevelsCleared() == loader->totalLevels) {
        state::Prefs* prefs = state::Prefs::Instance();
        if (prefs && !prefs->IsGameEndPopupShown()) {
            ShowGameEndMsg();
            prefs->SetIsGameEndPopupShown(true);
        }
    }
    ShowAd();
}

engine::Co LevelManager::LevelFailScreenCo(std::string reason, float delay) {
    co_await engine::WaitSeconds(delay);
    ShowLevelFailScreen(reason);
}

void LevelManager::ShowLevelFailScreen(const std::string& reason) {
    engine::World& w = world();
    w.time.SetTimeScale(0.0f);
    if (GameUI* hud = gameUI.Get()) hud->EnableUI(false);

    engine::GameObject* screen = nullptr;
    if (levelFailScreenTemplate)
        screen = w.Instantiate(levelFailScreenTemplate);
    else
        Fail("levelFailScreenTemplate is not set: no failed screen");
    if (screen) {
        NameDifficulty(*screen);
        if (LevelFailScreen* failed = screen->GetComponent<LevelFailScreen>())
            failed->SetReasonTxt(reason);
        else
            Fail("the failed-screen template has no LevelFailScreen: its reason stays unwritten");
    }

    if (menus::AudioManager* audio = menus::AudioManager::Instance()) audio->SetBGMusicVolume(1.0f);
    ShowAd();
}

// ------------------------------------------------------------------ game-end message

void LevelManager::ShowGameEndMsg() {
    // Made after the cleared screen, so it lies over it.
    menus::PopupHandler* popup = MakePopup("the game-end message");
    if (!popup) return;
    const engine::Ref<menus::PopupHandler> self(popup);
    const engine::Ref<LevelManager> owner(this);
    menus::PopupHandler::Action moreGames = [owner] {
        menus::PlayBtnSound();
        if (LevelManager* m = owner.Get()) m->OpenMoreGamesLink();
    };
    menus::PopupHandler::Action rateUs = [owner] {
        menus::PlayBtnSound();
        if (LevelManager* m = owner.Get()) m->OpenStorePage();
    };
    menus::PopupHandler::Action close = [self] {
        menus::PlayBtnSound();
        if (menus::PopupHandler* p = self.Get()) p->DestroyPopup();
    };
    popup->SetupPopup(gameEndHeading, gameEndMsg, std::move(moreGames), std::move(rateUs));
    popup->SetPositiveBtnTxt("MORE GAMES");
    popup->SetNegativeBtnTxt("RATE US");
    // The close button keeps the visibility it has in the template.
    popup->SetCloseBtnAction(std::move(close));
}

void LevelManager::OpenMoreGamesLink() {
    if (device::Device* dev = world().GetService<device::Device>())
        dev->OpenURL(moreGamesLink);  // a bad address is refused there, with its own error line
    else
        Fail("no device service: the more-games link cannot be opened");
}

void LevelManager::OpenStorePage() {
    if (device::Device* dev = world().GetService<device::Device>())
        dev->OpenStorePage();
    else
        Fail("no device service: the store page cannot be opened");
}

menus::PopupHandler* LevelManager::MakePopup(const char* what) {
    if (!popupTemplate) {
        Fail(std::string("popupTemplate is not set: no popup for ") + what);
        return nullptr;
    }
    engine::GameObject* go = world().Instantiate(popupTemplate);
    if (!go) return nullptr;  // the engine has said why
    menus::PopupHandler* popup = go->GetComponent<menus::PopupHandler>();
    if (!popup) {
        Fail(std::string("the popup template has no PopupHandler: no popup for ") + what);
        world().Destroy(go);
    }
    return popup;
}

}  // namespace mission
