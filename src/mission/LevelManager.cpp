#include "mission/LevelManager.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "menus/common/AudioManager.h"
#include "menus/overlay/LoadingScreenManager.h"
#include "mission/GameUI.h"
#include "platform/engine/Reflect.h"
#include "platform/kit/Faction.h"
#include "platform/kit/GunComponent.h"
#include "platform/kit/InputLocks.h"
#include "platform/kit/LookController.h"
#include "platform/kit/NpcBrain.h"
#include "platform/kit/NpcRoster.h"
#include "platform/kit/PlayerArsenal.h"
#include "platform/kit/PlayerCharacter.h"
#include "platform/kit/SightsZoom.h"
#include "platform/kit/SpawnTrigger.h"
#include "platform/ui/Text.h"
#include "player/PlayerAutoMovement.h"
#include "player/SceneLookup.h"
#include "services/AdsManager.h"
#include "state/LevelLoader.h"
#include "state/LevelsInfo.h"
#include "state/Prefs.h"
#include "state/WeaponsInfo.h"

namespace mission {

kit::PlayerCharacter* LevelManager::Player() const {
    return player.Get();
}
GameUI* LevelManager::GameUi() const {
    return gameUI.Get();
}

namespace {

/// Coins are 32-bit; sums beyond the range stop at its end instead of wrapping.
int SaturatingAdd(std::int64_t a, std::int64_t b) {
    const std::int64_t sum = a + b;
    return int(
        std::clamp<std::int64_t>(sum, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

/// True when `go` and every ancestor have their own active flag set: active now, or about to be
/// while its scene is being woken.
bool ActiveChain(const engine::GameObject& go) {
    if (go.IsPendingDestroy() || !go.GetScene()) return false;
    for (const engine::Transform* t = &go.transform(); t; t = t->Parent())
        if (!t->gameObject().ActiveSelf()) return false;
    return true;
}

}  // namespace

void LevelManager::Register(engine::TypeRegistry& types) {
    engine::RegisterComponent<LevelManager>(types, "LevelManager")
        .Field("levelClearScreenTemplate", &LevelManager::levelClearScreenTemplate)
        .Field("levelFailScreenTemplate", &LevelManager::levelFailScreenTemplate)
        .Field("popupTemplate", &LevelManager::popupTemplate)
        .Field("startingInfoHeading", &LevelManager::startingInfoHeading)
        .Field("startingInfoMsg", &LevelManager::startingInfoMsg)
        .Field("gameEndHeading", &LevelManager::gameEndHeading)
        .Field("gameEndMsg", &LevelManager::gameEndMsg)
        .Field("inGameBGMusicVolume", &LevelManager::inGameBGMusicVolume)
        .Field("moreGamesLink", &LevelManager::moreGamesLink);
}

void LevelManager::Fail(const std::string& what) const {
    world().log.Error(gameObject().Path() + ": LevelManager: " + what);
}

// ------------------------------------------------------------------ activation

void LevelManager::Awake() {
    engine::World& w = world();

    if (engine::GameObject* go = player::FindSceneObject(w, k_playerObjectName))
        player = go->GetComponent<kit::PlayerCharacter>();
    if (!player)
        Fail(std::string("no PlayerCharacter on a scene object named \"") + k_playerObjectName +
             "\": the player can neither be prepared nor watched");

    playerMovementController = GetComponent<player::PlayerAutoMovement>();
    if (!playerMovementController) Fail("no PlayerAutoMovement on this object: the player will not walk");

    spawnTriggers = GetSpawnTriggers();
    if (spawnTriggers.empty())
        Fail(std::string("no SpawnTrigger among the direct children of \"") + k_playerWaypointsName +
             "\": NPC deaths are counted but the mission cannot be cleared");
    for (std::size_t i = 0; i < spawnTriggers.size(); ++i)
        if (spawnTriggers[i]->WaveSize() == 0)
            Fail("wave #" + std::to_string(i) + " (" + spawnTriggers[i]->gameObject().Path() +
                 ") lists no NPCs: it can never be completed");

    // The wave NPCs are still shown here: their triggers hide them only when the scene starts.
    npcAIs.clear();
    for (kit::NpcBrain* brain : w.FindObjectsOfType<kit::NpcBrain>(true))
        if (ActiveChain(brain->gameObject())) npcAIs.emplace_back(brain);

    if (engine::GameObject* go = player::FindSceneObject(w, k_gameUIObjectName))
        gameUI = go->GetComponent<GameUI>();
    if (!gameUI)
        Fail(std::string("no GameUI on a scene object named \"") + k_gameUIObjectName +
             "\": the HUD will stay up over the result screen");

    levelsInfo = w.resources.Load<state::LevelsInfo>(state::LevelsInfo::kResourcePath);
    if (!levelsInfo) Fail(std::string("no level catalogue at \"") + state::LevelsInfo::kResourcePath + "\"");
    weaponsInfo = w.resources.Load<state::WeaponsInfo>(state::WeaponsInfo::kResourcePath);
    if (!weaponsInfo)
        Fail(std::string("no weapon catalogue at \"") + state::WeaponsInfo::kResourcePath + "\"");

    // The long-lived managers may sit later in this scene and not be woken yet; then both steps wait
    // for the start, when every object of the scene has been woken.
    if (state::LevelLoader::Instance())
        FindCurrentLevel();
    else
        levelLookupPending = true;
    if (services::AdsManager* ads = services::AdsManager::Instance())
        ads->HideBanner();
    else
        bannerPending = true;
}

std::vector<engine::Ref<kit::SpawnTrigger>> LevelManager::GetSpawnTriggers() const {
    std::vector<engine::Ref<kit::SpawnTrigger>> triggers;
    engine::GameObject* root = player::FindSceneObject(world(), k_playerWaypointsName);
    if (!root) return triggers;
    const engine::Transform& tr = root->transform();
    for (int i = 0; i < tr.ChildCount(); ++i)
        if (kit::SpawnTrigger* t = tr.GetChild(i)->gameObject().GetComponent<kit::SpawnTrigger>())
            triggers.emplace_back(t);
    return triggers;
}

void LevelManager::FindCurrentLevel() {
    levelLookupPending = false;
    currentLevelInfo = nullptr;
    const state::LevelLoader* loader = state::LevelLoader::Instance();
    if (!loader) {
        Fail("no LevelLoader: the running level is unknown, so the mission pays no coins");
        return;
    }
    if (!levelsInfo) return;  // already reported
    const int sceneNumber = world().ActiveSceneIndex();
    const int levelIdx = sceneNumber - loader->firstLevelIndex;
    const int count = int(levelsInfo->levels.size());
    if (levelIdx < 0 || levelIdx >= count) {
        Fail("scene number " + std::to_string(sceneNumber) + " minus firstLevelIndex " +
             std::to_string(loader->firstLevelIndex) + " gives level index " + std::to_string(levelIdx) +
             ", outside the level catalogue of " + std::to_string(count) +
             " levels: the mission pays no coins");
        return;
    }
    currentLevelInfo = levelsInfo->levels[std::size_t(levelIdx)];
    if (!currentLevelInfo)
        Fail("entry " + std::to_string(levelIdx) +
             " of the level catalogue is empty: the mission pays no coins");
}

void LevelManager::OnEnable() {
    if (kit::PlayerCharacter* pc = player.Get()) pc->Died.Add(this, &LevelManager::OnPlayerDied);
    SubscribeAmmoFinish();
    SubscribeNPCDeath();
    if (kit::PlayerCharacter* pc = player.Get())
        pc->HeadshotDelivered.Add(this, &LevelManager::OnHeadshotDelivered);
    // Added once only: a second pair would credit the coins twice.
    if (!ownEventsSubscribed) {
        MissionCleared.Add(this, &LevelManager::OnMissionCleared);
        MissionFailed.Add(this, &LevelManager::OnMissionFailed);
        ownEventsSubscribed = true;
    }
}

void LevelManager::OnDisable() {
    if (kit::PlayerCharacter* pc = player.Get()) pc->Died.Remove(this, &LevelManager::OnPlayerDied);
    UnsubscribeAmmoFinish();
    UnsubscribeNPCDeath();
    if (kit::PlayerCharacter* pc = player.Get())
        pc->HeadshotDelivered.Remove(this, &LevelManager::OnHeadshotDelivered);
}

void LevelManager::OnDestroy() {
    if (menus::AudioManager* audio = menus::AudioManager::Instance()) audio->SetBGMusicVolume(1.0f);
}

void LevelManager::SubscribeAmmoFinish() {
    UnsubscribeAmmoFinish();
    // The selected weapon is stored in Prefs; when the store sits later in this scene and is not
    // woken yet, the subscription is made at the start instead.
    ammoSubscriptionPending = !state::Prefs::Instance();
    if (ammoSubscriptionPending) return;
    // Every gun of the set is watched, so that the mission fails once nothing the player carries has
    // a round left, whichever gun ran dry last. Without a gun for the selected weapon nothing is.
    if (!SelectedGun()) return;
    const kit::PlayerArsenal* arsenal = Arsenal();
    for (const auto& ref : arsenal->weaponOrder)
        if (const engine::GameObject* go = ref.Get())
            if (kit::GunComponent* gun = go->GetComponent<kit::GunComponent>()) {
                gun->AmmoFinished.Add(this, &LevelManager::OnAmmoFinished);
                ammoFinishGuns.emplace_back(gun);
            }
}

void LevelManager::UnsubscribeAmmoFinish() {
    ammoSubscriptionPending = false;
    for (const auto& ref : ammoFinishGuns)
        if (kit::GunComponent* gun = ref.Get()) gun->AmmoFinished.Remove(this, &LevelManager::OnAmmoFinished);
    ammoFinishGuns.clear();
}

void LevelManager::SubscribeNPCDeath() {
    for (const auto& ref : npcAIs)
        if (kit::NpcBrain* npc = ref.Get()) npc->Died.Add(this, &LevelManager::OnNPCDied);
}

void LevelManager::UnsubscribeNPCDeath() {
    for (const auto& ref : npcAIs)
        if (kit::NpcBrain* npc = ref.Get()) npc->Died.Remove(this, &LevelManager::OnNPCDied);
}

void LevelManager::Start() {
    if (levelLookupPending) FindCurrentLevel();
    if (ammoSubscriptionPending) {
        if (state::Prefs::Instance())
            SubscribeAmmoFinish();
        else
            SelectedWeaponRecord();  // says why there is no subscription
    }
    if (bannerPending) {
        bannerPending = false;
        if (services::AdsManager* ads = services::AdsManager::Instance())
            ads->HideBanner();
        else
            Fail("no AdsManager: the banner cannot be hidden");
    }
    StartCoroutine(MissionStartCo());
}

// ------------------------------------------------------------------ the player's weapon

kit::PlayerArsenal* LevelManager::Arsenal() const {
    const kit::PlayerCharacter* pc = player.Get();
    if (!pc) return nullptr;
    if (kit::PlayerArsenal* a = pc->Arsenal()) return a;
    // The player character finds its set when woken; before that, look where it will.
    const engine::GameObject* root = pc->weaponObj ? pc->weaponObj.Get() : &pc->gameObject();
    return root->GetComponentInChildren<kit::PlayerArsenal>(true);
}

kit::GunComponent* LevelManager::GetWeaponGun(const std::string& name) const {
    const kit::PlayerArsenal* arsenal = Arsenal();
    if (!arsenal) return nullptr;
    for (const auto& ref : arsenal->weaponOrder) {
        const engine::GameObject* go = ref.Get();
        if (go && go->Name() == name) return go->GetComponent<kit::GunComponent>();
    }
    return nullptr;
}

const state::Weapon* LevelManager::SelectedWeaponRecord() {
    const state::Prefs* prefs = state::Prefs::Instance();
    if (!weaponsInfo) return nullptr;  // reported when woken
    std::string problem;
    const state::Weapon* w = nullptr;
    if (!prefs) {
        problem = "no Prefs: the selected weapon is unknown";
    } else {
        const int n = prefs->SelectedWeapon();
        const int count = int(weaponsInfo->weapons.size());
        if (n < 0 || n >= count)
            problem = "the selected weapon number " + std::to_string(n) +
                      " is outside the weapon catalogue of " + std::to_string(count) + " weapons";
        else if (!(w = weaponsInfo->weapons[std::size_t(n)]))
            problem = "entry " + std::to_string(n) + " of the weapon catalogue is empty";
    }
    if (!problem.empty() && !weaponProblemReported) {
        weaponProblemReported = true;
        Fail(problem + ": the gun keeps its scene values and the mission cannot fail for lack of ammunition");
    }
    return w;
}

kit::GunComponent* LevelManager::SelectedGun() {
    const state::Weapon* w = SelectedWeaponRecord();
    return w ? GetWeaponGun(w->Name()) : nullptr;
}

void LevelManager::SetAimSensi() {
    const state::Prefs* prefs = state::Prefs::Instance();
    kit::LookController* look = player ? player->Look() : nullptr;
    if (!prefs || !look) {
        Fail(std::string("cannot set the look sensitivity: no ") +
             (prefs ? "LookController on the player" : "Prefs"));
        return;
    }
    look->touchSensitivity = prefs->AimSensitivity();
    look->ReinitSensitivity();
    // The player's other look settings come with the sensitivity.
    look->invertY = prefs->IsLookInverted();
    look->aimAssist = kit::AimAssist(int(prefs->GetAimAssist()));
    look->aimAssistMouse = prefs->IsAimAssistOnMouse();
    if (kit::SightsZoom* sights = player->GetComponent<kit::SightsZoom>())
        sights->SetDefaultFov(float(prefs->FieldOfView()));
}

void LevelManager::ApplyDifficulty() {
    if (const state::Prefs* prefs = state::Prefs::Instance()) difficulty = prefs->GetDifficulty();
    const state::DifficultyScale s = state::ScaleOf(difficulty);
    if (kit::NpcRoster* roster = kit::NpcRoster::Find(world())) {
        roster->inaccuracyScale = s.inaccuracy;
        roster->reactionScale = s.reaction;
        roster->playerDamageScale = s.damageToPlayer;
    }
}

void LevelManager::NameDifficulty(engine::GameObject& screen) const {
    const engine::Transform* t = screen.transform().Find("Panel/DifficultyTxt");
    ui::Text* text = t ? t->gameObject().GetComponent<ui::Text>() : nullptr;
    if (!text) return;
    text->text = "DIFFICULTY: " + state::ShownName(state::NameOf(difficulty));
}

void LevelManager::SetupWeapon() {
    const state::Weapon* w = SelectedWeaponRecord();
    kit::GunComponent* gun = w ? GetWeaponGun(w->Name()) : nullptr;
    // The player carries the weapon brought into the mission and nothing else: the set lists every
    // gun of the game, owned or not. Without a gun for it, the one the scene hands out.
    if (kit::PlayerArsenal* arsenal = Arsenal())
        arsenal->SetCarried({gun ? gun->weaponNumber : arsenal->currentWeapon});
    if (!gun) return;
    gun->SetBulletsLeft(w->magazineSize);
    gun->bulletsPerClip = w->magazineSize;
    gun->bulletsToReload = w->magazineSize;
    gun->SetAmmo(w->ammo);
    // Truncated towards zero (37.9 hits for 37); kept within the integer range.
    double damage = std::trunc(double(w->damage));
    if (!std::isfinite(damage)) {
        Fail("weapon \"" + w->Name() + "\" has a damage that is not a number; the gun does 0");
        damage = 0.0;
    }
    gun->damage = int(
        std::clamp(damage, double(std::numeric_limits<int>::min()), double(std::numeric_limits<int>::max())));
    gun->inaccuracy = w->inaccuracy;
}

void LevelManager::SelectWeapon() {
    kit::GunComponent* gun = SelectedGun();
    kit::PlayerArsenal* arsenal = Arsenal();
    if (!gun || !arsenal) return;
    StartCoroutine(arsenal->SelectWeaponCo(gun->weaponNumber));
}

// ------------------------------------------------------------------ counting and concluding

void LevelManager::OnNPCDied(kit::NpcBrain*, const engine::EventArgs&) {
    ++enemiesKilled;
    ++currentWaveEnemiesKilled;
    if (waveCounter < 0 || waveCounter >= int(spawnTriggers.size())) return;  // no waves: reported when woken
    const kit::SpawnTrigger* wave = spawnTriggers[std::size_t(waveCounter)].Get();
    if (!wave) {
        Fail("the trigger of wave #" + std::to_string(waveCounter) + " is gone: its size is unknown");
        return;
    }
    if (currentWaveEnemiesKilled != wave->WaveSize()) return;
    world().log.Line("Wave #" + std::to_string(waveCounter) + " cleared");
    if (waveCounter < int(spawnTriggers.size()) - 1) {
        const float heal = state::ScaleOf(difficulty).healBetweenWaves;
        if (kit::PlayerCharacter* pc = player.Get(); pc && heal > 0.0f && pc->HitPoints() > 0.0f)
            pc->HealPlayer(heal);
        ++waveCounter;
        currentWaveEnemiesKilled = 0;
        if (player::PlayerAutoMovement* walk = playerMovementController.Get())
            walk->GoToNextDest(kNextWaveDelay);
    } else {
        ConcludeMission(true, LevelConclusion::ALL_ENEMIES_KILLED);
    }
}

void LevelManager::OnHeadshotDelivered(kit::NpcBrain* sender, const engine::EventArgs&) {
    if (!sender || sender->factionNum != kit::kEnemyFaction || !currentLevelInfo) return;
    // The coins were stored when the mission ended; a headshot on a straggler after that (a hunter
    // still about in the last seconds) would show on the result screen but never be paid.
    if (missionConcluded) return;
    headshotCash = SaturatingAdd(headshotCash, currentLevelInfo->rewardPerHeadshot);
}

void LevelManager::OnPlayerDied(kit::PlayerCharacter*, const engine::EventArgs&) {
    ConcludeMission(false, LevelConclusion::PLAYER_DIED);
}

void LevelManager::OnAmmoFinished(kit::GunComponent*, const engine::EventArgs&) {
    // Out of ammunition only when no carried gun has a round left, in its magazine or in reserve.
    if (const kit::PlayerArsenal* arsenal = Arsenal())
        for (const kit::GunComponent* gun : arsenal->CarriedGuns())
            if (gun->BulletsLeft() > 0 || gun->Ammo() > 0) return;
    ConcludeMission(false, LevelConclusion::OUT_OF_AMMO);
}

void LevelManager::ConcludeMission(bool clear, LevelConclusion conclusion) {
    if (missionConcluded) return;
    // Set before the handlers run: a handler that sets off another conclusion (a death inside the
    // credit, say) must find the mission concluded, or both events would be raised.
    missionConcluded = true;
    if (clear)
        MissionCleared.Raise(conclusion);
    else
        MissionFailed.Raise(conclusion);
}

void LevelManager::OnMissionCleared(LevelConclusion, const engine::EventArgs&) {
    if (currentLevelInfo) levelClearCash = SaturatingAdd(levelClearCash, currentLevelInfo->clearReward);
    if (state::Prefs* prefs = state::Prefs::Instance()) {
        const int stored = prefs->CurrentCash();
        prefs->SetCurrentCash(SaturatingAdd(std::int64_t(stored) + levelClearCash, headshotCash));
    } else {
        Fail("no Prefs: the mission's coins cannot be stored");
    }
    StartCoroutine(LevelClearScreenCo(kEndSequenceDelay));
}

void LevelManager::OnMissionFailed(LevelConclusion sender, const engine::EventArgs&) {
    const char* reason = sender == LevelConclusion::OUT_OF_AMMO ? k_outOfAmmoReason : k_killedReason;
    StartCoroutine(LevelFailScreenCo(reason, kEndSequenceDelay));
}

void LevelManager::ShowAd() {
    if (services::AdsManager* ads = services::AdsManager::Instance())
        ads->ShowInterstitialAd();
    else
        Fail("no AdsManager: no interstitial can be requested");
}

}  // namespace mission
