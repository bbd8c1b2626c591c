// Template copies in scene data (overrides, extra components and children, nested templates) and
// copies made at run time with Instantiate.

#include <gtest/gtest.h>

#include "SceneDataSupport.h"
#include "support/ResultCheck.h"

namespace scenetest {
namespace {

using engine::GameObject;
using engine::Template;

std::vector<std::string> ChildNames(const GameObject& go) {
    std::vector<std::string> out;
    for (int i = 0; i < go.transform().ChildCount(); ++i)
        out.push_back(go.transform().GetChild(i)->gameObject().Name());
    return out;
}

// A null object and a path that leads nowhere both give null, so a failed lookup shows up as a
// failed comparison and not as a crash.
GameObject* Child(GameObject* go, const std::string& path) {
    engine::Transform* t = go ? go->transform().Find(path) : nullptr;
    return t ? &t->gameObject() : nullptr;
}

using Templates = ContentTest;

TEST_F(Templates, SceneCopiesTakeOverridesExtrasAndNestedTemplates) {
    ASSERT_TRUE(testsupport::Succeeded(world.LoadSceneNow("Barracks")));
    EXPECT_EQ(world.ActiveSceneIndex(), -1);  // not in the build list

    // A copy with overrides, an extra component and an extra child.
    GameObject* guard = At("/Base/Guard");
    Soldier* gs = Get<Soldier>("/Base/Guard");
    ASSERT_TRUE(guard && gs);
    EXPECT_EQ(guard->Layer(), 21);
    EXPECT_EQ(guard->transform().LocalPosition(), math::Vector3(5, 0, 0));
    EXPECT_NEAR(guard->transform().LocalEulerAngles().y, 180.0f, 1e-3f);
    // The extra child Radio comes after the children that the template brings.
    EXPECT_EQ(ChildNames(*guard), (std::vector<std::string>{"Body", "Gun", "Radio"}));
    EXPECT_EQ(gs->faction, 3);
    // The reference leads to the head inside this copy. The plain copy further down has its own at
    // /Soldier/Body/Head, so paths are resolved from each copy's root.
    EXPECT_EQ(gs->head.Get(), At("/Base/Guard/Body/Head"));
    EXPECT_EQ(gs->headZone.Get(), Get<HitZone>("/Base/Guard/Body/Head"));
    // The override reaches a component on a descendant: the template's own multiplier is 2, as the
    // plain copy shows.
    EXPECT_FLOAT_EQ(gs->headZone->multiplier, 4.0f);
    EXPECT_EQ(gs->self.Get(), guard);
    EXPECT_EQ(gs->target.Get(), At("/Base/Flag")) << "a scene's copy may use absolute paths";
    EXPECT_EQ(gs->buddy.Get(), At("/Base/Guard/Radio")) << "an override may name an extra child";
    ASSERT_EQ(gs->parts.size(), 3u);
    EXPECT_EQ(gs->parts[2].Get(), At("/Base/Guard/Gun/Muzzle"));
    // An override can also switch a component off; the plain copy's Health stays enabled.
    EXPECT_FALSE(Get<Health>("/Base/Guard")->IsEnabled());
    EXPECT_FLOAT_EQ(Get<Health>("/Base/Guard")->hp, 80.0f);
    ASSERT_TRUE(Get<Tuning>("/Base/Guard"));
    EXPECT_EQ(Get<Tuning>("/Base/Guard")->label, "extra");
    EXPECT_FLOAT_EQ(Get<HitZone>("/Base/Guard/Radio")->multiplier, 9.0f);

    // A plain copy keeps the template's own values and name.
    Soldier* plain = Get<Soldier>("/Soldier");
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->faction, 1);
    EXPECT_EQ(At("/Soldier")->Layer(), 20);
    EXPECT_EQ(plain->head.Get(), At("/Soldier/Body/Head"));
    EXPECT_FLOAT_EQ(plain->headZone->multiplier, 2.0f);
    EXPECT_TRUE(Get<Health>("/Soldier")->IsEnabled());
    // No Radio here: the extra child belongs to the Guard copy alone.
    EXPECT_EQ(ChildNames(*At("/Soldier")), (std::vector<std::string>{"Body", "Gun"}));

    // A template made of copies of another template.
    Squad* squad = Get<Squad>("/Squad1");
    Soldier* alpha = Get<Soldier>("/Squad1/Alpha");
    Soldier* bravo = Get<Soldier>("/Squad1/Bravo");
    ASSERT_TRUE(squad && alpha && bravo);
    EXPECT_EQ(squad->leader.Get(), alpha);
    ASSERT_EQ(squad->members.size(), 2u);
    EXPECT_EQ(squad->members[1].Get(), bravo);
    // Overrides inside the Squad template work per copy. Alpha changes the faction to 2 and keeps
    // the multiplier 2, while Bravo keeps faction 1 and changes the multiplier to 5.
    EXPECT_EQ(alpha->faction, 2);
    EXPECT_EQ(bravo->faction, 1);
    EXPECT_FLOAT_EQ(alpha->headZone->multiplier, 2.0f);
    EXPECT_FLOAT_EQ(bravo->headZone->multiplier, 5.0f);
    EXPECT_EQ(bravo->head.Get(), At("/Squad1/Bravo/Body/Head"));
    EXPECT_EQ(bravo->buddy.Get(), At("/Squad1/Bravo/Radio"));
    EXPECT_EQ(At("/Squad1/Bravo")->transform().LocalPosition(), math::Vector3(2, 0, 0));

    // Take empties the journal, so what loading wrote is not mixed with the lines the three events
    // write.
    journal.Take();
    squad->onWipe.Invoke();
    bravo->onDown.Invoke();
    gs->onDown.Invoke();
    // The lines follow the order of the Invoke calls. Bravo and Guard come from the same template,
    // yet each event reaches the Gun in its own copy.
    EXPECT_EQ(journal.Take(), (std::vector<std::string>{"Clicker.SetText(wiped)@/Squad1/Medic",
                                                        "Clicker.Ping()@/Squad1/Bravo/Gun",
                                                        "Clicker.Ping()@/Base/Guard/Gun"}));

    // The overrides changed the copies, never the template.
    GameObject* fresh = world.Instantiate(world.resources.Load<Template>("templates/Soldier"));
    ASSERT_TRUE(fresh);
    // Guard had faction 3, a disabled Health and a Radio. A copy made after that still shows
    // faction 1, an enabled Health and two children, so none of it leaked into the loaded
    // template.
    EXPECT_EQ(fresh->GetComponent<Soldier>()->faction, 1);
    EXPECT_TRUE(fresh->GetComponent<Health>()->IsEnabled());
    EXPECT_EQ(ChildNames(*fresh), (std::vector<std::string>{"Body", "Gun"}));
}

TEST_F(Templates, OverridesReplaceReferencesListsAndClickLists) {
    // Each override replaces what the template says, including references the template resolves
    // later: a null, a shorter and a longer list, another click list.
    const nlohmann::json scene = nlohmann::json::parse(R"({"kind": "scene", "objects": [
        {"template": "templates/Soldier", "name": "Short",
         "overrides": {"Soldier.head": null, "Soldier.parts": ["Gun"],
                       "Soldier.onDown": [{"target": ".", "method": "Ping", "type": "Beeper"}]},
         "components": [{"type": "Beeper"}]},
        {"template": "templates/Soldier", "name": "Long",
         "overrides": {"Soldier.parts": ["Gun", "Body", "Body/Head", "Gun/Muzzle", "."]}}
    ]})");
    ASSERT_TRUE(testsupport::Succeeded(world.LoadSceneFromData(scene, "Overrides")));
    Soldier* shorter = Get<Soldier>("/Short");
    Soldier* longer = Get<Soldier>("/Long");
    ASSERT_TRUE(shorter && longer);
    // A null override has to leave the reference empty, and not let the template's head path fill
    // it in again when references are resolved.
    EXPECT_TRUE(shorter->head.IsEmpty());
    // The list is replaced and not merged by index: one entry in the override means one entry in
    // the result.
    ASSERT_EQ(shorter->parts.size(), 1u);
    EXPECT_EQ(shorter->parts[0].Get(), At("/Short/Gun"));
    ASSERT_EQ(longer->parts.size(), 5u);
    EXPECT_EQ(longer->parts[0].Get(), At("/Long/Gun"));
    EXPECT_EQ(longer->parts[3].Get(), At("/Long/Gun/Muzzle"));
    // The path "." names the copy's own root, here /Long.
    EXPECT_EQ(longer->parts[4].Get(), At("/Long"));
    journal.Take();
    shorter->onDown.Invoke();
    // A single line shows that the template's click on the Gun's Clicker was dropped. The target
    // "." is the copy itself, and the type Beeper is the extra component this entry adds, so the
    // override can name components that the template lacks.
    EXPECT_EQ(journal.Take(), (std::vector<std::string>{"Beeper.Ping()@/Short"}));
}

TEST_F(Templates, InstantiateMakesIndependentCopiesAndWakesThemInsideTheCall) {
    const Template* tpl = world.resources.Load<Template>("templates/Soldier");
    ASSERT_TRUE(tpl);
    GameObject* spawner = world.CreateGameObject("Spawner");
    // Away from the origin, so that local and world positions of its children differ in the checks
    // below.
    spawner->transform().SetPosition({10, 0, 0});
    journal.Take();

    GameObject* a = world.Instantiate(tpl, spawner);
    ASSERT_TRUE(a);
    // Awake and OnEnable have already run when Instantiate returns, so a caller may use the copy
    // at once. Start is not among them; it comes with the next Step.
    EXPECT_EQ(journal.Take(), (std::vector<std::string>{"Soldier.Awake", "Soldier.OnEnable"}));
    GameObject* b = world.Instantiate(tpl, spawner);
    ASSERT_TRUE(b && b != a);
    // Both copies start with the template's name. Renaming one makes its path and its journal
    // lines distinguishable from the other's.
    b->SetName("Second");
    EXPECT_EQ(ChildNames(*spawner), (std::vector<std::string>{"Soldier", "Second"}));
    EXPECT_EQ(a->GetScene(), &world.ActiveScene());

    // Relative references point inside each copy.
    Soldier* sa = a->GetComponent<Soldier>();
    Soldier* sb = b->GetComponent<Soldier>();
    ASSERT_TRUE(sa && sb);
    EXPECT_EQ(sa->head.Get(), Child(a, "Body/Head"));
    EXPECT_EQ(sb->head.Get(), Child(b, "Body/Head"));
    EXPECT_EQ(sb->headZone.Get(), Child(b, "Body/Head")->GetComponent<HitZone>());
    EXPECT_EQ(sb->self.Get(), b);
    journal.Take();
    sb->onDown.Invoke();
    EXPECT_EQ(journal.Take(), (std::vector<std::string>{"Clicker.Ping()@/Spawner/Second/Gun"}));

    // The copies share nothing.
    sa->faction = 9;
    // Changes a value on a child as well as on the root, so a component shared deeper in the
    // hierarchy would show up too.
    sa->headZone->multiplier = 7;
    EXPECT_EQ(sb->faction, 1);
    EXPECT_FLOAT_EQ(sb->headZone->multiplier, 2.0f);
    world.DestroyImmediate(a);
    // With the first copy destroyed, a reference that led into it would now be empty. These are
    // still set, so they lead into the second copy.
    EXPECT_TRUE(sb->head);
    EXPECT_TRUE(sb->headZone);

    journal.Take();
    world.Step();
    // The name is read when the line is written: the object was created as Soldier, but its Start
    // is logged under Second.
    EXPECT_EQ(journal.Count("Second.Start"), 1);

    // Without a parent the copy is a root of the running scene; with a pose it is placed in world space.
    GameObject* root = world.Instantiate(tpl);
    ASSERT_TRUE(root);
    EXPECT_EQ(root->transform().Parent(), nullptr);
    EXPECT_EQ(world.ActiveScene().Roots().back(), root);
    // The first copy is destroyed and the other one is a child of Spawner, so this root is the
    // only object that the absolute path can match.
    EXPECT_EQ(world.Find("/Soldier"), root);
    GameObject* placed = world.Instantiate(tpl, {1, 2, 3}, math::Euler(0, 90, 0), spawner);
    ASSERT_TRUE(placed);
    EXPECT_EQ(&placed->transform().Parent()->gameObject(), spawner);
    const math::Vector3 p = placed->transform().Position();
    EXPECT_NEAR(p.x, 1.0f, 1e-4f);
    EXPECT_NEAR(p.y, 2.0f, 1e-4f);
    EXPECT_NEAR(p.z, 3.0f, 1e-4f);
    // The given position is in world space: Spawner stands at x = 10 without rotation, so world x
    // 1 becomes local 1 - 10 = -9.
    EXPECT_NEAR(placed->transform().LocalPosition().x, -9.0f, 1e-4f);
    EXPECT_NEAR(placed->transform().EulerAngles().y, 90.0f, 1e-3f);

    // Emptied first, so that the count below holds only what the null template causes: one error
    // and a null result.
    world.log.ClearEntries();
    EXPECT_EQ(world.Instantiate(nullptr, spawner), nullptr);
    EXPECT_EQ(world.log.ErrorCount(), 1);
}

TEST_F(Templates, InstantiatedNestedTemplatesReferInsideTheirOwnCopy) {
    const Template* tpl = world.resources.Load<Template>("templates/Squad");
    ASSERT_TRUE(tpl);
    GameObject* first = world.Instantiate(tpl);
    // Both squads are alive at the same time, so a reference resolved into the wrong copy would
    // fail the comparisons below.
    GameObject* second = world.Instantiate(tpl);
    ASSERT_TRUE(first && second);
    Squad* s1 = first->GetComponent<Squad>();
    Squad* s2 = second->GetComponent<Squad>();
    ASSERT_TRUE(s1 && s2);
    EXPECT_EQ(s1->leader.Get(), Child(first, "Alpha")->GetComponent<Soldier>());
    EXPECT_EQ(s2->leader.Get(), Child(second, "Alpha")->GetComponent<Soldier>());
    EXPECT_EQ(s2->members[1].Get(), Child(second, "Bravo")->GetComponent<Soldier>());
    // Follows two references in a row: the squad's leader, then that soldier's head. Both must
    // stay inside the second squad, although the soldier comes from a template of its own.
    EXPECT_EQ(s2->leader->head.Get(), Child(second, "Alpha/Body/Head"));
    EXPECT_FLOAT_EQ(s2->members[1]->headZone->multiplier, 5.0f);
}

}  // namespace
}  // namespace scenetest
