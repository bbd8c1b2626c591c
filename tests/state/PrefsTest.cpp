/*
 * Checks how Prefs turns progress and settings into entries of the settings store, and back. Some
 * tests write through Prefs and read the raw keys through Store(); others plant raw values and
 * read them through Prefs. MakeWorld stands for a restart: it destroys the world and opens a new
 * one on the same settings file, so a Prefs pointer from before it is dead and AddPrefs must be
 * called again. The last tests cover the single instance and its lifetime.
 */
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>

#include "StateTestSupport.h"

namespace {

using state_test::StateTest;
using PrefsTest = StateTest;

TEST_F(PrefsTest, FreshInstallationReadsTheDefaults) {
    state::Prefs* p = AddPrefs(0.7f);
    EXPECT_TRUE(p->IsLevelUnlocked(0));
    EXPECT_FALSE(p->IsLevelUnlocked(1));
    EXPECT_FALSE(p->IsLevelCleared(0));
    EXPECT_TRUE(p->HasWeapon(0));
    EXPECT_FALSE(p->HasWeapon(1));
    EXPECT_EQ(p->CurrentCash(), 0);
    EXPECT_EQ(p->SelectedWeapon(), 0);
    EXPECT_TRUE(p->IsSoundOn());
    EXPECT_TRUE(p->IsMusicOn());
    EXPECT_FALSE(p->IsStartPopupShown());
    EXPECT_FALSE(p->IsGameEndPopupShown());
    // The default comes from the object's defaultSensi field; 0.7 differs from the helper's own
    // 0.5, so the value must have come through that field.
    EXPECT_FLOAT_EQ(p->AimSensitivity(), 0.7f);
    EXPECT_TRUE(Store().Entries().empty()) << "reads must not write";
}

TEST_F(PrefsTest, WritesUseTheExactKeysAndEncodings) {
    state::Prefs* p = AddPrefs();
    p->SetCurrentCash(-25);
    p->SetSelectedWeapon(3);
    p->SetIsSoundOn(false);
    p->SetIsMusicOn(true);
    p->SetIsStartPopupShown(true);
    p->SetIsGameEndPopupShown(false);
    p->SetAimSensitivity(1.25f);
    p->SetHasWeaponStatus(3, true);
    p->SetHasWeaponStatus(-1, true);
    p->SetLevelUnlockStatus(10, true);
    p->MarkLevelClear(12);
    settings::SettingsStore& s = Store();
    // These names are how saved entries are found again: after a rename, values stored under the
    // old key would no longer be read. Indexes are added as plain decimals, without padding or a
    // range check, so weapon -1 gets a key too.
    const std::pair<const char*, int> ints[] = {{"Cash", -25},
                                                {"SelectedWeapon", 3},
                                                {"SoundState", 0},
                                                {"MusicState", 1},
                                                {"StartPopupShown", 1},
                                                {"GameEndPopupShown", 0},
                                                {"HasWeaponNumber3", 1},
                                                {"HasWeaponNumber-1", 1},
                                                {"IsUnlockedLevelNumber10", 1},
                                                {"IsClearedLevelNumber12", 1}};
    for (const auto& [key, value] : ints) {
        EXPECT_TRUE(s.HasKey(key)) << key;
        // The fallback 99 matches no expected value, so a missing entry cannot pass for a stored
        // one.
        EXPECT_EQ(s.GetInt(key, 99), value) << key;
    }
    EXPECT_FLOAT_EQ(s.GetFloat("AimSensitivity", 0), 1.25f);
    EXPECT_FALSE(s.HasKey("IsUnlockedLevelNumber010"));
    EXPECT_EQ(p->CurrentCash(), -25);
}

TEST_F(PrefsTest, BooleansReadTrueOnlyForAStoredOne) {
    state::Prefs* p = AddPrefs();
    settings::SettingsStore& s = Store();
    // A stored 0 beats the built-in default of the first level and weapon.
    s.SetInt("IsUnlockedLevelNumber0", 0);
    s.SetInt("HasWeaponNumber0", 0);
    EXPECT_FALSE(p->IsLevelUnlocked(0));
    EXPECT_FALSE(p->HasWeapon(0));
    // Sound and music are on by default, so a reader that tested for non-zero, or fell back to the
    // default on an odd value, would return true here.
    for (int stored : {2, -1, 100}) {
        s.SetInt("SoundState", stored);
        s.SetInt("MusicState", stored);
        s.SetInt("IsClearedLevelNumber4", stored);
        EXPECT_FALSE(p->IsSoundOn()) << stored;
        EXPECT_FALSE(p->IsMusicOn()) << stored;
        EXPECT_FALSE(p->IsLevelCleared(4)) << stored;
    }
    s.SetInt("SoundState", 1);
    EXPECT_TRUE(p->IsSoundOn());
}

TEST_F(PrefsTest, WrittenCashSurvivesARestart) {
    AddPrefs()->SetCurrentCash(410);
    MakeWorld();
    EXPECT_EQ(AddPrefs()->CurrentCash(), 410);
}

// The added settings: absent values play as before, each has its own integer key, out-of-range
// values are limited both ways, and a restart reads them back.
TEST_F(PrefsTest, AddedSettingsDefaultLimitAndSurviveARestart) {
    state::Prefs* p = AddPrefs();
    EXPECT_EQ(p->MusicVolume(), 100);
    EXPECT_EQ(p->SoundVolume(), 100);
    EXPECT_FALSE(p->IsLookInverted());
    EXPECT_EQ(p->FieldOfView(), 65);
    EXPECT_EQ(p->TouchButtonSize(), 100);
    EXPECT_EQ(p->TouchButtonOpacity(), 55) << "the template's buttons";
    EXPECT_FALSE(p->IsTouchLeftHanded());
    EXPECT_TRUE(Store().Entries().empty()) << "reads must not write";

    p->SetMusicVolume(35);
    p->SetSoundVolume(140);
    p->SetIsLookInverted(true);
    p->SetFieldOfView(20);
    p->SetTouchButtonSize(400);
    p->SetTouchButtonOpacity(80);
    p->SetIsTouchLeftHanded(true);
    // The setters limit a value before it is stored, so the raw entries are checked: 140 goes in
    // as 100, 20 as 60 and 400 as 150.
    const std::pair<const char*, int> ints[] = {
        {"MusicVolume", 35},      {"SoundVolume", 100},       {"InvertLook", 1},     {"FieldOfView", 60},
        {"TouchButtonSize", 150}, {"TouchButtonOpacity", 80}, {"TouchLeftHanded", 1}};
    for (const auto& [key, value] : ints) EXPECT_EQ(Store().GetInt(key, -1), value) << key;

    Store().SetInt("MusicVolume", -7);  // a damaged or hand-edited file
    Store().SetInt("FieldOfView", 500);
    Store().SetInt("TouchButtonOpacity", 3);
    MakeWorld();
    p = AddPrefs();
    // The planted values went round the setters, so the getters must limit as well: -7 reads as 0,
    // 500 as 90 and 3 as 20.
    EXPECT_EQ(p->MusicVolume(), 0);
    EXPECT_EQ(p->SoundVolume(), 100);
    EXPECT_TRUE(p->IsLookInverted());
    EXPECT_EQ(p->FieldOfView(), 90);
    EXPECT_EQ(p->TouchButtonSize(), 150);
    EXPECT_EQ(p->TouchButtonOpacity(), 20);
    EXPECT_TRUE(p->IsTouchLeftHanded());
}

TEST_F(PrefsTest, CashWrittenRightBeforeTheProcessIsKilledIsThereOnTheNextStart) {
    world.reset();  // the child opens its own store: no database connection crosses the fork
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        MakeWorld();
        AddPrefs()->SetCurrentCash(905);
        raise(SIGKILL);  // no destructors, no close: only what the write itself made durable
        // Reached only if the signal failed; the parent's WIFSIGNALED check then fails the test.
        // The child must not return from the test body: its copy of the fixture would delete the
        // temporary folder that the parent still has to read.
        _exit(3);
    }
    int status = 0;
    // Waiting also sets the order: the parent opens the store only after the child has written and
    // died.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    MakeWorld();
    EXPECT_EQ(AddPrefs()->CurrentCash(), 905);
    EXPECT_EQ(world->log.ErrorCount(), 0);
}

TEST_F(PrefsTest, ASecondStoreObjectLeavesTheFirstAsInstance) {
    state::Prefs* first = AddPrefs();
    EXPECT_EQ(state::Prefs::Instance(), first);
    engine::Ref<engine::GameObject> firstObject(&first->gameObject());
    state::Prefs* second = AddPrefs();
    // Taken before the step, while the second object can still be reached; afterwards only the Ref
    // can tell that it is gone.
    engine::Ref<engine::GameObject> secondObject(&second->gameObject());
    world->Step();
    EXPECT_EQ(state::Prefs::Instance(), first);
    EXPECT_TRUE(firstObject);
    EXPECT_FALSE(secondObject) << "the newcomer destroys its own object";
    EXPECT_EQ(first->gameObject().GetScene(), &world->PersistentScene());
    // The survivor outlives a scene change.
    ASSERT_TRUE(world->LoadSceneFromData({{"kind", "scene"}, {"objects", nlohmann::json::array()}}, "Next"));
    EXPECT_EQ(state::Prefs::Instance(), first);
}

TEST_F(PrefsTest, InstanceEmptiesWithItsWorld) {
    AddPrefs();
    EXPECT_NE(state::Prefs::Instance(), nullptr);
    // No Prefs is added to the new world, so a pointer left over from the old one would show up
    // here as a non-null Instance().
    MakeWorld();
    EXPECT_EQ(state::Prefs::Instance(), nullptr);
}

}  // namespace
