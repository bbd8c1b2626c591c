/*
 * Fires and reloads the guns of a loaded player rig and checks magazine and reserve counts, event
 * order, spread and the published rays. Each test loads its own rig, overriding gun fields where
 * it needs to, and a GunJournal then turns the gun's events into short strings that can be
 * compared as a sequence. Direct Fire and TryReload calls test the gun alone; the input tests set
 * button states and step the world. Reloads and weapon changes need world time to pass before
 * their results can be read.
 */
#include <string>
#include <vector>

#include "PlayerTestSupport.h"

namespace playertest {
namespace {

using GunComponentTest = PlayerKitTest;

/// "B 11/24" for a bullets-changed event, "A 11/24" for ammo changed, "F 0/0" for ammo finished.
struct GunJournal {
    std::vector<std::string> lines;
    // Called after the "F" line is recorded, so a test can note what else had already happened at
    // that moment.
    std::function<void()> onFinished;
    // The gun is given this journal's address, so the journal must stay in place for as long as
    // the gun can raise events.
    void Watch(kit::GunComponent* gun) {
        gun->BulletsChanged.Add(this, &GunJournal::OnBullets);
        gun->AmmoChanged.Add(this, &GunJournal::OnAmmo);
        gun->AmmoFinished.Add(this, &GunJournal::OnFinished);
    }
    // Counts are read while the event is being raised, so each line shows the state between two
    // changes, such as a filled magazine whose rounds are not yet taken from the reserve.
    static std::string Counts(kit::GunComponent* g) {
        return std::to_string(g->BulletsLeft()) + "/" + std::to_string(g->Ammo());
    }
    void OnBullets(kit::GunComponent* g, const engine::EventArgs&) { lines.push_back("B " + Counts(g)); }
    void OnAmmo(kit::GunComponent* g, const engine::EventArgs&) { lines.push_back("A " + Counts(g)); }
    void OnFinished(kit::GunComponent* g, const engine::EventArgs&) {
        lines.push_back("F " + Counts(g));
        if (onFinished) onFinished();
    }
    int Count(char kind) const {
        int n = 0;
        // The comparison adds 1 or 0; l[0] exists because each line begins with its kind letter.
        for (const auto& l : lines) n += l[0] == kind;
        return n;
    }
};

TEST_F(GunComponentTest, StartFillsMagazineAndLimitsReserveOfEveryListedGun) {
    // The pistol's 3 rounds are topped up to 12 and its reserve of 500 is cut to 100. The SMG's
    // maxAmmo of 0 means no limit, so its 40 stay.
    Rig r = LoadRig(RigScene({{GunField("Pistol", "bulletsLeft"), 3},  // magazine of 12
                              {GunField("Pistol", "ammo"), 500},
                              {GunField("Pistol", "maxAmmo"), 100},
                              {GunField("SMG", "bulletsLeft"), 0},  // magazine of 30
                              {GunField("SMG", "ammo"), 40},
                              {GunField("SMG", "maxAmmo"), 0}}));
    EXPECT_EQ(r.guns[0]->BulletsLeft(), 12);
    EXPECT_EQ(r.guns[0]->Ammo(), 100);
    // Put away at start, started all the same.
    EXPECT_FALSE(r.guns[1]->gameObject().ActiveSelf());
    EXPECT_EQ(r.guns[1]->BulletsLeft(), 30);
    EXPECT_EQ(r.guns[1]->Ammo(), 40);
}

TEST_F(GunComponentTest, MissionSetUpOfAPutAwayGunSurvivesItsDrawing) {
    Rig r = LoadRig();
    kit::GunComponent* rifle = r.guns[1];
    // Set before bulletsPerClip is raised, so the setter has to accept more rounds than the clip
    // size of that moment. Start has already run for this gun; filling or limiting again on
    // drawing could undo these values.
    rifle->SetBulletsLeft(35);
    rifle->bulletsPerClip = 35;
    rifle->bulletsToReload = 35;
    rifle->SetAmmo(210);
    owner->StartCoroutine(r.arsenal->SelectWeaponCo(rifle->weaponNumber));
    world.RunSeconds(1.0);
    ASSERT_TRUE(rifle->gameObject().ActiveSelf());
    EXPECT_EQ(rifle->BulletsLeft(), 35);
    EXPECT_EQ(rifle->Ammo(), 210);
}

TEST_F(GunComponentTest, SettersRaiseOnEveryAssignment) {
    Rig r = LoadRig(RigScene({{GunField("Pistol", "ammo"), 24}}));
    GunJournal j;
    j.Watch(r.guns[0]);
    r.guns[0]->SetBulletsLeft(5);
    // The same value again still has to raise an event, hence two equal "B 5/24" lines.
    r.guns[0]->SetBulletsLeft(5);
    r.guns[0]->SetAmmo(7);
    // Errors are compared as a difference, so anything logged earlier does not matter. The
    // negative amount logs one error, is stored as 0 and still raises its event.
    const int errors = world.log.ErrorCount();
    r.guns[0]->SetAmmo(-3);
    EXPECT_EQ(world.log.ErrorCount() - errors, 1);
    EXPECT_EQ(j.lines, (std::vector<std::string>{"B 5/24", "B 5/24", "A 5/7", "A 5/0"}));
}

TEST_F(GunComponentTest, ShotAndReloadRaiseMagazineThenReserve) {
    Rig r = LoadRig(RigScene({{GunField("Pistol", "ammo"), 24}, {GunField("Pistol", "reloadTime"), 1.0}}));
    GunJournal j;
    j.Watch(r.guns[0]);
    ASSERT_TRUE(r.guns[0]->Fire());
    ASSERT_TRUE(r.guns[0]->TryReload());
    world.RunSeconds(0.95);
    EXPECT_EQ(j.lines, (std::vector<std::string>{"B 11/24"}));  // reloading takes 1 s
    world.RunSeconds(0.1);
    // One round is missing, so the reserve drops from 24 to 23. The magazine event comes first and
    // still shows the old reserve.
    EXPECT_EQ(j.lines, (std::vector<std::string>{"B 11/24", "B 12/24", "A 12/23"}));
    EXPECT_FALSE(r.guns[0]->IsReloading());
    EXPECT_FALSE(r.guns[0]->TryReload());  // full
}

TEST_F(GunComponentTest, ReloadStepsLoadBulletsPerReloadUntilFullOrReserveEmpty) {
    Rig r = LoadRig(RigScene({{GunField("Pistol", "bulletsPerClip"), 5},
                              {GunField("Pistol", "bulletsToReload"), 2},
                              {GunField("Pistol", "ammo"), 3},
                              {GunField("Pistol", "reloadTime"), 0.5}}));
    kit::GunComponent* gun = r.guns[0];
    // Done before the journal is attached, so this assignment does not appear in the expected
    // lines.
    gun->SetBulletsLeft(0);
    GunJournal j;
    j.Watch(gun);
    ASSERT_TRUE(gun->TryReload());
    world.RunSeconds(2.0);
    // The first step loads 2 and leaves 1 in reserve; the second can load only that 1. Reloading
    // ends at 3 of 5 because the reserve is empty.
    EXPECT_EQ(j.lines, (std::vector<std::string>{"B 2/3", "A 2/1", "B 3/1", "A 3/0"}));
}

TEST_F(GunComponentTest, AmmoFinishedAtTheEndOfThePullThatEmptiedBoth) {
    struct Case {
        int magazine, reserve, pulls;
        int finishedAfterPull;  // one-based; 0 = never
    };
    // Pulls after the emptying one check that the event is not repeated. With 1/5 the reserve
    // keeps the gun from being finished, and with 0/0 it was empty before the first pull, so dry
    // pulls report nothing.
    const Case cases[] = {{1, 0, 3, 1}, {3, 0, 4, 3}, {1, 5, 2, 0}, {0, 0, 2, 0}};
    for (const Case& c : cases) {
        Rig r = LoadRig();  // a fresh level for each case
        Target* wall = MakeWall("Wall", {0.0f, 1.6f, 10.0f}, {4.0f, 4.0f, 0.2f});
        kit::GunComponent* gun = r.guns[0];
        gun->SetBulletsLeft(c.magazine);
        gun->SetAmmo(c.reserve);
        GunJournal j;
        j.Watch(gun);
        std::size_t hitsAtFinish = 0;
        // The hits are counted inside the event. For 3/0 the wall must already have 3 when it
        // arrives, which shows that the last shot landed first.
        j.onFinished = [&] { hitsAtFinish = wall->hits.size(); };
        int finishedAt = 0;
        for (int p = 1; p <= c.pulls; ++p) {
            // Pulls follow each other without a world step, so the fire rate does not hold back
            // direct calls.
            gun->Fire();
            if (j.Count('F') == 1 && finishedAt == 0) finishedAt = p;
        }
        const std::string label = std::to_string(c.magazine) + "/" + std::to_string(c.reserve);
        EXPECT_EQ(j.Count('F'), c.finishedAfterPull ? 1 : 0) << label;
        EXPECT_EQ(finishedAt, c.finishedAfterPull) << label;
        // The emptying shot had already hit when the gun said so.
        if (c.finishedAfterPull) {
            EXPECT_EQ(hitsAtFinish, std::size_t(c.finishedAfterPull)) << label;
        }
    }
}

TEST_F(GunComponentTest, LastBulletKillsBeforeAmmoFinished) {
    // Damage equals the NPC's 25 hit points and the spread is zero, so the single bullet is
    // certain to kill if it meets the body.
    Rig r = LoadRig(RigScene({{GunField("Pistol", "damage"), 25}, {GunField("Pistol", "inaccuracy"), 0.0}}));
    kit::NpcBrain* npc = MakeNpc("Last", {0.0f, 0.0f, 10.0f}, 25.0f);
    // Both handlers append to this one list, which makes the order of the two events visible.
    std::vector<std::string> order;
    Counter<kit::NpcBrain*> died;
    died.onRaise = [&](kit::NpcBrain*) { order.push_back("npc died"); };
    npc->Died.Add(&died, &Counter<kit::NpcBrain*>::On);
    GunJournal j;
    j.Watch(r.guns[0]);
    j.onFinished = [&] { order.push_back("ammo finished"); };
    r.guns[0]->SetBulletsLeft(1);
    r.guns[0]->SetAmmo(0);
    Aim(r, {0.0f, 1.2f, 10.0f});
    r.guns[0]->Fire();
    EXPECT_EQ(order, (std::vector<std::string>{"npc died", "ammo finished"}));
}

TEST_F(GunComponentTest, HeldFireEmptiesAnAutomaticGunOnceThroughTheInput) {
    Rig r = LoadRig(RigScene({{GunField("SMG", "fireRate"), 0.1}}));
    owner->StartCoroutine(r.arsenal->SelectWeaponCo(1));
    world.RunSeconds(1.0);
    kit::GunComponent* rifle = r.guns[1];
    rifle->SetBulletsLeft(5);
    rifle->SetAmmo(0);
    GunJournal j;
    j.Watch(rifle);
    // Only the held state is set, without a press, and that is enough for an automatic gun.
    buttons->fireHeld = true;
    world.RunSeconds(0.45);  // 0.1 s apart: shots at 0, 0.1, 0.2, 0.3, 0.4
    EXPECT_EQ(j.Count('B'), 5);
    // The trigger stays held on an empty gun: no further bullet events may come and the finish
    // must not be raised again.
    world.RunSeconds(1.0);
    EXPECT_EQ(j.Count('B'), 5);
    EXPECT_EQ(j.Count('F'), 1);
    EXPECT_EQ(j.lines.back(), "F 0/0");
}

TEST_F(GunComponentTest, SemiAutomaticFiresOncePerPressAndReloadsAnEmptyMagazine) {
    Rig r = LoadRig(RigScene({{GunField("Pistol", "ammo"), 24}, {GunField("Pistol", "reloadTime"), 1.0}}));
    kit::GunComponent* pistol = r.guns[0];
    pistol->SetBulletsLeft(2);
    buttons->fireHeld = true;
    // A press lasts for one step and is cleared by hand, while fireHeld stays on. The 30 frames
    // that follow must therefore not fire again.
    buttons->firePressed = true;
    world.Step();
    buttons->firePressed = false;
    world.RunFrames(30);
    EXPECT_EQ(pistol->BulletsLeft(), 1);
    buttons->firePressed = true;
    world.Step();
    buttons->firePressed = false;
    EXPECT_EQ(pistol->BulletsLeft(), 0);
    EXPECT_TRUE(pistol->IsReloading());  // an emptied magazine reloads by itself
    world.RunSeconds(1.1);
    EXPECT_EQ(pistol->BulletsLeft(), 12);
    // The 12 rounds loaded come out of the reserve of 24.
    EXPECT_EQ(pistol->Ammo(), 12);
}

TEST_F(GunComponentTest, ShotsStayInsideTheSpreadConeAndSkipTriggers) {
    Rig r = LoadRig(RigScene({{GunField("Pistol", "inaccuracy"), 3.0},
                              {GunField("Pistol", "bulletsPerClip"), 500},
                              {GunField("Pistol", "damage"), 20}}));
    // A 3 degree cone is about 1 m in radius at 20 m, so a wall reaching 15 m to each side cannot
    // be missed.
    Target* wall = MakeWall("Wall", {0.0f, 1.6f, 20.0f}, {30.0f, 30.0f, 0.2f});
    Target* volume = MakeWall("Volume", {0.0f, 1.6f, 5.0f}, {30.0f, 30.0f, 0.2f});
    // The volume spans the whole cone in front of the wall, so each shot has to pass through it.
    volume->GetComponent<physics::BoxCollider>()->isTrigger = true;
    const math::Vector3 eye = r.look->transform().Position();
    float widest = 0.0f;
    for (int i = 0; i < 200; ++i) r.guns[0]->Fire();
    ASSERT_EQ(wall->hits.size(), 200u);
    EXPECT_TRUE(volume->hits.empty());
    for (const auto& h : wall->hits) {
        widest = std::max(widest, math::Angle(h.point - eye, math::kForward));
        EXPECT_TRUE(h.fromPlayer);
        EXPECT_FALSE(h.explosive);
        EXPECT_EQ(h.source, r.player);
        EXPECT_FLOAT_EQ(h.amount, 20.0f);
    }
    EXPECT_LE(widest, 3.0f + 1e-3f);
    // The upper bound alone would also hold if every shot went dead centre.
    EXPECT_GT(widest, 1.5f);  // spread, not a single line
}

TEST_F(GunComponentTest, EachPullPublishesItsRaysAndWhatTheyMet) {
    Rig r = LoadRig(RigScene({{GunField("Pistol", "pellets"), 4},
                              {GunField("Pistol", "inaccuracy"), 0.5},
                              {GunField("Pistol", "range"), 50},
                              {GunField("Pistol", "bulletsPerClip"), 10}}));
    kit::GunComponent* gun = r.guns[0];
    EXPECT_TRUE(gun->LastShotRays().empty());
    EXPECT_EQ(gun->ShotsFired(), 0u);

    // A bare wall (nothing on it can be hurt), an NPC in front of it, open sky to the side.
    engine::GameObject* wall = world.CreateGameObject("Wall");
    wall->transform().SetPosition({0.0f, 1.6f, 20.0f});
    wall->AddComponent<physics::BoxCollider>()->size = {6.0f, 6.0f, 0.2f};
    MakeNpc("Guard", {-2.0f, 0.0f, 10.0f});
    struct Case {
        math::Vector3 aim;
        const engine::GameObject* met;  // nullptr: nothing met
        bool npc;
    } cases[] = {
        {{1.0f, 1.6f, 20.0f}, wall, false},
        {{-2.0f, 1.2f, 10.0f}, nullptr, true},  // the chest zone of the guard
        {{40.0f, 1.6f, 5.0f}, nullptr, false},
    };
    std::uint64_t pulls = 0;
    for (const Case& c : cases) {
        Aim(r, c.aim);
        ASSERT_TRUE(gun->Fire());
        // Counts pulls, not pellets: four rays still add one.
        EXPECT_EQ(gun->ShotsFired(), ++pulls);
        ASSERT_EQ(gun->LastShotRays().size(), 4u) << "one ray per pellet, the last pull's only";
        for (const kit::GunComponent::ShotRay& ray : gun->LastShotRays()) {
            // The spread is 0.5 degrees, with a small margin for rounding.
            EXPECT_LT(math::Angle(ray.direction, c.aim - ray.origin), 0.51f);
            EXPECT_EQ(ray.npc, c.npc);
            if (c.met) {
                EXPECT_EQ(ray.object.Get(), c.met);
            }
            // Without a hit there is no point or normal to check.
            if (!c.met && !c.npc) {
                EXPECT_FALSE(ray.hit);
                continue;
            }
            ASSERT_TRUE(ray.hit);
            EXPECT_LT(math::Angle(ray.point - ray.origin, ray.direction), 0.01f)
                << "the point lies on the ray";
            EXPECT_LT(glm::dot(ray.normal, ray.direction), 0.0f) << "the surface faces the shooter";
        }
    }
}

}  // namespace
}  // namespace playertest
