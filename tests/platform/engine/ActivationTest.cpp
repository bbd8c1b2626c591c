// What an Awake or OnEnable can see: everything that comes alive in the same activation is already
// active, though not all of it is awake yet.
#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "platform/engine/Reflect.h"
#include "support/ResultCheck.h"

namespace {

class Marker : public engine::Component {};

class Seeker : public engine::Component {
public:
    bool sawLater = false;
    bool sawChild = false;
    bool laterWasAwake = true;

protected:
    void Awake() override {
        engine::GameObject* later = world().Find("Later");
        sawLater = later != nullptr;
        if (later) laterWasAwake = later->GetComponent<Seeker>() && later->GetComponent<Seeker>()->awake;
        sawChild = gameObject().GetComponentInChildren<Marker>() != nullptr;
        awake = true;
    }

public:
    bool awake = false;
};

TEST(Activation, AScenesObjectsAreActiveBeforeAnyOfThemWakes) {
    engine::World world;
    world.log.SetEcho(false);
    engine::RegisterComponent<Seeker>(world.types, "Seeker");
    engine::RegisterComponent<Marker>(world.types, "Marker");
    const nlohmann::json scene = {
        {"kind", "scene"},
        {"objects",
         {{{"name", "First"},
           {"components", {{{"type", "Seeker"}}}},
           {"children", {{{"name", "Child"}, {"components", {{{"type", "Marker"}}}}}}}},
          {{"name", "Hidden"}, {"active", false}},
          {{"name", "Later"}, {"components", {{{"type", "Seeker"}}}}}}}};
    ASSERT_TRUE(testsupport::Succeeded(world.LoadSceneFromData(scene, "Order")));
    auto* first = world.Find("First")->GetComponent<Seeker>();
    EXPECT_TRUE(first->sawLater);
    EXPECT_FALSE(first->laterWasAwake) << "active, but woken in its own turn";
    EXPECT_TRUE(first->sawChild);
    EXPECT_EQ(world.Find("Hidden"), nullptr);
}

TEST(Activation, AnObjectSwitchedOffByAnEarlierAwakeIsNotWoken) {
    class Switcher : public engine::Component {
    protected:
        void Awake() override { world().Find("Victim")->SetActive(false); }
    };
    engine::World world;
    world.log.SetEcho(false);
    engine::GameObject* root = world.CreateGameObject("Root");
    root->SetActive(false);
    root->AddComponent<Switcher>();
    engine::GameObject* victim = world.CreateGameObject("Victim", root);
    auto* seeker = victim->AddComponent<Seeker>();
    root->SetActive(true);
    EXPECT_FALSE(seeker->awake);
    victim->SetActive(true);
    EXPECT_TRUE(seeker->awake);
}

}  // namespace
