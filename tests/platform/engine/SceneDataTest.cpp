// A scene from a file: hierarchy, layers, transforms, every field kind, click lists, and the queries
// that find objects and components in it.

#include <gtest/gtest.h>

#include "SceneDataSupport.h"
#include "support/ResultCheck.h"

namespace scenetest {
namespace {

using engine::GameObject;

// Compares each axis with an absolute tolerance of 1e-4, because world positions and Euler angles
// come out of float rotation maths and rarely match bit for bit. The checks are non-fatal, so one
// call can report all three axes, each labelled with `what`.
void ExpectNear(const math::Vector3& got, const math::Vector3& want, const char* what) {
    EXPECT_NEAR(got.x, want.x, 1e-4f) << what;
    EXPECT_NEAR(got.y, want.y, 1e-4f) << what;
    EXPECT_NEAR(got.z, want.z, 1e-4f) << what;
}

// Lists the direct children only, in sibling order, so comparing the result checks order as well
// as membership. Names rather than pointers make a mismatch readable in the test output.
std::vector<std::string> ChildNames(const GameObject& go) {
    std::vector<std::string> out;
    for (int i = 0; i < go.transform().ChildCount(); ++i)
        out.push_back(go.transform().GetChild(i)->gameObject().Name());
    return out;
}

// Gives each test a freshly loaded Showcase scene. The expected paths, names and numbers below all
// belong to that scene's content, so a change there has to be matched here.
class SceneData : public ContentTest {
protected:
    // A fatal failure in SetUp makes gtest skip the test body, so the tests can take the scene as
    // loaded.
    void SetUp() override { ASSERT_TRUE(testsupport::Succeeded(world.LoadSceneNow("Showcase"))); }
};

TEST_F(SceneData, BuildsNestedObjectsWithLayersActiveFlagsAndTransforms) {
    std::vector<std::string> roots;
    for (GameObject* go : world.ActiveScene().Roots()) roots.push_back(go->Name());
    // Vector equality also fixes the order of the roots.
    EXPECT_EQ(roots, (std::vector<std::string>{"Level", "Route", "Tuning", "Links", "Canvas"}));
    GameObject* level = At("/Level");
    GameObject* gate = At("/Level/Gate");
    GameObject* crate = At("/Level/Props/Crate");
    // Stops the test when a path did not resolve, since these pointers are dereferenced below.
    ASSERT_TRUE(level && gate && crate);
    EXPECT_EQ(ChildNames(*level), (std::vector<std::string>{"Floor", "Props", "Gate"}));
    EXPECT_EQ(&gate->transform().Parent()->gameObject(), level);

    EXPECT_EQ(level->Layer(), 10);
    EXPECT_EQ(At("/Level/Floor")->Layer(), 0);  // not inherited from the parent
    EXPECT_EQ(crate->Layer(), 11);
    // 31 is the highest layer the loader accepts; the error table covers 32 and -1.
    EXPECT_EQ(At("/Route/Marker")->Layer(), 31);

    // Crate keeps its own active flag while the inactive Props above it makes it inactive in the
    // hierarchy. The two answers have to stay separate.
    EXPECT_FALSE(At("/Level/Props")->ActiveSelf());
    EXPECT_TRUE(crate->ActiveSelf());
    EXPECT_FALSE(crate->IsActiveInHierarchy());
    EXPECT_TRUE(gate->IsActiveInHierarchy());

    // Level: at (1, 2, 3), yawed 90 degrees (forward turns to +X), scaled 2.
    ExpectNear(level->transform().LocalPosition(), {1, 2, 3}, "level position");
    ExpectNear(level->transform().LocalScale(), {2, 2, 2}, "level scale");
    ExpectNear(level->transform().LocalEulerAngles(), {0, 90, 0}, "level euler");
    ExpectNear(level->transform().Forward(), {1, 0, 0}, "level forward");
    // Shows the parent's scale at work: the floor is 2 below Level in world units, which is a
    // local offset of -1 times the scale of 2, so y is 2 - 2 = 0. The yaw leaves y alone.
    ExpectNear(At("/Level/Floor")->transform().Position(), {1, 0, 3}, "floor world position");
    // A local offset of (0, 0, 1) is scaled to (0, 0, 2), turned by the yaw to (2, 0, 0) and added
    // to (1, 2, 3). Leaving out the scale would give x = 2, and leaving out the yaw would move z
    // instead.
    ExpectNear(gate->transform().Position(), {3, 2, 3}, "gate world position");
    // A pitch of -90 reads back as 270 and turns the gate's forward up.
    ExpectNear(gate->transform().LocalEulerAngles(), {270, 0, 0}, "gate euler");
    // Forward is a world direction, but Level's yaw turns about the vertical axis and so leaves an
    // upward vector unchanged.
    ExpectNear(gate->transform().Forward(), {0, 1, 0}, "gate forward");
    ExpectNear(At("/Route/W2")->transform().LocalScale(), {1, 1, 1}, "default scale");
}

TEST_F(SceneData, DecodesEveryPlainFieldKind) {
    Tuning* t = Get<Tuning>("/Tuning");
    ASSERT_TRUE(t);
    // A disabled component is still created, found and given its field values.
    EXPECT_FALSE(t->IsEnabled());
    EXPECT_TRUE(t->flag);
    EXPECT_EQ(t->count, -7);
    // The largest value a byte holds; the error table checks that 256 is refused.
    EXPECT_EQ(t->level, 255);
    // Above the signed 32-bit maximum of 2147483647, so decoding through an int would spoil it.
    // The next value needs 64 bits as well as a sign.
    EXPECT_EQ(t->big, 4000000000u);
    EXPECT_EQ(t->huge, -9000000000LL);
    EXPECT_FLOAT_EQ(t->speed, 2.5f);
    EXPECT_DOUBLE_EQ(t->precise, 0.125);
    EXPECT_EQ(t->label, "north gate");
    EXPECT_EQ(t->mode, Mode::Attack);
    EXPECT_EQ(t->size, math::Vector2(3, 4));
    EXPECT_EQ(t->offset, math::Vector3(1, -2, 3.5f));
    EXPECT_NEAR(t->tint.r, 1.0f, 1e-6f);
    // 128 / 255 is about 0.50196. The tight tolerance tells this apart from 128 / 256, which is
    // 0.5.
    EXPECT_NEAR(t->tint.g, 128.0f / 255.0f, 1e-6f);
    EXPECT_NEAR(t->tint.b, 0.0f, 1e-6f);
    EXPECT_NEAR(t->tint.a, 1.0f, 1e-6f);
    EXPECT_EQ(t->shade, math::Vector4(0.1f, 0.2f, 0.3f, 0.4f));
    // Compares the angle between the rotations, not their components, because a quaternion and its
    // negation describe the same rotation.
    EXPECT_LT(math::Angle(t->turn, math::Euler(0, 0, 90)), 0.01f);
    ExpectNear(math::Rotate(t->turn, math::kRight), {0, 1, 0}, "a roll of 90 turns right to up");
    EXPECT_EQ(t->numbers, (std::vector<int>{3, 1, 2}));
    EXPECT_EQ(t->names, (std::vector<std::string>{"alpha", "beta"}));
}

TEST_F(SceneData, ResolvesObjectComponentAndAssetReferences) {
    Linker* l = Get<Linker>("/Links");
    GameObject* gate = At("/Level/Gate");
    GameObject* crate = At("/Level/Props/Crate");
    ASSERT_TRUE(l && gate && crate);
    HitZone* gateZone = gate->GetComponent<HitZone>();
    ArmoredZone* gateArmor = gate->GetComponent<ArmoredZone>();
    // The gate carries a plain HitZone and an ArmoredZone, which also counts as a HitZone. If both
    // lookups gave the same component, the checks below could not tell which one a reference had
    // picked.
    ASSERT_NE(gateZone, gateArmor);

    EXPECT_EQ(l->target.Get(), gate);
    EXPECT_EQ(l->hidden.Get(), crate);  // references may point at inactive objects
    EXPECT_TRUE(l->none.IsEmpty());
    EXPECT_EQ(l->zone.Get(), gateZone);  // by path: the first component of the field's type
    EXPECT_EQ(l->armored.Get(), gateArmor);
    EXPECT_EQ(l->anyZone.Get(), gateArmor);  // {path, type} picks the derived one
    ASSERT_EQ(l->route.size(), 3u);
    EXPECT_EQ(l->route[0].Get(), At("/Route/W1"));
    EXPECT_EQ(l->route[1].Get(), At("/Route/W2"));
    EXPECT_EQ(l->route[2].Get(), At("/Route/W3"));
    ASSERT_EQ(l->zones.size(), 2u);
    EXPECT_EQ(l->zones[0].Get(), crate->GetComponent<HitZone>());
    EXPECT_EQ(l->zones[1].Get(), gateArmor);

    // The comparisons below are by pointer, so loading a path again has to return the very
    // instance the scene refers to, not an equal copy.
    Weapon* pistol = world.resources.Load<Weapon>("Data/Weapons/Pistol");
    Weapon* rifle = world.resources.Load<Weapon>("Data/Weapons/Rifle");
    ASSERT_TRUE(pistol && rifle);
    EXPECT_EQ(l->weapon, pistol);
    EXPECT_EQ(l->loadout, (std::vector<const Weapon*>{rifle, pistol}));
    // Checked first, because two failed loads would both be null and compare equal.
    ASSERT_TRUE(l->info);
    EXPECT_EQ(l->info, world.resources.Load<LevelInfo>("Data/Levels/Docks"));
    EXPECT_EQ(l->spawn, world.resources.Load<engine::Template>("templates/Soldier"));
}

TEST_F(SceneData, ClickListCallsEachBoundMethodInListOrder) {
    Button* b = Get<Button>("/Canvas/PlayButton");
    ASSERT_TRUE(b);
    // Discards what was recorded before the click, so the next Take holds the click's calls alone.
    journal.Take();
    b->onClick.Invoke();
    const std::string at = "@/Canvas/Menu";
    EXPECT_EQ(journal.Take(), (std::vector<std::string>{
                                  "Clicker.SetInt(3)" + at,
                                  "Clicker.Ping()" + at,
                                  "Beeper.Ping()" + at,  // "type" picks the second component
                                  "Clicker.SetFloat(0.500000)" + at,
                                  "Clicker.SetBool(true)" + at,
                                  "Clicker.SetText(go)" + at,
                                  "Clicker.Equip(Rifle)" + at,
                                  "Clicker.SetInt(-1)" + at,
                              }));
    // The bindings refer to the target; once it is gone a click reaches nothing.
    world.DestroyImmediate(At("/Canvas/Menu"));
    // The Take above emptied the journal, so a line found now could only come from this second
    // click.
    b->onClick.Invoke();
    EXPECT_TRUE(journal.lines.empty());
}

TEST_F(SceneData, FindsObjectsAndComponents) {
    GameObject* level = At("/Level");
    GameObject* gate = At("/Level/Gate");
    GameObject* crate = At("/Level/Props/Crate");
    ASSERT_TRUE(level && gate && crate);
    HitZone* gateZone = gate->GetComponent<HitZone>();
    ArmoredZone* gateArmor = gate->GetComponent<ArmoredZone>();
    HitZone* crateZone = crate->GetComponent<HitZone>();

    // A bare name matches at any depth, while a leading slash starts a path from a root.
    EXPECT_EQ(world.Find("Gate"), gate);
    EXPECT_EQ(world.Find("/Level/Gate"), gate);
    EXPECT_EQ(world.Find("Crate"), nullptr) << "inactive objects are not found";
    EXPECT_EQ(world.Find("/Level/Props/Crate"), nullptr);
    EXPECT_EQ(world.Find("Marker"), At("/Route/Marker")) << "the inactive /Level/Props/Marker comes first";
    EXPECT_EQ(world.Find("Nowhere"), nullptr);
    EXPECT_EQ(world.Find("/Level/Nowhere"), nullptr);
    EXPECT_EQ(world.Find(""), nullptr);

    // GetComponent looks at the object itself, so the zones further down do not count.
    EXPECT_EQ(level->GetComponent<HitZone>(), nullptr);
    EXPECT_EQ(gate->GetComponents<HitZone>(), (std::vector<HitZone*>{gateZone, gateArmor}));
    // Props comes before Gate under Level, so the crate's zone is first in hierarchy order. It is
    // skipped by default because Props is inactive, and passing true brings it back in front.
    EXPECT_EQ(level->GetComponentInChildren<HitZone>(), gateZone);
    EXPECT_EQ(level->GetComponentInChildren<HitZone>(true), crateZone);
    EXPECT_EQ(level->GetComponentInChildren<ArmoredZone>(), gateArmor);
    EXPECT_EQ(level->GetComponentsInChildren<HitZone>(), (std::vector<HitZone*>{gateZone, gateArmor}));
    EXPECT_EQ(level->GetComponentsInChildren<HitZone>(true),
              (std::vector<HitZone*>{crateZone, gateZone, gateArmor}));
    EXPECT_EQ(crate->GetComponentInChildren<HitZone>(), nullptr) << "an inactive object skips itself too";
    EXPECT_EQ(world.FindObjectsOfType<HitZone>(), (std::vector<HitZone*>{gateZone, gateArmor}));
    EXPECT_EQ(world.FindObjectsOfType<HitZone>(true),
              (std::vector<HitZone*>{crateZone, gateZone, gateArmor}));

    EXPECT_EQ(ChildNames(*At("/Route")), (std::vector<std::string>{"W1", "W2", "W3", "Marker"}));
    // Four children give the indices 0 to 3; one past the end yields null.
    EXPECT_EQ(At("/Route")->transform().GetChild(4), nullptr);

    // Activating the parent is enough to make Crate findable, as its own flag was already set.
    // Marker now resolves to the earlier object under Props, and the number of zones found goes
    // from 2 to 3.
    At("/Level/Props")->SetActive(true);
    EXPECT_EQ(world.Find("Crate"), crate);
    EXPECT_EQ(world.Find("Marker"), At("/Level/Props/Marker"));
    EXPECT_EQ(world.FindObjectsOfType<HitZone>().size(), 3u);
}

}  // namespace
}  // namespace scenetest
