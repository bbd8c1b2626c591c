// What the HUD shows of the mission: the wave banner and the enemies left in the running wave, read
// from the level manager's wave counter and kills; on the mission test level (waves of 3 and 2).
#include "MissionTestSupport.h"

namespace missiontest {
namespace {

class HudMissionStateTest : public MissionTest {
protected:
    void SetUp() override {
        MissionTest::SetUp();
        Store().SetInt("StartPopupShown", 1);  // no first-mission message freezing game time
        json objects = LevelObjects();
        for (json& o : objects) {
            if (o["name"] != "GameUI") continue;
            json& ui = o["components"][0];  // the GameUI
            ui["waveBannerTxt"] = "/GameUI/Banner";
            ui["enemiesLeftTxt"] = "/GameUI/Left";
            o["children"].push_back(TextObject("Banner", "template"));
            o["children"].push_back(TextObject("Left", "template"));
        }
        Load(objects);
        banner = world->Find("/GameUI/Banner")->GetComponent<ui::Text>();
        left = world->Find("/GameUI/Left")->GetComponent<ui::Text>();
        RunGameSeconds(3.0);
    }
    void Trigger(const char* waypoint) {
        world->Find(std::string("/PlayerWaypoints/") + waypoint)
            ->GetComponent<kit::SpawnTrigger>()
            ->Trigger(pc->transform().Position());
        world->Step();
    }
    /// What the banner shows, or "-" while hidden.
    std::string Banner() const { return banner->gameObject().ActiveSelf() ? banner->text : "-"; }
    std::string Left() const { return left->gameObject().ActiveSelf() ? left->text : "-"; }

    ui::Text* banner = nullptr;
    ui::Text* left = nullptr;
};

TEST_F(HudMissionStateTest, BannersMarkEachWavesStartAndClearAndTheCountFollowsTheKills) {
    EXPECT_EQ(Banner(), "-") << "no wave yet";
    EXPECT_EQ(Left(), "-");
    EXPECT_EQ(hud->EnemiesLeft(), -1);

    Trigger("WP0");
    EXPECT_EQ(Banner(), "WAVE 1 / 2");
    EXPECT_EQ(Left(), "ENEMIES LEFT 3");
    KillByBody("Wave0A");
    world->Step();
    EXPECT_EQ(hud->EnemiesLeft(), 2);
    // The banner goes after its time, the count stays.
    RunGameSeconds(mission::GameUI::kBannerSeconds);
    EXPECT_EQ(Banner(), "-");
    EXPECT_FLOAT_EQ(hud->BannerStrength(), 0.0f);
    EXPECT_EQ(Left(), "ENEMIES LEFT 2");

    KillByBody("Stray");  // every death counts towards the running wave, as the manager counts
    KillByBody("Wave0B");
    world->Step();
    ASSERT_EQ(lm->WaveCounter(), 1);
    EXPECT_EQ(Banner(), "WAVE 1 / 2 CLEARED");
    EXPECT_EQ(Left(), "-") << "walking to the next wave";

    Trigger("WP2");
    EXPECT_EQ(Banner(), "WAVE 2 / 2");
    EXPECT_EQ(Left(), "ENEMIES LEFT 2");
    KillByBody("Wave1A");
    KillByBody("Wave1B");
    world->Step();
    ASSERT_TRUE(lm->IsMissionConcluded());
    EXPECT_EQ(Banner(), "WAVE 2 / 2 CLEARED") << "the last wave has no counter to move on";
    EXPECT_EQ(Left(), "-");
    EXPECT_EQ(world->log.ErrorCount(), 0) << Errors();
}

TEST_F(HudMissionStateTest, AWaveClearedInTheFrameItStartsIsAnnouncedAndNoneIsAnnouncedTwice) {
    Trigger("WP0");
    for (const char* npc : {"Wave0A", "Wave0B", "Wave0C"}) KillByBody(npc);
    Trigger("WP2");  // both in the same frame: the clear comes first, the new wave's banner stays
    EXPECT_EQ(Banner(), "WAVE 2 / 2");
    RunGameSeconds(mission::GameUI::kBannerSeconds + 0.1);
    EXPECT_EQ(Banner(), "-") << "neither event raises its banner again";
}

}  // namespace
}  // namespace missiontest
