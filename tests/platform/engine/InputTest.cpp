// Input: key state fed by the frame; a press and release between two frames reads down for one frame.

#include "EngineTestSupport.h"

namespace enginetest {
namespace {

using engine::Key;

class InputTest : public EngineTest {
protected:
    /// "held/down/up" of `k` as read in the next frame's Update.
    std::string NextFrame(Key k) {
        std::string seen;
        reader->on["Update"] = [&seen, k](Probe& self) {
            const engine::Input& in = self.world().input;
            seen = std::string(in.GetKey(k) ? "held" : "-") + "/" + (in.GetKeyDown(k) ? "down" : "-") + "/" +
                   (in.GetKeyUp(k) ? "up" : "-");
        };
        world.Step();
        reader->on.erase("Update");
        return seen;
    }
    Probe* reader = MakeProbe("Reader");
};

TEST_F(InputTest, HeldAndWentDownFollowTheFrames) {
    world.input.Press(Key::Space);
    EXPECT_FALSE(world.input.GetKey(Key::Space)) << "applied at the start of the next frame";
    EXPECT_EQ(NextFrame(Key::Space), "held/down/-");
    EXPECT_EQ(NextFrame(Key::Space), "held/-/-");
    world.input.Press(Key::Space);  // a repeat while held is no new press
    EXPECT_EQ(NextFrame(Key::Space), "held/-/-");
    world.input.Release(Key::Space);
    EXPECT_EQ(NextFrame(Key::Space), "-/-/up");
    EXPECT_EQ(NextFrame(Key::Space), "-/-/-");
    world.input.Release(Key::Space);  // releasing a key that is up is nothing
    EXPECT_EQ(NextFrame(Key::Space), "-/-/-");
    EXPECT_EQ(NextFrame(Key::A), "-/-/-");
}

TEST_F(InputTest, PressAndReleaseBetweenFramesReadsDownForOneFrame) {
    world.input.Press(Key::Escape);
    world.input.Release(Key::Escape);
    EXPECT_EQ(NextFrame(Key::Escape), "-/down/up");
    EXPECT_EQ(NextFrame(Key::Escape), "-/-/-");
}

TEST_F(InputTest, KeysAreIndependent) {
    world.input.Press(Key::W);
    EXPECT_EQ(NextFrame(Key::W), "held/down/-");
    world.input.Press(Key::LeftShift);
    EXPECT_EQ(NextFrame(Key::W), "held/-/-");
    EXPECT_TRUE(world.input.GetKeyDown(Key::LeftShift));
}

TEST(InputNames, MapNamesToKeys) {
    struct Case {
        const char* name;
        Key key;
    } cases[] = {{"Escape", Key::Escape}, {"F1", Key::F1},       {"A", Key::A},
                 {"3", Key::Num3},        {"Space", Key::Space}, {"LeftControl", Key::LeftControl},
                 {"a", Key::Unknown},     {"", Key::Unknown},    {"Unknown", Key::Unknown}};
    for (const Case& c : cases) EXPECT_EQ(engine::Input::FromName(c.name), c.key) << c.name;
}

}  // namespace
}  // namespace enginetest
