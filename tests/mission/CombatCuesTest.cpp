// The combat cues the mission publishes for the renderer, from the player kit's own state: the
// shipped rig, enemies and a friend in front of the player, and the cues component on a HUD object.
#include <cmath>

#include "mission/CombatCues.h"
#include "platform/audio/SilentBackend.h"
#include "platform/kit/Faction.h"
#include "platform/kit/HudCues.h"
#include "platform/kit/player/PlayerTestSupport.h"

namespace {

using playertest::PlayerKitTest;
using playertest::Rig;
using testsupport::GunField;

// Load() sets the pointers at the end of the class, which are null until then, so each test begins
// by calling it.
class CombatCuesTest : public PlayerKitTest {
protected:
    // The scene in Load() names CombatCues by string, so the type must be registered before a test
    // body loads that scene.
    CombatCuesTest() { mission::CombatCues::Register(world.types); }

    /// The shipped rig (its pistol with no spread; its SMG with 3 degrees, halved when zoomed) with the
    /// cues on "GameUI".
    Rig Load() {
        // The tests count on these numbers: the pistol has no spread, so its shots go where Aim()
        // points, and takes 25 a hit; the SMG's 3 degrees become 3 * 0.5 = 1.5 when zoomed.
        const nlohmann::json guns = {
            {GunField("Pistol", "ammo"), 24},        {GunField("Pistol", "damage"), 25},
            {GunField("Pistol", "inaccuracy"), 0.0}, {GunField("Pistol", "reloadTime"), 1.0},
            {GunField("SMG", "ammo"), 90},           {GunField("SMG", "damage"), 30},
            {GunField("SMG", "inaccuracy"), 3.0},    {GunField("SMG", "zoomSpreadScale"), 0.5},
            {GunField("SMG", "reloadTime"), 1.0}};
        nlohmann::json hud = {
            {"name", "GameUI"},
            {"components", {{{"type", "AudioSource"}, {"playOnAwake", false}}, {{"type", "CombatCues"}}}}};
        Rig r = LoadRig(RigScene(guns, nlohmann::json::array({hud})));
        cues = &kit::HudCues::Of(world);
        tracker = world.Find("GameUI")->GetComponent<mission::CombatCues>();
        // Sounds() tells the cues apart by clip pointer alone, so each cue needs a clip of its
        // own.
        tracker->hitSnd = hitSnd = Clip();
        tracker->headshotSnd = headSnd = Clip();
        tracker->killSnd = killSnd = Clip();
        tracker->heartbeatSnd = beatSnd = Clip();
        return r;
    }
    // Counts a step as 1/60 s. Rounding, not truncating, keeps a product just under a whole number
    // from losing a frame: 0.6 s gives 36 steps.
    void Steps(float seconds) {
        for (int i = 0; i < int(std::lround(seconds * 60.0f)); ++i) world.Step();
    }
    /// Damage to the player from an object standing at `from`.
    void HurtFrom(const Rig& r, math::Vector3 from, float amount = 10.0f) {
        // The shooter exists only for this call and is handed to Destroy() right after the hit, so
        // an arrow that lasts longer cannot depend on the object still being there.
        engine::GameObject* shooter = world.CreateGameObject("Shooter");
        shooter->transform().SetPosition(from);
        kit::DamageInfo info;
        info.amount = amount;
        info.point = r.player->transform().Position();
        info.direction = info.point - from;
        info.source = shooter;
        r.pc->ApplyDamage(info);
        world.Destroy(shooter);
    }

    /// The cue sounds played so far, as the letters h(it), H(eadshot), k(ill), b(eat); other sounds
    /// (the head zone's own) are left out.
    std::string Sounds() {
        // Played() is read from its beginning at each call, so the letters pile up over the whole
        // test, in the order the sounds were played.
        std::string out;
        for (const auto& rec : audio::AudioSystem::Of(world).Silent()->Played()) {
            if (rec.clip == hitSnd) out += 'h';
            if (rec.clip == headSnd) out += 'H';
            if (rec.clip == killSnd) out += 'k';
            if (rec.clip == beatSnd) out += 'b';
        }
        return out;
    }

    kit::HudCues* cues = nullptr;
    mission::CombatCues* tracker = nullptr;
    const audio::AudioClip *hitSnd = nullptr, *headSnd = nullptr, *killSnd = nullptr, *beatSnd = nullptr;
};

TEST_F(CombatCuesTest, CrosshairFollowsTheKitFlagTheGunsSpreadAndWhatTheCentreIsOn) {
    Rig r = Load();
    kit::NpcBrain* enemy = MakeNpc("Enemy", {0.0f, 0.0f, 10.0f});
    kit::NpcBrain* friendly = MakeNpc("Friend", {4.0f, 0.0f, 10.0f});
    // Sharing the player's faction number is what makes this NPC a friend; the other one keeps the
    // faction MakeNpc gave it and counts as an enemy.
    friendly->factionNum = kit::kPlayerFaction;
    Aim(r, {0.0f, 20.0f, 10.0f});
    world.Step();
    EXPECT_TRUE(cues->visible);
    EXPECT_TRUE(cues->crosshair);
    EXPECT_FALSE(cues->onEnemy) << "looking at nothing";

    // The two NPCs stand 4 units apart at the same depth, so only the aim decides which of them is
    // under the centre.
    Aim(r, {0.0f, 1.2f, 10.0f});
    world.Step();
    EXPECT_TRUE(cues->onEnemy);
    Aim(r, {4.0f, 1.2f, 10.0f});
    world.Step();
    EXPECT_FALSE(cues->onEnemy) << "a friend is no enemy";

    // The scripted walk clears the kit's flag.
    r.pc->SetCrosshair(false);
    // Aims back at the living enemy, so that onEnemy can be false only because the crosshair is
    // off.
    Aim(r, {0.0f, 1.2f, 10.0f});
    world.Step();
    EXPECT_FALSE(cues->crosshair);
    EXPECT_FALSE(cues->onEnemy);
    r.pc->SetCrosshair(true);

    EXPECT_FLOAT_EQ(cues->spreadDegrees, 0.0f);
    // Drawing a weapon is a coroutine spread over frames; the second of steps lets it finish
    // before the SMG's spread is read.
    owner->StartCoroutine(r.arsenal->SelectWeaponCo(1));
    Steps(1.0f);
    EXPECT_FLOAT_EQ(cues->spreadDegrees, 3.0f);
    // With the sights still enabled, their own update could overwrite the zoomed flag before the
    // cues read it.
    r.sights->SetEnabled(false);  // the test writes what the sights would
    r.pc->zoomed = true;
    world.Step();
    EXPECT_FLOAT_EQ(cues->spreadDegrees, 1.5f);

    // The aim has not moved since the crosshair check, so the centre still points at where this
    // enemy stands and its death alone clears the cue.
    enemy->HealthComponent->ApplyDamage({1000.0f});
    world.Step();
    EXPECT_FALSE(cues->onEnemy) << "a dead enemy is no target";
}

TEST_F(CombatCuesTest, EveryHitRaisesTheMarkerHeadshotsAndKillsTheirOwn) {
    Rig r = Load();
    kit::GunComponent* pistol = r.guns[0];
    MakeNpc("Enemy", {0.0f, 0.0f, 10.0f}, 100.0f);
    world.Step();
    EXPECT_EQ(cues->hitMarker, 0.0f);

    Aim(r, {0.0f, 1.2f, 10.0f});  // chest: 25 of 100
    pistol->Fire();
    world.Step();
    EXPECT_GT(cues->hitMarker, 0.5f);
    EXPECT_EQ(cues->headshotMarker, 0.0f);
    EXPECT_EQ(cues->killMarker, 0.0f);
    // The comparison after this is exact: the marker has to end at 0, not merely come close or run
    // below it.
    Steps(mission::CombatCues::kHitSeconds);
    EXPECT_EQ(cues->hitMarker, 0.0f) << "the marker fades";

    // The head takes double the pistol's 25, so the health goes 100, 75, 25, and the next chest
    // hit brings it to 0.
    Aim(r, {0.0f, 1.6f, 10.0f});  // head: 50, leaving 25
    pistol->Fire();
    world.Step();
    EXPECT_GT(cues->hitMarker, 0.5f);
    EXPECT_GT(cues->headshotMarker, 0.5f);
    EXPECT_EQ(cues->headshotText, "+20");
    EXPECT_EQ(cues->killMarker, 0.0f);
    EXPECT_TRUE(pistol->LastHit().head);

    Aim(r, {0.0f, 1.2f, 10.0f});  // the last 25
    pistol->Fire();
    world.Step();
    EXPECT_GT(cues->killMarker, 0.5f);
    EXPECT_TRUE(pistol->LastHit().killed);
    // By shot the letters are h, then H, then hk: a headshot plays its own sound in place of the
    // plain hit, though it raises the hit marker too, while a kill adds its sound to the hit's.
    EXPECT_EQ(Sounds(), "hHhk") << "a hit, a headshot, then a hit that kills";

    // A wall is no NPC: the gun reports no hit and the marker stays down.
    Steps(1.0f);
    // The second of steps before this lets the last shot's marker run out, so a marker seen now
    // could only come from the wall.
    MakeWall("Wall", {0.0f, 1.6f, 3.0f}, {4.0f, 4.0f, 0.5f});
    Aim(r, {0.0f, 1.6f, 3.0f});
    pistol->Fire();
    world.Step();
    EXPECT_EQ(cues->hitMarker, 0.0f);
}

TEST_F(CombatCuesTest, DamagePointsAnArrowAtTheShooterAndFlashesTheEdge) {
    Rig r = Load();
    // Taken once, before the loop; the cases stay correct because the player does not turn until
    // the loop is over.
    const math::Vector3 eye = r.look->transform().Position();
    const math::Vector3 right = r.look->transform().Right(), ahead = r.look->transform().Forward();
    struct Case {
        const char* from;
        math::Vector3 where;
        float angle;
    };
    // Angles are in radians, 0 straight ahead and positive to the right. Behind and left is
    // halfway between -90 and -180 degrees: -135 degrees, or -0.75 pi.
    const Case cases[] = {{"left", eye - right * 5.0f, -float(M_PI) / 2.0f},
                          {"right", eye + right * 5.0f, float(M_PI) / 2.0f},
                          {"ahead", eye + ahead * 5.0f, 0.0f},
                          {"behind and left", eye - ahead * 5.0f - right * 5.0f, -0.75f * float(M_PI)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        HurtFrom(r, c.where);
        world.Step();
        ASSERT_EQ(cues->damageArrows.size(), 1u);
        EXPECT_NEAR(cues->damageArrows[0].angle, c.angle, 0.02f);
        EXPECT_GT(cues->damageFlash, 0.5f);
        // Waiting out the arrow also clears the way for the next case, which expects exactly one.
        Steps(mission::CombatCues::kArrowSeconds);
        EXPECT_TRUE(cues->damageArrows.empty()) << "gone after its time";
        EXPECT_EQ(cues->damageFlash, 0.0f);
    }

    // The arrow keeps pointing at the shooter while the player turns.
    HurtFrom(r, eye - right * 5.0f);
    // The hit came from the left, at -pi/2. After the turn the same spot lies straight ahead, so
    // an angle frozen at the moment of the hit would fail here.
    Aim(r, eye - right * 5.0f);
    world.Step();
    ASSERT_EQ(cues->damageArrows.size(), 1u);
    EXPECT_NEAR(cues->damageArrows[0].angle, 0.0f, 0.02f);
}

TEST_F(CombatCuesTest, LowHealthPulsesBelowTwentyAndTheGunsReloadAndEmptyMagazineShow) {
    Rig r = Load();
    r.pc->SetHitPoints(20.0f);
    world.Step();
    EXPECT_FALSE(cues->lowHealth);
    r.pc->SetHitPoints(19.5f);
    float low = 1.0f, high = 0.0f;
    // Sixty steps are one second, in which the pulse has to pass near both ends of its range.
    for (int i = 0; i < 60; ++i) {
        world.Step();
        EXPECT_TRUE(cues->lowHealth);
        low = std::min(low, cues->pulse);
        high = std::max(high, cues->pulse);
    }
    EXPECT_LT(low, 0.2f);
    EXPECT_GT(high, 0.8f) << "the pulse beats within a second";
    EXPECT_GE(Sounds().size(), 1u);
    // Compares with a string of equal length made only of b, so a different cue sound anywhere
    // would fail. One second may catch one beat or two.
    EXPECT_EQ(Sounds(), std::string(Sounds().size(), 'b')) << "a heartbeat per pulse";
    EXPECT_LE(Sounds().size(), 2u);

    kit::GunComponent* pistol = r.guns[0];
    pistol->SetBulletsLeft(0);
    // The reserve is emptied as well, so there is nothing to reload from; a negative reload value
    // means that no reload is running.
    pistol->SetAmmo(0);
    world.Step();
    EXPECT_TRUE(cues->magazineEmpty);
    EXPECT_LT(cues->reload, 0.0f);

    pistol->SetAmmo(24);
    ASSERT_TRUE(pistol->TryReload());
    world.Step();
    const float early = cues->reload;
    Steps(0.5f);
    EXPECT_GE(early, 0.0f);
    // One step plus 30 makes 31/60, about 0.52, which is within the tolerance.
    EXPECT_NEAR(cues->reload, 0.5f, 0.05f) << "half of the 1 s reload";
    // 31 + 36 = 67 steps, past the 60 that the reload takes.
    Steps(0.6f);
    EXPECT_LT(cues->reload, 0.0f);
    EXPECT_FALSE(cues->magazineEmpty);

    tracker->gameObject().SetActive(false);
    world.Step();
    EXPECT_FALSE(cues->visible) << "hiding the HUD hides the cues";
}

}  // namespace
