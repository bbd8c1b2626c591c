// Ref<T>: a non-owning reference that reads empty once its target is destroyed.

#include "EngineTestSupport.h"

namespace enginetest {
namespace {

class RefTest : public EngineTest {};

TEST_F(RefTest, DestroyEmptiesReferencesAtTheEndOfTheFrame) {
    Probe* target = MakeProbe("Target");
    engine::GameObject* kid = Make("Kid", &target->gameObject());
    Probe* watcher = MakeProbe("Watcher");
    world.Step();

    engine::Ref<engine::GameObject> toObject(&target->gameObject());
    engine::Ref<Probe> toComponent(target);
    engine::Ref<engine::GameObject> toChild(kid);
    // Asks for the destroy once: the pending check stops a second request within the frame, and an
    // empty reference stops it in later frames. The hooks capture the local references by
    // reference, so these must outlive each Step that runs the hooks.
    watcher->on["Update"] = [&](Probe& self) {
        if (toObject && !toObject->IsPendingDestroy()) self.world().Destroy(toObject.Get());
    };
    // LateUpdate comes after Update in the same frame, so this records what the references say
    // between the request and the actual destruction.
    watcher->on["LateUpdate"] = [&](Probe& self) {
        self.Note(std::string("later in the frame: ") +
                  (toObject && toComponent && toChild ? "alive" : "gone"));
    };
    world.Step();
    // The target, its component and its child all still read as alive in the frame that asked for
    // the destroy; they are empty once Step has returned.
    EXPECT_EQ(journal.Count("Watcher.later in the frame: alive"), 1);
    EXPECT_TRUE(toObject.IsEmpty());
    EXPECT_TRUE(toComponent.IsEmpty());
    EXPECT_TRUE(toChild.IsEmpty());
    EXPECT_EQ(toComponent.Get(), nullptr);
    EXPECT_EQ(world.Find("Target"), nullptr);
    // Kid went with its parent, so the watcher's object is the one root left.
    EXPECT_TRUE(world.ActiveScene().Roots().size() == 1);

    // The memory is gone by now; the references still answer safely.
    world.Step();
    EXPECT_FALSE(toObject);
    // The second frame finds the reference empty, skips the destroy and notes "gone" once.
    EXPECT_EQ(journal.Count("Watcher.later in the frame: gone"), 1);
}

TEST_F(RefTest, DestroyImmediateEmptiesReferencesAtOnce) {
    Probe* target = MakeProbe("Target");
    engine::GameObject* kid = Make("Kid", &target->gameObject());
    engine::Ref<engine::GameObject> toObject(&target->gameObject());
    // This reference is typed as the component base class, so emptying is also checked when the
    // reference type is not the target's own type.
    engine::Ref<engine::Component> toComponent(target);
    engine::Ref<engine::GameObject> toChild(kid);
    // No Step follows: the object, its component and its child must all be gone when this call
    // returns.
    world.DestroyImmediate(&target->gameObject());
    EXPECT_FALSE(toObject);
    EXPECT_FALSE(toComponent);
    EXPECT_FALSE(toChild);
    EXPECT_EQ(world.Find("Target"), nullptr);
    EXPECT_EQ(world.Find("/Target/Kid"), nullptr);
    EXPECT_TRUE(world.ActiveScene().Roots().empty());
}

TEST_F(RefTest, DestroyingOnlyAComponentLeavesTheObject) {
    Probe* first = MakeProbe("Host");
    // Ticker also answers to a lookup for Probe, so the host now carries two components that
    // GetComponent<Probe> could return.
    auto* second = first->gameObject().AddComponent<Ticker>();
    engine::Ref<Probe> toFirst(first);
    engine::Ref<Ticker> toSecond(second);
    engine::Ref<engine::GameObject> toHost(&first->gameObject());

    world.Destroy(first);
    EXPECT_TRUE(toFirst) << "a deferred destroy waits for the end of the frame";
    world.Step();
    EXPECT_FALSE(toFirst);
    EXPECT_TRUE(toSecond);
    // The object must outlive its component, and the lines below dereference this reference, hence
    // the ASSERT.
    ASSERT_TRUE(toHost);
    EXPECT_EQ(toHost->GetComponent<Probe>(), second) << "the remaining probe is found, not the destroyed one";
    EXPECT_EQ(toHost->Components().size(), 1u);

    world.DestroyImmediate(second);
    EXPECT_FALSE(toSecond);
    EXPECT_EQ(toHost->GetComponent<Probe>(), nullptr);
    EXPECT_TRUE(toHost);
}

TEST_F(RefTest, ComparesAndConvertsByTarget) {
    Probe* a = MakeProbe("A");
    Probe* b = MakeProbe("B");
    // Covers both ways to make an empty reference: default construction and an explicit nullptr.
    engine::Ref<Probe> ra(a), ra2(a), rb(b), none, null(nullptr);
    EXPECT_TRUE(ra == ra2);
    EXPECT_FALSE(ra == rb);
    EXPECT_TRUE(ra == a);
    EXPECT_TRUE(none == null);
    EXPECT_TRUE(none.IsEmpty());
    EXPECT_EQ(null.Get(), nullptr);

    // The converted reference follows the same target by itself, so it too is empty at the end of
    // the test, after the object is destroyed.
    engine::Ref<engine::Component> asBase = ra;  // to a base type
    EXPECT_EQ(asBase.Get(), a);
    EXPECT_EQ(&ra->gameObject(), &a->gameObject());
    EXPECT_EQ(&(*ra), a);

    // Reset drops only this reference's link; the target lives on, so ra still reaches it.
    ra2.Reset();
    EXPECT_TRUE(ra2.IsEmpty());
    EXPECT_TRUE(ra) << "resetting one reference leaves the others";

    // Two empty references compare equal, whatever they pointed at.
    world.DestroyImmediate(&a->gameObject());
    world.DestroyImmediate(&b->gameObject());
    EXPECT_TRUE(ra == rb);
    EXPECT_TRUE(asBase.IsEmpty());
}

}  // namespace
}  // namespace enginetest
