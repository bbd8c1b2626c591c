// The rule every long-lived manager follows when its object is first activated.
#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "platform/engine/Singleton.h"

namespace {

class Keeper : public engine::Component {
public:
    // Static, so it outlasts each test's world. The fixture constructor sets it to null, which
    // lets the first Keeper of every test find the place free.
    static engine::Ref<Keeper> instance;
    bool claimedNow = true;
    bool isInstance = false;

protected:
    // The result tells whether this Keeper holds the instance; claimedNow picks whether a losing
    // object goes inside the call or at the end of the frame.
    void Awake() override { isInstance = engine::ClaimSingleton(instance, *this, claimedNow); }
};
engine::Ref<Keeper> Keeper::instance;

class SingletonTest : public ::testing::Test {
protected:
    SingletonTest() {
        world.log.SetEcho(false);
        Keeper::instance = nullptr;
    }
    // The object is switched off before AddComponent, so Awake waits until claimedNow has been
    // set. SetActive(true) then runs Awake, and with it the claim, before Make returns.
    Keeper* Make(const std::string& name, bool now) {
        engine::GameObject* go = world.CreateGameObject(name);
        go->SetActive(false);
        auto* k = go->AddComponent<Keeper>();
        k->claimedNow = now;
        go->SetActive(true);
        return k;
    }
    engine::World world;
};

TEST_F(SingletonTest, TheFirstStaysAndSurvivesSceneChangesLaterOnesGo) {
    Keeper* first = Make("First", true);
    EXPECT_TRUE(first->isInstance);
    EXPECT_EQ(Keeper::instance.Get(), first);

    engine::Ref<engine::GameObject> now = &Make("Now", true)->gameObject();
    EXPECT_FALSE(now) << "asked to go at once";

    Keeper* later = Make("Later", false);
    engine::Ref<engine::GameObject> laterObj = &later->gameObject();
    EXPECT_FALSE(later->isInstance);
    EXPECT_TRUE(laterObj) << "goes at the end of the frame";
    world.Step();
    EXPECT_FALSE(laterObj);

    // The empty scene brings no objects of its own, so finding First afterwards means the claim
    // carried it over the load.
    ASSERT_TRUE(world.LoadSceneFromData({{"kind", "scene"}, {"objects", nlohmann::json::array()}}, "Next"));
    EXPECT_EQ(Keeper::instance.Get(), first);
    EXPECT_EQ(world.Find("First"), &first->gameObject());
}

TEST_F(SingletonTest, TheInstanceEmptiesWhenItsObjectGoesAndTheNextOneTakesOver) {
    Keeper* first = Make("First", true);
    world.DestroyImmediate(&first->gameObject());
    EXPECT_FALSE(Keeper::instance);
    Keeper* second = Make("Second", true);
    EXPECT_TRUE(second->isInstance);
    EXPECT_EQ(Keeper::instance.Get(), second);
}

TEST_F(SingletonTest, ASecondManagerOnTheInstancesOwnObjectTakesOnlyItselfAway) {
    Keeper* first = Make("First", true);
    engine::GameObject& go = first->gameObject();
    go.SetActive(false);
    // A Ref and not a plain pointer, because the test asks after the Step whether the component is
    // gone. Here the extra Keeper loses the claim, but the object it shares with the winner has to
    // stay.
    engine::Ref<Keeper> extra = go.AddComponent<Keeper>();
    go.SetActive(true);
    world.Step();
    EXPECT_FALSE(extra);
    EXPECT_EQ(Keeper::instance.Get(), first);
    EXPECT_EQ(world.Find("First"), &go);
}

}  // namespace
