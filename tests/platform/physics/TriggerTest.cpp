// Trigger enter and exit events: once each, from the right colliders only, and matched even when
// colliders leave the queries in the middle of an overlap or of the event delivery itself.
#include <functional>
#include <string>
#include <vector>

#include "PhysicsTestSupport.h"

namespace physicstest {
namespace {

using physics::BoxCollider;
using physics::CapsuleCollider;
using physics::MeshCollider;
using physics::SphereCollider;
using Lines = std::vector<std::string>;

// Moves its object along +Z to the next position of `path` in each Update.
class Walker : public engine::Component {
public:
    std::vector<float> path;

protected:
    void Update() override {
        if (next < path.size()) transform().SetPosition({0, 0, path[next++]});
    }

private:
    std::size_t next = 0;
};

class TriggerTest : public PhysicsTest {
protected:
    // A 2 m trigger box "Gate" at z = 10 with a listener, and the player's body capsule at `z`.
    void Build(float z) {
        gate = Add<BoxCollider>("Gate", {0, 0, 10});
        gate->size = {2, 2, 2};
        gate->isTrigger = true;
        gateLog = gate->gameObject().AddComponent<TriggerLog>();
        player = Add<CapsuleCollider>("Player", {0, 0, z}, nullptr, 11);
    }

    BoxCollider* gate = nullptr;
    TriggerLog* gateLog = nullptr;
    CapsuleCollider* player = nullptr;
};

TEST_F(TriggerTest, AColliderPassingThroughEntersOnceAndExitsOnceInTheFrameItMoves) {
    Build(0.0f);
    gateLog->withFrame = true;
    auto* walker = player->gameObject().AddComponent<Walker>();
    // Out, touching the near face, deep in, touching the far face, out, out.
    walker->path = {0.0f, 8.6f, 10.0f, 11.4f, 12.0f, 13.0f};
    world.RunFrames(8);
    // The first Update runs in frame 1, so path[i] is reached in frame i + 1.
    EXPECT_EQ(journal.Take(), (Lines{"Gate+Player@2", "Gate-Player@5"}));
}

TEST_F(TriggerTest, OnlyEnabledSolidNonMeshCollidersOfOtherObjectsSetOffATrigger) {
    Build(10.0f);
    gate->gameObject().AddComponent<SphereCollider>()->radius = 0.5f;  // the gate's own solid part
    auto* deaf = gate->gameObject().AddComponent<TriggerLog>();
    deaf->SetEnabled(false);

    auto* otherTrigger = Add<SphereCollider>("OtherTrigger", {0, 0, 10});
    otherTrigger->isTrigger = true;
    auto* floor = Make("Floor", {0, 0, 10})->AddComponent<MeshCollider>();
    floor->SetMesh({{-5, 0, -5}, {5, 0, -5}, {0, 0, 5}}, {0, 1, 2});
    auto* ghost = Add<CapsuleCollider>("Ghost", {0, 0, 10});
    Physics().IgnoreCollision(*ghost, *gate);
    engine::GameObject* sleeper = Make("Sleeper", {0, 0, 10});
    sleeper->SetActive(false);
    sleeper->AddComponent<CapsuleCollider>();
    auto* off = Add<CapsuleCollider>("Off", {0, 0, 10});
    off->SetEnabled(false);

    // A mesh never acts as a trigger, even when flagged as one.
    auto* meshGate = Make("MeshGate", {0, 0, 10})->AddComponent<MeshCollider>();
    meshGate->SetMesh({{-5, -5, 0}, {5, -5, 0}, {0, 5, 0}}, {0, 1, 2});
    meshGate->isTrigger = true;
    meshGate->gameObject().AddComponent<TriggerLog>();

    world.Step();
    EXPECT_EQ(journal.Take(), Lines{"Gate+Player"});
    world.RunFrames(3);
    EXPECT_TRUE(journal.Take().empty()) << "staying inside raises nothing more";
}

TEST_F(TriggerTest, AColliderLeavingTheQueriesWhileInsideExitsOnceAndCanComeBack) {
    struct Case {
        const char* name;
        std::function<void()> leave;
        bool atOnce;                    // the exit comes inside the call, not at the next frame
        std::function<void()> restore;  // empty when it cannot come back
    };
    auto body = [this] { return &player->gameObject(); };
    // clang-format off
    std::vector<Case> cases = {
        {"collider disabled", [&] { player->SetEnabled(false); }, true, [&] { player->SetEnabled(true); }},
        {"object deactivated", [&] { body()->SetActive(false); }, true, [&] { body()->SetActive(true); }},
        {"made a trigger", [&] { player->isTrigger = true; }, false, [&] { player->isTrigger = false; }},
        {"scaled to nothing", [&] { body()->transform().SetLocalScale({0, 0, 0}); }, false,
         [&] { body()->transform().SetLocalScale({1, 1, 1}); }},
        {"paired with the gate", [&] { Physics().IgnoreCollision(*player, *gate); }, false,
         [&] { Physics().IgnoreCollision(*player, *gate, false); }},
        {"destroyed at once", [&] { world.DestroyImmediate(body()); }, true, nullptr},
        {"destroyed at the end of the frame", [&] { world.Destroy(body()); }, false, nullptr},
    };
    // clang-format on
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        Build(10.0f);
        world.Step();
        ASSERT_EQ(journal.Take(), Lines{"Gate+Player"});
        c.leave();
        const Lines atOnce = journal.Take();
        world.Step();
        const Lines atNextCheck = journal.Take();
        EXPECT_EQ(c.atOnce ? atOnce : atNextCheck, Lines{"Gate-Player"});
        EXPECT_TRUE((c.atOnce ? atNextCheck : atOnce).empty());
        world.Step();
        EXPECT_TRUE(journal.Take().empty());
        if (c.restore) {
            c.restore();
            world.Step();
            EXPECT_EQ(journal.Take(), Lines{"Gate+Player"});
            world.DestroyImmediate(body());
            EXPECT_EQ(journal.Take(), Lines{"Gate-Player"});
        }
        world.DestroyImmediate(&gate->gameObject());
        world.Step();
        EXPECT_TRUE(journal.Take().empty());
    }

    // Away and back between two checks: nothing happened, as far as the trigger can tell.
    Build(10.0f);
    world.Step();
    journal.Take();
    player->gameObject().transform().SetPosition({0, 0, 50});
    EXPECT_TRUE(Physics().RaycastAll({0, 0, 40}, kZ, 20.0f, kAll).size() == 1);
    player->gameObject().transform().SetPosition({0, 0, 10});
    world.Step();
    EXPECT_TRUE(journal.Take().empty());
}

TEST_F(TriggerTest, ATriggerSwitchedOffTellsItsActiveListenersOnly) {
    Build(10.0f);
    world.Step();
    ASSERT_EQ(journal.Take(), Lines{"Gate+Player"});

    gate->SetEnabled(false);
    EXPECT_EQ(journal.Take(), Lines{"Gate-Player"}) << "the listeners are still active";
    gate->SetEnabled(true);
    world.Step();
    EXPECT_EQ(journal.Take(), Lines{"Gate+Player"});

    gate->gameObject().SetActive(false);
    EXPECT_TRUE(journal.Take().empty()) << "the listeners went inactive with their object";
    gate->gameObject().SetActive(true);
    world.Step();
    EXPECT_EQ(journal.Take(), Lines{"Gate+Player"}) << "back again, it reports what is inside anew";

    world.DestroyImmediate(gate);
    EXPECT_EQ(journal.Take(), Lines{"Gate-Player"});
}

TEST_F(TriggerTest, AListenerSwitchingTheColliderOffMidDeliveryKeepsEveryEnterMatched) {
    Build(10.0f);
    gate->gameObject().SetName("A");
    auto* second = Add<BoxCollider>("B", {0, 0, 10});
    second->isTrigger = true;
    second->gameObject().AddComponent<TriggerLog>();
    // Both triggers see the player come in during the same check; A's listener hides him at once.
    gateLog->onEnter = [this](physics::Collider& other) { other.SetEnabled(false); };

    world.Step();
    EXPECT_EQ(journal.Take(), (Lines{"A+Player", "A-Player"})) << "B never heard an enter, so no exit either";

    gateLog->onEnter = nullptr;
    player->SetEnabled(true);
    world.Step();
    EXPECT_EQ(journal.Take(), (Lines{"A+Player", "B+Player"}));
}

}  // namespace
}  // namespace physicstest

namespace physicstest {
namespace {

// A trigger that stands still is tested only against what changed around it: every kind of change
// still raises its event, a standing collider inside stays inside, and a trigger that moves is tested
// against everything again.
TEST_F(TriggerTest, AStandingTriggerHearsEveryChangeOfTheCollidersAroundIt) {
    struct Case {
        const char* name;
        float playerZ;
        std::function<void()> change;
        Lines expected;
    };
    // clang-format off
    const std::vector<Case> cases = {
        {"carried in by its parent", 0.0f, [this] {
             engine::GameObject* carrier = Make("Carrier");
             player->transform().SetParent(&carrier->transform());
             world.Step();
             carrier->transform().SetPosition({0, 0, 10});
         }, {"Gate+Player"}},
        {"grown into it", 7.0f, [this] { player->height = 8.0f; player->direction = 2; }, {"Gate+Player"}},
        {"paired with it while inside", 10.0f, [this] { Physics().IgnoreCollision(*player, *gate); },
         {"Gate-Player"}},
        {"made a trigger while inside", 10.0f, [this] { player->isTrigger = true; }, {"Gate-Player"}},
        {"moved to another layer while inside", 10.0f, [this] { player->gameObject().SetLayer(3); }, {}},
        {"the trigger moved onto it", 0.0f, [this] { gate->transform().SetPosition({0, 0, 0}); },
         {"Gate-Crate", "Gate+Player"}},
        {"the trigger moved off it", 10.0f, [this] { gate->transform().SetPosition({0, 0, 30}); },
         {"Gate-Player", "Gate-Crate"}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Build(c.playerZ);
        Add<SphereCollider>("Crate", {0.5f, 0, 10.5f})->radius = 0.3f;  // inside the gate, never moves
        world.RunFrames(2);
        ASSERT_EQ(journal.Take(),
                  c.playerZ == 10.0f ? (Lines{"Gate+Player", "Gate+Crate"}) : Lines{"Gate+Crate"});
        c.change();
        world.RunFrames(2);
        EXPECT_EQ(journal.Take(), c.expected);
        for (engine::GameObject* go : std::vector<engine::GameObject*>(world.ActiveScene().Roots()))
            world.DestroyImmediate(go);
    }
}

}  // namespace
}  // namespace physicstest
