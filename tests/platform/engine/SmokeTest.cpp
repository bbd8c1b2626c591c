/*
 * Takes one small scene through its whole life: load, first frame, a coroutine, deferred and
 * immediate destruction. Each Probe appends its tag and the callback's name to a shared journal,
 * so the test can compare the order of calls across objects. The component type has to be
 * registered before the scene loads, because the scene data names it as text.
 */
#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "platform/engine/Reflect.h"
#include "support/ResultCheck.h"

namespace {

// Every Probe callback writes through this without a check, so it must point at a live vector as
// long as a Probe exists.
std::vector<std::string>* journal = nullptr;

class Probe : public engine::Component {
public:
    std::string tag;
    int count = 0;
    engine::Co CountCo(int n) {
        for (int i = 0; i < n; ++i) {
            ++count;
            co_await engine::WaitSeconds(0.5);
        }
    }

protected:
    void Awake() override { journal->push_back(tag + ".Awake"); }
    void OnEnable() override { journal->push_back(tag + ".OnEnable"); }
    void Start() override { journal->push_back(tag + ".Start"); }
    void Update() override { journal->push_back(tag + ".Update"); }
    void OnDisable() override { journal->push_back(tag + ".OnDisable"); }
    void OnDestroy() override { journal->push_back(tag + ".OnDestroy"); }
};

TEST(EngineSmoke, SceneLoadsAndRuns) {
    std::vector<std::string> j;
    journal = &j;
    engine::World world;
    world.log.SetEcho(false);
    world.log.SetCapture(true);
    engine::RegisterComponent<Probe>(world.types, "Probe").Field("tag", &Probe::tag);
    nlohmann::json scene = {{"kind", "scene"},
                            {"objects",
                             {{{"name", "A"}, {"components", {{{"type", "Probe"}, {"tag", "a"}}}}},
                              {{"name", "B"}, {"components", {{{"type", "Probe"}, {"tag", "b"}}}}}}}};
    ASSERT_TRUE(testsupport::Succeeded(world.LoadSceneFromData(scene, "S")));
    world.Step();
    std::vector<std::string> want = {"a.Awake", "a.OnEnable", "b.Awake",  "b.OnEnable",
                                     "a.Start", "b.Start",    "a.Update", "b.Update"};
    EXPECT_EQ(j, want);
    auto* a = world.Find("A")->GetComponent<Probe>();
    a->StartCoroutine(a->CountCo(3));
    // StartCoroutine runs the body up to its first wait inside the call, so the count is 1 before
    // a frame has passed.
    EXPECT_EQ(a->count, 1);
    world.RunSeconds(0.5);
    EXPECT_EQ(a->count, 2);
    engine::Ref<Probe> ref(a);
    world.Destroy(world.Find("A"));
    EXPECT_TRUE(ref);
    world.Step();
    EXPECT_FALSE(ref);
    world.DestroyImmediate(world.Find("B"));
    EXPECT_EQ(j.back(), "b.OnDestroy");
    // Both Probes are gone by now, so the world's destructor has none left that would write
    // through the null pointer.
    journal = nullptr;
}

}  // namespace
