// The lifecycle order of components: Awake, OnEnable, Start, Update, LateUpdate, OnDisable, for objects
// built in code, loaded from scene data and instantiated from templates.

#include "EngineTestSupport.h"

namespace enginetest {
namespace {

using Lines = std::vector<std::string>;

class LifecycleTest : public EngineTest {};

TEST_F(LifecycleTest, AwakeOnceEnableEachActivationStartOnceLateUpdateAfterAllUpdates) {
    Probe* a = MakeProbe("A");
    MakeProbe("B");
    // Each probe is woken and enabled inside its MakeProbe call, so A is finished before B exists
    // and no frame is needed.
    EXPECT_EQ(journal.Take(), (Lines{"A.Awake", "A.OnEnable", "B.Awake", "B.OnEnable"}));

    world.Step();
    // The frame runs in passes over all components: every Start, then every Update, every
    // LateUpdate, every OnGUI.
    EXPECT_EQ(journal.Take(), (Lines{"A.Start", "B.Start", "A.Update", "B.Update", "A.LateUpdate",
                                     "B.LateUpdate", "A.OnGUI", "B.OnGUI"}));
    world.Step();
    EXPECT_EQ(journal.Take(),
              (Lines{"A.Update", "B.Update", "A.LateUpdate", "B.LateUpdate", "A.OnGUI", "B.OnGUI"}));

    a->gameObject().SetActive(false);
    // Repeated on purpose: setting the state an object already has must not deliver a second
    // OnDisable. The same is checked for OnEnable further down.
    a->gameObject().SetActive(false);
    EXPECT_EQ(journal.Take(), (Lines{"A.OnDisable"}));
    world.Step();
    EXPECT_EQ(journal.Take(), (Lines{"B.Update", "B.LateUpdate", "B.OnGUI"}));

    // Coming back: OnEnable again, but neither Awake nor Start.
    a->gameObject().SetActive(true);
    a->gameObject().SetActive(true);
    EXPECT_EQ(journal.Take(), (Lines{"A.OnEnable"}));
    world.Step();
    EXPECT_EQ(journal.Take(),
              (Lines{"A.Update", "B.Update", "A.LateUpdate", "B.LateUpdate", "A.OnGUI", "B.OnGUI"}));
}

TEST_F(LifecycleTest, ParentActivationCarriesToActiveChildrenOnly) {
    Probe* parent = MakeProbe("P");
    Probe* kid = MakeProbe("C", &parent->gameObject());
    Probe* quiet = MakeProbe("Q", &parent->gameObject());
    // Q is switched off by its own flag, so the parent's change below finds it inactive already
    // and gives it no OnDisable.
    quiet->gameObject().SetActive(false);
    world.Step();
    journal.Take();

    parent->gameObject().SetActive(false);
    EXPECT_EQ(journal.Take(), (Lines{"P.OnDisable", "C.OnDisable"}));
    // The child's own flag is untouched by the parent. Being active in the hierarchy needs that
    // flag and an active parent chain, so here the two answers differ.
    EXPECT_TRUE(kid->gameObject().ActiveSelf());
    EXPECT_FALSE(kid->gameObject().IsActiveInHierarchy());
    EXPECT_FALSE(kid->IsActiveAndEnabled());

    // A child switched on under an inactive parent waits for the parent.
    quiet->gameObject().SetActive(true);
    EXPECT_TRUE(journal.lines.empty());
    parent->gameObject().SetActive(true);
    // Parent first, then the children in creation order. Q is included because its own flag was
    // turned on in the meantime.
    EXPECT_EQ(journal.Take(), (Lines{"P.OnEnable", "C.OnEnable", "Q.OnEnable"}));
    EXPECT_TRUE(kid->IsActiveAndEnabled());
}

TEST_F(LifecycleTest, ObjectUnderInactiveParentWakesWhenFirstActive) {
    engine::GameObject* hidden = Make("Hidden");
    hidden->SetActive(false);
    Probe* kid = MakeProbe("Kid", hidden);
    // Frames alone never wake the probe; activation does.
    world.RunFrames(3);
    EXPECT_TRUE(journal.lines.empty()) << "never active, so never woken";

    hidden->SetActive(true);
    EXPECT_EQ(journal.Take(), (Lines{"Kid.Awake", "Kid.OnEnable"}));
    world.Step();
    EXPECT_EQ(journal.Take(), (Lines{"Kid.Start", "Kid.Update", "Kid.LateUpdate", "Kid.OnGUI"}));

    hidden->SetActive(false);
    hidden->SetActive(true);
    // Switching off and on again brings OnDisable and OnEnable but no second Awake or Start. The
    // counts below cover the journal since the last Take.
    world.Step();
    EXPECT_EQ(journal.Count("Kid.Awake"), 0);
    EXPECT_EQ(journal.Count("Kid.Start"), 0);
    EXPECT_EQ(journal.Count("Kid.OnEnable"), 1);
    EXPECT_TRUE(kid->IsActiveAndEnabled());
}

TEST_F(LifecycleTest, LoadingASceneWakesEveryActiveObjectBeforeAnyStarts) {
    nlohmann::json scene = {{"kind", "scene"},
                            {"objects",
                             {ProbeObject("A", true, {ProbeObject("A1")}), ProbeObject("B"),
                              ProbeObject("Off", false, {ProbeObject("OffKid")})}}};
    LoadScene(scene);
    // Objects wake depth first, a child right after its parent, and each gets Awake and OnEnable
    // together before the next one wakes. Off and its child are absent because Off is inactive.
    EXPECT_EQ(journal.Take(),
              (Lines{"A.Awake", "A.OnEnable", "A1.Awake", "A1.OnEnable", "B.Awake", "B.OnEnable"}));

    world.Step();
    EXPECT_EQ(journal.Take(),
              (Lines{"A.Start", "A1.Start", "B.Start", "A.Update", "A1.Update", "B.Update", "A.LateUpdate",
                     "A1.LateUpdate", "B.LateUpdate", "A.OnGUI", "A1.OnGUI", "B.OnGUI"}));

    // Inactive in the data: woken only when first switched on.
    engine::GameObject* off = world.ActiveScene().Roots().at(2);
    ASSERT_EQ(off->Name(), "Off");
    // Find does not return inactive objects, which is why the test reaches Off through the scene's
    // roots: A is 0, B is 1, Off is 2.
    EXPECT_EQ(world.Find("Off"), nullptr);
    off->SetActive(true);
    EXPECT_EQ(journal.Take(), (Lines{"Off.Awake", "Off.OnEnable", "OffKid.Awake", "OffKid.OnEnable"}));
    world.Step();
    // The prefix "Off" also covers "OffKid" and leaves out the lines of A, A1 and B, which update
    // in the same frame.
    EXPECT_EQ(journal.With("Off"),
              (Lines{"Off.Start", "OffKid.Start", "Off.Update", "OffKid.Update", "Off.LateUpdate",
                     "OffKid.LateUpdate", "Off.OnGUI", "OffKid.OnGUI"}));
}

TEST_F(LifecycleTest, DisabledComponentIsAwokenButNotEnabledOrStartedUntilEnabled) {
    nlohmann::json scene = {
        {"kind", "scene"},
        {"objects", {{{"name", "D"}, {"components", {{{"type", "Probe"}, {"enabled", false}}}}}}}};
    LoadScene(scene);
    // The object itself is active and can be found; the data disables just its component.
    auto* d = world.Find("D")->GetComponent<Probe>();
    ASSERT_NE(d, nullptr);
    EXPECT_FALSE(d->IsEnabled());
    // Awake depends on the object being active, OnEnable and Start also on the component being
    // enabled.
    EXPECT_EQ(journal.Take(), (Lines{"D.Awake"}));
    world.RunFrames(2);
    EXPECT_TRUE(journal.lines.empty());

    // Switching the object off and on delivers nothing to a disabled component.
    d->gameObject().SetActive(false);
    d->gameObject().SetActive(true);
    EXPECT_TRUE(journal.lines.empty());

    // OnEnable comes at once, inside the call, but Start waits for the next frame and runs ahead
    // of the first Update.
    d->SetEnabled(true);
    EXPECT_EQ(journal.Take(), (Lines{"D.OnEnable"}));
    world.Step();
    EXPECT_EQ(journal.Take(), (Lines{"D.Start", "D.Update", "D.LateUpdate", "D.OnGUI"}));

    d->SetEnabled(false);
    EXPECT_EQ(journal.Take(), (Lines{"D.OnDisable"}));
    world.Step();
    EXPECT_TRUE(journal.lines.empty()) << "a disabled component is not updated";
    d->SetEnabled(true);
    world.Step();
    // Enabled a second time, so OnEnable repeats while Start does not.
    EXPECT_EQ(journal.Take(), (Lines{"D.OnEnable", "D.Update", "D.LateUpdate", "D.OnGUI"}));
}

TEST_F(LifecycleTest, ComponentDisabledBeforeItsObjectWakesGetsAwakeOnly) {
    Probe* p = MakeDormantProbe("P");
    // The order matters: the component has to be disabled while its object is still inactive, or
    // activation would deliver OnEnable as well.
    p->SetEnabled(false);
    p->gameObject().SetActive(true);
    EXPECT_EQ(journal.Take(), (Lines{"P.Awake"}));
    world.Step();
    EXPECT_TRUE(journal.lines.empty());
}

class ExtraProbe : public Probe {
public:
    // Set in the constructor because Awake runs inside AddComponent: a tag assigned after that
    // call would come too late for the first two lines.
    ExtraProbe() { tag = "Extra"; }
};

TEST_F(LifecycleTest, ComponentAddedToActiveObjectWakesInsideTheCallAndStartsNextFrame) {
    Probe* host = MakeProbe("Host");
    world.Step();
    journal.Take();
    host->on["Update"] = [](Probe& self) {
        // The hook runs every frame, so this check keeps it from adding another ExtraProbe in the
        // second one.
        if (self.GetComponent<ExtraProbe>()) return;
        self.gameObject().AddComponent<ExtraProbe>();
        self.Note("added");
    };
    world.Step();
    // Not updated in the frame it was added in.
    EXPECT_EQ(journal.Take(), (Lines{"Host.Update", "Extra.Awake", "Extra.OnEnable", "Host.added",
                                     "Host.LateUpdate", "Host.OnGUI"}));
    world.Step();
    // Extra starts before any update of the frame, even that of Host, which was created first.
    EXPECT_EQ(journal.Take(), (Lines{"Extra.Start", "Host.Update", "Extra.Update", "Host.LateUpdate",
                                     "Extra.LateUpdate", "Host.OnGUI", "Extra.OnGUI"}));
}

class InstantiateTest : public EngineTest {
protected:
    // The template is an object "Clone" with one probe and a child "Part", so the tests can see
    // how a whole hierarchy wakes. No tags are given, and the lines appear under the object names.
    InstantiateTest() {
        tpl.SetData(
            {{"name", "Clone"}, {"components", {{{"type", "Probe"}}}}, {"children", {ProbeObject("Part")}}},
            "<memory>");
    }
    engine::Template tpl;
};

TEST_F(InstantiateTest, WakesInsideTheCallAndStartsBeforeItsFirstUpdate) {
    Probe* spawner = MakeProbe("Spawner");
    world.Step();
    journal.Take();
    engine::Ref<engine::GameObject> clone;
    spawner->on["Update"] = [&](Probe& self) {
        // An empty Ref tests false, so the first update spawns and later ones do nothing.
        if (clone) return;
        clone = self.world().Instantiate(&tpl);
        self.Note("spawned");
    };
    world.Step();
    // "spawned" follows all four wake lines, so the copy and its child are awake when Instantiate
    // returns. Neither takes part in the remaining passes of this frame.
    EXPECT_EQ(journal.Take(),
              (Lines{"Spawner.Update", "Clone.Awake", "Clone.OnEnable", "Part.Awake", "Part.OnEnable",
                     "Spawner.spawned", "Spawner.LateUpdate", "Spawner.OnGUI"}));
    ASSERT_TRUE(clone);
    EXPECT_EQ(clone->GetScene(), &world.ActiveScene());
    EXPECT_EQ(world.Find("/Clone/Part"), &clone->transform().GetChild(0)->gameObject());

    world.Step();
    // Both parts of the copy start before Spawner's update, then take their turns after it in the
    // passes, in creation order.
    EXPECT_EQ(journal.Take(), (Lines{"Clone.Start", "Part.Start", "Spawner.Update", "Clone.Update",
                                     "Part.Update", "Spawner.LateUpdate", "Clone.LateUpdate",
                                     "Part.LateUpdate", "Spawner.OnGUI", "Clone.OnGUI", "Part.OnGUI"}));
}

TEST_F(InstantiateTest, PlacesTheCopyAndWakesItOnlyUnderAnActiveParent) {
    engine::GameObject* holder = Make("Holder");
    holder->transform().SetPosition({10, 0, 0});
    holder->SetActive(false);
    engine::GameObject* copy = world.Instantiate(&tpl, math::Vector3{1, 2, 3}, math::Euler(0, 90, 0), holder);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->transform().Parent(), &holder->transform());
    // The holder stands at x = 10, so a position taken relative to the parent would put the copy
    // at x = 11. It has to end up at (1, 2, 3) in world space.
    EXPECT_NEAR(glm::distance(copy->transform().Position(), math::Vector3(1, 2, 3)), 0.0f, 1e-5f);
    // A turn of 90 degrees about y carries forward onto right. The tolerance allows for float
    // rounding in the rotation.
    EXPECT_NEAR(glm::distance(copy->transform().Forward(), math::kRight), 0.0f, 1e-5f);
    EXPECT_TRUE(journal.lines.empty()) << "under an inactive parent the copy is not woken";

    holder->SetActive(true);
    EXPECT_EQ(journal.Take(), (Lines{"Clone.Awake", "Clone.OnEnable", "Part.Awake", "Part.OnEnable"}));
}

TEST_F(InstantiateTest, RefusesAMissingTemplateWithAnErrorLine) {
    EXPECT_EQ(world.Instantiate(nullptr), nullptr);
    EXPECT_EQ(world.log.ErrorCount(), 1);
    // The refusal leaves nothing behind: no half-built object joins the scene.
    EXPECT_TRUE(world.ActiveScene().Roots().empty());
}

}  // namespace
}  // namespace enginetest
