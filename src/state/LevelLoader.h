#pragma once
#include "platform/engine/Engine.h"

namespace state {

/// Moves the player between screens and keeps level progress. Menu scenes are loaded by name; level
/// scenes by scene number (`firstLevelIndex` + level index) behind the steps of `LevelSceneSteps` (an
/// interstitial request and the loading overlay). Unlocked and cleared levels live only in the
/// preferences store; every write is kept within 0 .. `totalLevels` - 1. A long-lived singleton that
/// comes with the scene data.
class LevelLoader : public engine::Component {
public:
    static LevelLoader* Instance() { return instance.Get(); }

    int totalLevels = 0;      // number of levels (scene data)
    int firstLevelIndex = 0;  // scene number of level 0 (scene data)

    int TotalLevels() const { return totalLevels; }
    /// How many of the levels 0 .. totalLevels - 1 the store reports cleared (one query each).
    int LevelsCleared() const;
    /// How many of the levels 0 .. totalLevels - 1 the store reports unlocked.
    int LevelsUnlocked() const;

    /// Loads scene number `levelIdx` + `firstLevelIndex` through the level-scene path.
    void LoadLevel(int levelIdx);
    /// Loads the running scene again, by its own number, through the level-scene path.
    void RestartLevel();
    void GoToMainMenu();
    void GoToLevelSelection();
    void GoToWeaponSelection();

    /// Running scene number minus `firstLevelIndex`.
    int GetLevelIdx() const;
    /// The store's answer, with no range test.
    bool IsLevelUnlocked(int levelIdx) const;
    /// Every level 0 .. totalLevels - 1 unlocked (true when there are none).
    bool IsEveryLevelUnlocked() const;
    /// End of the unbroken run of unlocked levels from level 0 (0 when level 0 is locked or there are
    /// no levels).
    int GetCurrentLevel() const;
    /// Unlocks level GetLevelIdx() + 1 when it exists.
    void UnlockNextLevel();
    /// Unlocks every level, in ascending order.
    void UnlockAllLevels();
    /// Marks level GetLevelIdx() cleared when it is a level.
    void ClearCurrentLevel();

    static void Register(engine::TypeRegistry& types);

protected:
    void Awake() override;

private:
    static thread_local engine::Ref<LevelLoader> instance;
    void UnlockLevel(int levelIdx);
    void ClearLevel(int levelIdx);
    void LoadLevelDirect(int sceneIndex);
};

}  // namespace state
