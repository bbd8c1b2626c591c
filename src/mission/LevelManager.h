#pragma once
#include <string>
#include <vector>

#include "mission/LevelConclusion.h"
#include "platform/engine/Engine.h"
#include "state/Difficulty.h"

namespace engine {
class TypeRegistry;
}
namespace kit {
class GunComponent;
class NpcBrain;
class PlayerArsenal;
class PlayerCharacter;
class SpawnTrigger;
}  // namespace kit
namespace menus {
class PopupHandler;
}
namespace player {
class PlayerAutoMovement;
}
namespace state {
class Level;
class LevelsInfo;
class Weapon;
class WeaponsInfo;
}  // namespace state

namespace mission {

class GameUI;

/// Runs one mission from the moment its level scene starts until its result screen is up. Every level
/// scene holds exactly one, on the object that carries the player's scripted walk
/// (`PlayerAutoMovement`).
///
/// When woken (while the scene loads, before anything starts) it finds the player on "FPS Player",
/// the waves (the `SpawnTrigger`s among the direct children of "PlayerWaypoints", in child order),
/// every NPC brain present, the HUD on "GameUI", the two catalogues and the running level's record
/// (scene number minus the loader's `firstLevelIndex`), and hides the banner. Objects later in the
/// scene that are about to be woken count as present, so the scene order does not matter.
///
/// Each enable subscribes, in this order: the player's death, the guns of the weapon set running dry,
/// every NPC's death (in the order found), the player's headshots, then (the first time only) its own
/// two conclusion events. Disabling removes the first four.
///
/// When the scene starts: a 2-second loading overlay with the player's input off while the look
/// sensitivity and the selected weapon are set up; then the music drops to `inGameBGMusicVolume`, the
/// first-mission message comes up once per installation, the weapon is drawn and the walk to the first
/// wave begins. The kit's player components start before it (their execution order is below the
/// default 0): the player has found its look controller and the guns have filled their magazines, so
/// what is set here stands.
///
/// Every NPC death counts towards the current wave; a completed wave logs "Wave #<n> cleared" and
/// walks the player on after 1 second of game time; completing the last wave clears the mission. The
/// player's death fails it, and so does a gun running dry once no weapon the player carries (only the
/// selected one is brought into the mission) has a round left. The first conclusion wins; later ones are
/// ignored. Clearing credits the clear reward plus the headshot bonus to the stored coins at once; 2 seconds
/// of game time after either conclusion the end sequence freezes time, hides the HUD and shows the result.
class LevelManager : public engine::Component {
public:
    using LevelConclusion = mission::LevelConclusion;

    /// Scene-object names the controller looks up.
    static constexpr const char* k_playerObjectName = "FPS Player";
    static constexpr const char* k_gameUIObjectName = "GameUI";
    static constexpr const char* k_playerWaypointsName = "PlayerWaypoints";
    /// Failure reasons shown on the failed screen.
    static constexpr const char* k_outOfAmmoReason = "You ran out of ammo!";
    static constexpr const char* k_killedReason = "You were killed by the enemies!";
    /// Seconds of game time: the covered start, the pause before each end sequence, the pause before
    /// walking on from a cleared wave, and the delay of the first-mission message.
    static constexpr float kStartCoverSeconds = 2.0f;
    static constexpr float kEndSequenceDelay = 2.0f;
    static constexpr float kNextWaveDelay = 1.0f;
    static constexpr float kStartingMsgDelay = 0.5f;
    /// The HUD child that stays reachable through the first-mission message.
    static constexpr const char* kPauseBtnName = "PauseBtn";

    // ---- scene data ----

    /// The mission-cleared screen (carries a `LevelClearScreen`).
    const engine::Template* levelClearScreenTemplate = nullptr;
    /// The mission-failed screen (carries a `LevelFailScreen`).
    const engine::Template* levelFailScreenTemplate = nullptr;
    /// The popup dialog (carries a `menus::PopupHandler`) for the first-mission and game-end messages.
    const engine::Template* popupTemplate = nullptr;
    std::string startingInfoHeading;
    std::string startingInfoMsg;
    std::string gameEndHeading;
    std::string gameEndMsg;
    /// Music volume (0..1) while the mission runs; back to 1 when it ends.
    float inGameBGMusicVolume = 0.2f;
    /// Web address opened by the game-end message's "MORE GAMES" button.
    std::string moreGamesLink;

    // ---- events ----

    /// Raised once when the mission is cleared; the sender is ALL_ENEMIES_KILLED.
    engine::Event<LevelConclusion> MissionCleared;
    /// Raised once when the mission fails; the sender is OUT_OF_AMMO or PLAYER_DIED. Never raised
    /// after MissionCleared, nor MissionCleared after it.
    engine::Event<LevelConclusion> MissionFailed;

    // ---- state, read only ----

    /// The running level's catalogue record, or null when it could not be found (logged when woken).
    const state::Level* CurrentLevelInfo() const { return currentLevelInfo; }
    kit::PlayerCharacter* Player() const;
    GameUI* GameUi() const;
    /// The waves in order (an entry reads empty once its trigger is destroyed).
    const std::vector<engine::Ref<kit::SpawnTrigger>>& SpawnTriggers() const { return spawnTriggers; }
    /// Every NPC brain present when the level loaded, in scene order.
    const std::vector<engine::Ref<kit::NpcBrain>>& NpcAIs() const { return npcAIs; }
    /// Zero-based index of the current wave.
    int WaveCounter() const { return waveCounter; }
    /// Every NPC death of this mission, and those counted towards the current wave.
    int EnemiesKilled() const { return enemiesKilled; }
    int CurrentWaveEnemiesKilled() const { return currentWaveEnemiesKilled; }
    bool IsMissionConcluded() const { return missionConcluded; }
    /// Coins earned: the clear reward (once cleared) and the headshot bonus so far.
    int LevelClearCash() const { return levelClearCash; }
    int HeadshotCash() const { return headshotCash; }
    /// The player's difficulty, read from the store when the mission starts (Regular before).
    state::Difficulty GetDifficulty() const { return difficulty; }
    /// Gives the player the stored look settings again (sensitivity, invert, field of view, aim
    /// assistance): the mission's start does it, and so does the pause screen's settings panel.
    void ApplyPlayerSettings() { SetAimSensi(); }

    /// Registers "LevelManager" with its scene-data fields. Needs the templates' asset type registered
    /// (the engine's own) and nothing else.
    static void Register(engine::TypeRegistry& types);

protected:
    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void OnDisable() override;
    /// The music goes back to full volume with the mission, however the level is left (the pause
    /// screen's home or restart, as well as the result screens).
    void OnDestroy() override;

private:
    // ---- activation and subscriptions ----
    std::vector<engine::Ref<kit::SpawnTrigger>> GetSpawnTriggers() const;
    /// The level record of the running scene; writes why when there is none.
    void FindCurrentLevel();
    void SubscribeAmmoFinish();
    void UnsubscribeAmmoFinish();
    void SubscribeNPCDeath();
    void UnsubscribeNPCDeath();

    // ---- the player's weapon ----
    /// The player's weapon set, also before the player character has been woken.
    kit::PlayerArsenal* Arsenal() const;
    /// The gun of the first weapon object named exactly `name` in the weapon set, or null.
    kit::GunComponent* GetWeaponGun(const std::string& name) const;
    /// The catalogue record of the stored selected weapon, or null (a bad number is logged once).
    const state::Weapon* SelectedWeaponRecord();
    kit::GunComponent* SelectedGun();
    void SetAimSensi();
    /// Reads the stored difficulty and hands its scales to the NPC roster.
    void ApplyDifficulty();
    /// Writes the difficulty on the result screen's "Panel/DifficultyTxt" text, when it has one.
    void NameDifficulty(engine::GameObject& screen) const;
    void SetupWeapon();
    void SelectWeapon();

    // ---- counting and concluding ----
    void ConcludeMission(bool clear, LevelConclusion conclusion);
    void OnPlayerDied(kit::PlayerCharacter* sender, const engine::EventArgs& e);
    void OnAmmoFinished(kit::GunComponent* sender, const engine::EventArgs& e);
    void OnNPCDied(kit::NpcBrain* sender, const engine::EventArgs& e);
    void OnHeadshotDelivered(kit::NpcBrain* sender, const engine::EventArgs& e);
    void OnMissionCleared(LevelConclusion sender, const engine::EventArgs& e);
    void OnMissionFailed(LevelConclusion sender, const engine::EventArgs& e);
    void ShowAd();

    // ---- sequences (LevelManagerSequences.cpp) ----
    engine::Co MissionStartCo();
    engine::Co ShowStartingMsgCo(float delay);
    engine::Co LevelClearScreenCo(float delay);
    engine::Co LevelFailScreenCo(std::string reason, float delay);
    /// The steps of the sequences after their waits, kept out of the coroutines so that no capturing
    /// lambda is built inside one.
    void ShowStartingMsg();
    void ShowLevelClearScreen();
    void ShowLevelFailScreen(const std::string& reason);
    void ShowGameEndMsg();
    void OpenMoreGamesLink();
    void OpenStorePage();
    /// A new popup from `popupTemplate`, or null with an error line naming `what` it was for.
    menus::PopupHandler* MakePopup(const char* what);
    /// One error line prefixed with the controller's object path.
    void Fail(const std::string& what) const;

    engine::Ref<kit::PlayerCharacter> player;
    engine::Ref<player::PlayerAutoMovement> playerMovementController;
    std::vector<engine::Ref<kit::SpawnTrigger>> spawnTriggers;
    std::vector<engine::Ref<kit::NpcBrain>> npcAIs;
    const state::LevelsInfo* levelsInfo = nullptr;
    const state::Level* currentLevelInfo = nullptr;
    const state::WeaponsInfo* weaponsInfo = nullptr;
    engine::Ref<GameUI> gameUI;
    int waveCounter = 0;
    state::Difficulty difficulty = state::Difficulty::Regular;
    int enemiesKilled = 0;
    int currentWaveEnemiesKilled = 0;
    bool missionConcluded = false;
    int levelClearCash = 0;
    int headshotCash = 0;

    /// The guns whose ammo-finished events are subscribed, so that the same ones are let go.
    std::vector<engine::Ref<kit::GunComponent>> ammoFinishGuns;
    /// The own two events are subscribed once for the controller's life.
    bool ownEventsSubscribed = false;
    /// The level record and the banner wait for start-up when the managers were not woken yet.
    bool levelLookupPending = false;
    bool bannerPending = false;
    bool ammoSubscriptionPending = false;
    bool weaponProblemReported = false;
};

}  // namespace mission
