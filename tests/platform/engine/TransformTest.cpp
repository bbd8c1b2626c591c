// Transforms: the hierarchy (parent, ordered children, reparenting, cycles, paths) and the local and
// world poses derived through it.

#include "EngineTestSupport.h"

namespace enginetest {
namespace {

using math::Vector3;

::testing::AssertionResult Near(const Vector3& got, const Vector3& want, float tol = 1e-4f) {
    if (glm::distance(got, want) <= tol) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got (" << got.x << ", " << got.y << ", " << got.z << "), want ("
                                         << want.x << ", " << want.y << ", " << want.z << ")";
}

::testing::AssertionResult SameRotation(const math::Quaternion& got, const math::Quaternion& want) {
    const float angle = math::Angle(got, want);
    if (angle < 0.01f) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "rotations differ by " << angle << " degrees";
}

class TransformTest : public EngineTest {
protected:
    // Base at (10, 0, 0), turned 90 degrees to the right (forward becomes +X), scaled 2.
    TransformTest() : base(Make("Base")), arm(Make("Arm", base)), hand(Make("Hand", arm)) {
        base->transform().SetLocalPosition({10, 0, 0});
        base->transform().SetLocalEulerAngles({0, 90, 0});
        base->transform().SetLocalScale(Vector3(2.0f));
        arm->transform().SetLocalPosition({0, 0, 1});
        hand->transform().SetLocalPosition({0, 1, 0});
    }
    engine::Transform& T(engine::GameObject* go) { return go->transform(); }
    engine::GameObject* base;
    engine::GameObject* arm;
    engine::GameObject* hand;
};

TEST_F(TransformTest, WorldPoseFollowsTheParentChain) {
    // Arm: one local unit forward of Base, which points along +X and doubles lengths.
    EXPECT_TRUE(Near(T(arm).Position(), {12, 0, 0}));
    EXPECT_TRUE(Near(T(hand).Position(), {12, 2, 0}));
    EXPECT_TRUE(Near(T(hand).LossyScale(), Vector3(2.0f)));

    T(arm).SetLocalEulerAngles({0, 90, 0});
    EXPECT_TRUE(SameRotation(T(arm).Rotation(), math::Euler(0, 180, 0)));
    EXPECT_TRUE(Near(T(arm).EulerAngles(), {0, 180, 0}, 1e-3f));
    EXPECT_TRUE(Near(T(arm).LocalEulerAngles(), {0, 90, 0}, 1e-3f));
    EXPECT_TRUE(Near(T(arm).Forward(), {0, 0, -1}));
    EXPECT_TRUE(Near(T(arm).Right(), {-1, 0, 0}));
    EXPECT_TRUE(Near(T(arm).Up(), {0, 1, 0}));

    // Setting a world pose writes the local pose that produces it. In Base's frame the point is
    // (0, 2, 0), one unit behind Arm's origin and two up; Arm is turned 90 degrees, so "behind" in
    // Base's axes is Arm's own +X.
    T(hand).SetPosition({10, 4, 0});
    EXPECT_TRUE(Near(T(hand).Position(), {10, 4, 0}));
    EXPECT_TRUE(Near(T(hand).LocalPosition(), {1, 2, 0}));
    T(hand).SetRotation(math::Euler(0, 0, 0));
    EXPECT_TRUE(SameRotation(T(hand).LocalRotation(), math::Euler(0, 180, 0)));
    EXPECT_TRUE(Near(T(hand).Forward(), math::kForward));

    // Moving the base moves everything under it.
    T(base).SetPosition({0, 0, 0});
    EXPECT_TRUE(Near(T(arm).Position(), {2, 0, 0}));
}

TEST_F(TransformTest, RightUpForwardOfAPitchedAndRolledRoot) {
    engine::Transform& t = T(Make("Free"));
    t.SetEulerAngles({0, 0, 90});  // roll: right turns to up
    EXPECT_TRUE(Near(t.Forward(), math::kForward));
    EXPECT_TRUE(Near(t.Right(), math::kUp));
    EXPECT_TRUE(Near(t.Up(), {-1, 0, 0}));
    t.SetEulerAngles({90, 0, 0});  // pitch: a positive pitch looks down
    EXPECT_TRUE(Near(t.Forward(), {0, -1, 0}));
    EXPECT_TRUE(Near(t.Up(), math::kForward));
    EXPECT_TRUE(Near(t.Right(), math::kRight));
}

// Only a real change lists a transform for the collision queries: the same value given again, bit
// for bit, leaves nothing to resync; any other bits (even -0 for 0) are a change.
TEST_F(TransformTest, OnlyASetterThatChangesTheValueListsTheTransform) {
    const math::Quaternion q = math::Euler({0, 45, 0});
    T(base).SetRotation(q);
    T(arm).SetLocalRotation(q);
    std::vector<engine::Transform*> changed;
    world.TakeChangedTransforms(changed);
    struct Case {
        const char* what;
        std::function<void()> set;
        bool lists;
    };
    const Case cases[] = {
        {"the same position",
         [&] {
             T(base).SetPosition({10, 0, 0});
         },
         false},
        {"the same rotation", [&] { T(base).SetRotation(q); }, false},
        {"the same local rotation", [&] { T(arm).SetLocalRotation(q); }, false},
        {"-0 for 0",
         [&] {
             T(base).SetPosition({10, -0.0f, 0});
         },
         true},
        {"a moved position",
         [&] {
             T(base).SetPosition({10, 0.001f, 0});
         },
         true},
        {"a turned rotation",
         [&] {
             T(base).SetRotation(math::Euler({0, 30, 0}));
         },
         true},
    };
    for (const Case& c : cases) {
        c.set();
        world.TakeChangedTransforms(changed);
        EXPECT_EQ(!changed.empty(), c.lists) << c.what;
    }
}

TEST_F(TransformTest, ChildrenKeepTheirOrder) {
    engine::GameObject* second = Make("Second", base);
    engine::GameObject* third = Make("Third", base);
    ASSERT_EQ(T(base).ChildCount(), 3);
    EXPECT_EQ(T(base).GetChild(0), &T(arm));
    EXPECT_EQ(T(base).GetChild(1), &T(second));
    EXPECT_EQ(T(base).GetChild(2), &T(third));
    EXPECT_EQ(T(base).GetChild(3), nullptr);
    EXPECT_EQ(T(base).GetChild(-1), nullptr);
    EXPECT_EQ(T(third).GetSiblingIndex(), 2);
    EXPECT_EQ(T(arm).Parent(), &T(base));
    EXPECT_EQ(T(base).Parent(), nullptr);
    EXPECT_EQ(&T(hand).Root(), &T(base));
    EXPECT_EQ(hand->Path(), "/Base/Arm/Hand");

    // Moving a child away closes the gap; moving it back appends it.
    ASSERT_TRUE(T(arm).SetParent(nullptr));
    EXPECT_EQ(T(base).GetChild(0), &T(second));
    EXPECT_EQ(T(arm).GetSiblingIndex(), 1) << "now the second root of the scene";
    ASSERT_TRUE(T(arm).SetParent(&T(base)));
    EXPECT_EQ(T(base).GetChild(2), &T(arm));
    EXPECT_EQ(T(arm).GetSiblingIndex(), 2);
}

TEST_F(TransformTest, SetParentKeepsTheWorldPoseOrTheLocalPose) {
    engine::GameObject* other = Make("Other");
    T(other).SetPosition({0, 5, 0});
    T(other).SetEulerAngles({0, -90, 0});

    const Vector3 pos = T(hand).Position();
    const math::Quaternion rot = T(hand).Rotation();
    ASSERT_TRUE(T(hand).SetParent(&T(other), true));
    EXPECT_EQ(T(hand).Parent(), &T(other));
    EXPECT_TRUE(Near(T(hand).Position(), pos));
    EXPECT_TRUE(SameRotation(T(hand).Rotation(), rot));
    EXPECT_TRUE(Near(T(hand).LossyScale(), Vector3(2.0f))) << "the world size stays too";

    // Without worldPositionStays the local numbers stay and the world pose moves with the new parent.
    T(arm).SetLocalPosition({0, 0, 3});
    ASSERT_TRUE(T(arm).SetParent(&T(other), false));
    EXPECT_TRUE(Near(T(arm).LocalPosition(), {0, 0, 3}));
    EXPECT_TRUE(Near(T(arm).Position(), {-3, 5, 0}));
    EXPECT_TRUE(SameRotation(T(arm).Rotation(), T(other).Rotation()));

    // To the root with the world pose kept.
    ASSERT_TRUE(T(hand).SetParent(nullptr));
    EXPECT_EQ(T(hand).Parent(), nullptr);
    EXPECT_TRUE(Near(T(hand).Position(), pos));
    EXPECT_TRUE(Near(T(hand).LocalPosition(), pos));
}

TEST_F(TransformTest, RefusesToMakeAnObjectItsOwnAncestor) {
    EXPECT_FALSE(T(base).SetParent(&T(hand)));
    EXPECT_FALSE(T(base).SetParent(&T(base)));
    EXPECT_FALSE(T(arm).SetParent(&T(hand)));
    // Nothing moved.
    EXPECT_EQ(T(base).Parent(), nullptr);
    EXPECT_EQ(T(arm).Parent(), &T(base));
    EXPECT_EQ(T(hand).Parent(), &T(arm));
    EXPECT_EQ(T(base).ChildCount(), 1);
    EXPECT_EQ(T(arm).ChildCount(), 1);
    EXPECT_EQ(T(hand).ChildCount(), 0);
    EXPECT_TRUE(T(hand).IsChildOf(T(base)));
    EXPECT_FALSE(T(base).IsChildOf(T(hand)));
}

TEST_F(TransformTest, FindsDescendantsByRelativePath) {
    engine::GameObject* head = Make("Head", hand);
    head->SetActive(false);
    struct Case {
        const char* path;
        engine::GameObject* want;
    } cases[] = {
        {"Arm", arm},
        {"Arm/Hand", hand},
        {"Arm/Hand/Head", head},  // inactive ones are found too
        {"Hand", nullptr},        // not a direct child
        {"Arm/Foot", nullptr},
        {"Arm/Hand/Head/Nose", nullptr},
    };
    for (const Case& c : cases) {
        engine::Transform* got = T(base).Find(c.path);
        EXPECT_EQ(got ? &got->gameObject() : nullptr, c.want) << c.path;
    }
    EXPECT_EQ(T(arm).Find("Hand"), &T(hand));

    // The world's Find takes a path from the scene root and skips inactive objects.
    EXPECT_EQ(world.Find("/Base/Arm/Hand"), hand);
    EXPECT_EQ(world.Find("Hand"), hand);
    EXPECT_EQ(world.Find("/Base/Arm/Hand/Head"), nullptr);
    EXPECT_EQ(world.Find("Head"), nullptr);
    EXPECT_EQ(world.Find("/Arm"), nullptr);
}

TEST_F(TransformTest, MovingUnderAnInactiveParentDeactivatesAndBackActivates) {
    Probe* p = MakeProbe("Mover");
    engine::GameObject* shelf = Make("Shelf");
    shelf->SetActive(false);
    journal.Take();
    ASSERT_TRUE(p->transform().SetParent(&shelf->transform()));
    EXPECT_FALSE(p->gameObject().IsActiveInHierarchy());
    EXPECT_EQ(journal.Take(), (std::vector<std::string>{"Mover.OnDisable"}));
    ASSERT_TRUE(p->transform().SetParent(nullptr));
    EXPECT_TRUE(p->gameObject().IsActiveInHierarchy());
    EXPECT_EQ(journal.Take(), (std::vector<std::string>{"Mover.OnEnable"}));
}

}  // namespace
}  // namespace enginetest
