/*
 * Loads menu and level scenes and updates level progress through `Prefs`. Level loads meet in
 * `LoadLevelDirect`, which runs the world's `LevelSceneSteps` before asking for the scene; menus
 * skip those steps. Two numberings are in use, scene numbers and level indexes, and
 * `firstLevelIndex` is the distance between them. Progress writes pass through `UnlockLevel` and
 * `ClearLevel`, which drop an index outside the catalogue's range.
 */
#include "state/LevelLoader.h"

#include "platform/engine/Reflect.h"
#include "platform/engine/Singleton.h"
#include "state/LevelSceneSteps.h"
#include "state/Prefs.h"

namespace state {

thread_local engine::Ref<LevelLoader> LevelLoader::instance;

void LevelLoader::Register(engine::TypeRegistry& types) {
    engine::RegisterComponent<LevelLoader>(types, "LevelLoader")
        .Field("totalLevels", &LevelLoader::totalLevels)
        .Field("firstLevelIndex", &LevelLoader::firstLevelIndex)
        .Method("LoadLevel", &LevelLoader::LoadLevel)
        .Method("RestartLevel", &LevelLoader::RestartLevel)
        .Method("GoToMainMenu", &LevelLoader::GoToMainMenu)
        .Method("GoToLevelSelection", &LevelLoader::GoToLevelSelection)
        .Method("GoToWeaponSelection", &LevelLoader::GoToWeaponSelection);
}

void LevelLoader::Awake() {
    engine::ClaimSingleton(instance, *this);
}

int LevelLoader::LevelsCleared() const {
    const Prefs* prefs = Prefs::Instance();
    int n = 0;
    // With no `Prefs` instance the loop never runs and the count is 0.
    for (int i = 0; prefs && i < totalLevels; ++i) n += prefs->IsLevelCleared(i) ? 1 : 0;
    return n;
}

int LevelLoader::LevelsUnlocked() const {
    const Prefs* prefs = Prefs::Instance();
    int n = 0;
    for (int i = 0; prefs && i < totalLevels; ++i) n += prefs->IsLevelUnlocked(i) ? 1 : 0;
    return n;
}

void LevelLoader::LoadLevel(int levelIdx) {
    LoadLevelDirect(levelIdx + firstLevelIndex);
}
void LevelLoader::RestartLevel() {
    // The active scene number already includes `firstLevelIndex`, so `LoadLevel` would add it
    // twice: with a first index of 3, scene 5 would become 8.
    LoadLevelDirect(world().ActiveSceneIndex());
}
void LevelLoader::GoToMainMenu() {
    world().LoadScene("MainMenu");
}
void LevelLoader::GoToLevelSelection() {
    world().LoadScene("LevelSelection");
}
void LevelLoader::GoToWeaponSelection() {
    world().LoadScene("WeaponSelection");
}

int LevelLoader::GetLevelIdx() const {
    // Negative in a scene numbered before the first level: scene 1 with a first index of 3 gives
    // -2.
    return world().ActiveSceneIndex() - firstLevelIndex;
}

bool LevelLoader::IsLevelUnlocked(int levelIdx) const {
    const Prefs* prefs = Prefs::Instance();
    return prefs && prefs->IsLevelUnlocked(levelIdx);
}

bool LevelLoader::IsEveryLevelUnlocked() const {
    for (int i = 0; i < totalLevels; ++i)
        if (!IsLevelUnlocked(i)) return false;
    return true;
}

int LevelLoader::GetCurrentLevel() const {
    if (totalLevels < 1) return 0;
    int current = 0;
    // Stops at the first locked level, so with levels 0, 1 and 3 unlocked the answer is 1, not 3.
    for (int i = 0; i < totalLevels && IsLevelUnlocked(i); ++i) current = i;
    return current;
}

void LevelLoader::UnlockNextLevel() {
    // On the last level this asks for index `totalLevels`, which `UnlockLevel` ignores.
    UnlockLevel(GetLevelIdx() + 1);
}

void LevelLoader::UnlockAllLevels() {
    for (int i = 0; i < totalLevels; ++i) UnlockLevel(i);
}

void LevelLoader::ClearCurrentLevel() {
    ClearLevel(GetLevelIdx());
}

void LevelLoader::UnlockLevel(int levelIdx) {
    if (levelIdx < 0 || levelIdx >= totalLevels) return;
    if (Prefs* prefs = Prefs::Instance()) prefs->SetLevelUnlockStatus(levelIdx, true);
}

void LevelLoader::ClearLevel(int levelIdx) {
    // `Prefs` has no range test of its own, so this check keeps entries for levels that do not
    // exist out of the store.
    if (levelIdx < 0 || levelIdx >= totalLevels) return;
    if (Prefs* prefs = Prefs::Instance()) prefs->MarkLevelClear(levelIdx);
}

void LevelLoader::LoadLevelDirect(int sceneIndex) {
    LevelSceneSteps::Of(world()).Run();  // the interstitial, then the loading overlay
    world().LoadScene(sceneIndex);
}

}  // namespace state
