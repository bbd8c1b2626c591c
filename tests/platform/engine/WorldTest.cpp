// A World owns one running game: two worlds share nothing, the same seed and inputs replay the same
// game, and references into a world empty themselves when it goes.

#include "EngineTestSupport.h"

namespace enginetest {
namespace {

/// Walks by random steps scaled by the frame time, and keeps itself as the one instance.
class Wanderer : public engine::Component {
public:
    // One field for the whole process, not one per world: whichever Wanderer woke last is the one
    // it holds.
    static engine::Ref<Wanderer> instance;

protected:
    void Awake() override { instance = this; }
    void Update() override {
        // Two draws per frame, x before z: a braced list is evaluated from left to right. In a
        // plain function call the order would be open, and the same seed could give another path.
        const math::Vector3 step{world().random.Range(-1.0f, 1.0f), 0.0f, world().random.Range(-1.0f, 1.0f)};
        float speed = world().input.GetKey(engine::Key::LeftShift) ? 8.0f : 2.0f;
        transform().Translate(step * speed * world().time.DeltaTime());
    }
};
engine::Ref<Wanderer> Wanderer::instance;

struct Trail {
    std::vector<math::Vector3> path;
};

/// Plays 120 frames in a fresh world seeded with `seed`, holding shift during frames 30..59.
Trail Play(std::uint64_t seed) {
    engine::World world;
    world.log.SetEcho(false);
    // Seeded before the walker exists and before any frame runs, so its first draw already comes
    // from the known state.
    world.random.Seed(seed);
    engine::GameObject* go = world.CreateGameObject("Walker");
    go->AddComponent<Wanderer>();
    Trail run;
    for (int frame = 0; frame < 120; ++frame) {
        // Input changes before the Step that should see it. Shift is therefore down for 30 frames,
        // in which the walker moves at 8 units per second and not 2.
        if (frame == 30) world.input.Press(engine::Key::LeftShift);
        if (frame == 60) world.input.Release(engine::Key::LeftShift);
        world.Step();
        run.path.push_back(go->transform().Position());
    }
    return run;
}

TEST(WorldTest, TheSameSeedAndInputsReplayTheSameGameFrameForFrame) {
    const Trail a = Play(42), b = Play(42), c = Play(43);
    ASSERT_EQ(a.path.size(), 120u);
    // Compares exactly, without a tolerance, since a replay has to match to the bit of each
    // coordinate's value. ASSERT stops at the first frame that differs, which is the one worth
    // looking at.
    for (std::size_t i = 0; i < a.path.size(); ++i) ASSERT_EQ(a.path[i], b.path[i]) << "frame " << i + 1;
    EXPECT_NE(a.path.back(), c.path.back());
    EXPECT_NE(a.path.back(), math::Vector3(0.0f)) << "it did walk";
}

TEST(WorldTest, TwoWorldsShareNothing) {
    engine::World one, two;
    for (engine::World* w : {&one, &two}) {
        w->log.SetEcho(false);
        w->log.SetCapture(true);
        w->SetService(std::make_unique<Journal>());
        engine::RegisterComponent<Probe>(w->types, "Probe");
    }
    Probe* mine = one.CreateGameObject("Same")->AddComponent<Probe>();
    two.CreateGameObject("Other");
    EXPECT_EQ(&mine->world(), &one);
    EXPECT_EQ(one.Find("Other"), nullptr);
    EXPECT_EQ(two.Find("Same"), nullptr);
    EXPECT_EQ(two.FindObjectOfType<Probe>(), nullptr);
    EXPECT_EQ(one.FindObjectOfType<Probe>(), mine);
    // The same name was registered in both worlds, yet each has its own entry for it.
    EXPECT_NE(two.types.Find("Probe"), one.types.Find("Probe"));

    one.RunFrames(10);
    two.time.SetTimeScale(0.0f);
    two.Step();
    EXPECT_EQ(one.time.FrameCount(), 10);
    // A time scale of 0 stops the clock but not the frames, so two counts 1 frame with Now still
    // at 0.
    EXPECT_EQ(two.time.FrameCount(), 1);
    EXPECT_EQ(one.time.TimeScale(), 1.0f);
    EXPECT_EQ(two.time.Now(), 0.0f);

    one.input.Press(engine::Key::Space);
    one.Step();
    two.Step();
    EXPECT_TRUE(one.input.GetKey(engine::Key::Space));
    EXPECT_FALSE(two.input.GetKey(engine::Key::Space));

    one.log.Error("only here");
    EXPECT_EQ(two.log.ErrorCount(), 0);
    // The 10 frames from RunFrames and the single Step after the key press.
    EXPECT_EQ(one.GetService<Journal>()->Count("Same.Update"), 11);
    EXPECT_TRUE(two.GetService<Journal>()->lines.empty());
}

TEST(WorldTest, ReferencesIntoAWorldEmptyWhenItIsDestroyed) {
    // Declared outside the block, so it is still there to be read after the world has been
    // destroyed.
    engine::Ref<engine::GameObject> survivor;
    {
        engine::World world;
        world.log.SetEcho(false);
        world.CreateGameObject("Holder")->AddComponent<Wanderer>();
        engine::GameObject* kept = world.CreateGameObject("Kept");
        // Kept is marked to outlast scene loads and Holder is not, so the test covers both kinds
        // of object.
        world.DontDestroyOnLoad(kept);
        survivor = kept;
        world.RunFrames(2);
        ASSERT_TRUE(Wanderer::instance);
        EXPECT_TRUE(survivor);
    }
    EXPECT_FALSE(Wanderer::instance) << "a static instance field reads empty once its world is gone";
    EXPECT_FALSE(survivor);
}

TEST(WorldTest, ComponentsLeavingWithTheWorldGetTheirLastCalls) {
    // Must outlive the world, because the callback set below fills it while the world is being
    // destroyed.
    std::vector<std::string> lines;
    {
        engine::World world;
        world.log.SetEcho(false);
        auto& journal = world.SetService(std::make_unique<Journal>());
        world.CreateGameObject("A")->AddComponent<Probe>();
        world.DontDestroyOnLoad(world.CreateGameObject("B"));
        world.Find("B")->AddComponent<Probe>();
        world.Step();
        // Drops the lines from waking and the first frame, so that only the final calls remain.
        journal.Take();
        // The journal is a service, so it outlives every object; read it from the last OnDestroy.
        world.Find("B")->GetComponent<Probe>()->on["OnDestroy"] = [&lines](Probe& self) {
            // Takes a copy, since the journal itself goes away with the world. B.OnDestroy is
            // already in it, so the hook runs after the Probe has written its line.
            lines = self.Book().lines;
        };
    }
    // The scene's own object goes before the one kept across loads, and each is disabled before it
    // is destroyed.
    EXPECT_EQ(lines, (std::vector<std::string>{"A.OnDisable", "A.OnDestroy", "B.OnDisable", "B.OnDestroy"}));
}

}  // namespace
}  // namespace enginetest
