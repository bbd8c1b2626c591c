// The shipped menu content: every scene loads as the first scene of the game with no error, carries
// the managers, and the weapon records name the art the shop shows.
#include <set>

#include "MenuTestSupport.h"
#include "services/sdk/NotificationsManager.h"
#include "support/ResultCheck.h"

namespace {

// The parameter is the scene name. The alias below gives the tests without a parameter a suite
// name of their own.
class MenuContentTest : public menus_test::MenuTest, public ::testing::WithParamInterface<const char*> {};
using ShippedMenus = menus_test::MenuTest;

TEST_P(MenuContentTest, LoadsAndRunsASecondWithoutErrors) {
    WireWeaponArt();  // the records' own wiring is checked below
    ASSERT_TRUE(testsupport::Succeeded(world->LoadSceneNow(GetParam())));
    world->RunSeconds(1.0);
    // Goes through the whole log, so an error raised during the load counts as much as one from
    // the second that follows.
    for (const auto& e : world->log.Entries()) EXPECT_FALSE(e.isError) << e.text;
    EXPECT_TRUE(state::Prefs::Instance());
    EXPECT_TRUE(state::LevelLoader::Instance());
    EXPECT_TRUE(menus::AudioManager::Instance());
    EXPECT_TRUE(services::AdsManager::Instance());
    EXPECT_TRUE(Find("/Canvas"));
}

// Each name gets a fresh fixture, so each scene is the first one its world loads and has to bring
// the managers checked above by itself.
INSTANTIATE_TEST_SUITE_P(Scenes, MenuContentTest,
                         ::testing::Values("MainMenu", "LevelSelection", "WeaponSelection"));

TEST_F(ShippedMenus, TheMainMenuKeepsAPlaceForTheCrossPromotionBox) {
    ASSERT_TRUE(world->LoadSceneNow("MainMenu"));
    EXPECT_TRUE(Find("/Canvas/CrossPromotion"));
}

TEST_F(ShippedMenus, EveryWeaponRecordNamesItsPictureAndModel) {
    const auto* info = world->resources.Load<state::WeaponsInfo>(state::WeaponsInfo::kResourcePath);
    ASSERT_TRUE(info);
    // Has to hold before the loop, which uses one index for both the records and kWeaponNames.
    ASSERT_EQ(info->weapons.size(), std::size(menus_test::kWeaponNames));
    for (std::size_t n = 0; n < info->weapons.size(); ++n) {
        const state::Weapon* w = info->weapons[n];
        const std::string art = std::string("Data/WeaponArt/") + menus_test::kWeaponNames[n];
        // Compares addresses: the record must point at the very object that Load returns for the
        // name, not at an equal copy.
        EXPECT_EQ(w->weaponImage, world->resources.Load<ui::Sprite>(art)) << w->Name() << ": weaponImage";
        EXPECT_EQ(w->weaponModel, world->resources.Load<engine::Template>(art + "Model"))
            << w->Name() << ": weaponModel";
    }
}

TEST_F(ShippedMenus, TheMainMenuSchedulesTheDailyReminderFromItsOwnTexts) {
    Load("MainMenu");
    const auto* manager = world->FindObjectOfType<VantrelSDK::Notifications::NotificationsManager>();
    ASSERT_TRUE(manager);
    ASSERT_GE(manager->notifications.size(), 2u) << "texts to pick from";
    std::set<std::string> titles;
    for (const auto& n : manager->notifications) {
        EXPECT_FALSE(n.title.empty() || n.message.empty());
        titles.insert(n.title);
    }
    const auto pending = reminders->ListPending();
    ASSERT_EQ(pending.size(), 1u);
    // Any of the manager's titles will do, since the test does not fix which text is picked.
    EXPECT_TRUE(titles.count(pending[0].params.title)) << pending[0].params.title;
    // One day is 86,400,000 ms. The exact match needs a clock that stands still between the
    // scheduling and this line.
    EXPECT_EQ(pending[0].nextDueMs - clock->NowMs(), 24LL * 3600 * 1000);
}

}  // namespace
