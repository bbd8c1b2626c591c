// When pointer events happen in the frame, and path-based presses.
#include "UiTestSupport.h"

namespace uitest {
namespace {

/// Held and pressed flags in the manner of the touch action buttons: pressed lasts until the end of
/// the frame of the down. Its Update writes what it saw, frame by frame.
class TouchProbe : public engine::Component {
public:
    bool pressed = false;
    bool held = false;
    std::vector<std::string> seen;

    void Down() {
        pressed = true;
        held = true;
        StartCoroutine(ResetPressedCo());
    }
    void Up() { held = false; }

protected:
    void Update() override {
        seen.push_back(std::to_string(world().time.FrameCount()) + (pressed ? " pressed" : "") +
                       (held ? " held" : ""));
    }

private:
    engine::Co ResetPressedCo() {
        co_await engine::EndOfFrame();
        pressed = false;
    }
};

class PointerFrameTest : public UiTest {
protected:
    PointerFrameTest() {
        engine::GameObject* canvas = MakeCanvas();
        fire = MakePanel("Fire", canvas, {0, 0}, {200, 200})->AddComponent<ui::PointerHandler>();
        probe = world.CreateGameObject("Controls")->AddComponent<TouchProbe>();
        fire->onPointerDown.AddListener([this] { probe->Down(); });
        fire->onPointerUp.AddListener([this] { probe->Up(); });
        world.Step();  // everything started
        probe->seen.clear();
    }
    std::string Frame(const std::string& flags) const {
        return std::to_string(world.time.FrameCount()) + flags;
    }
    ui::PointerHandler* fire = nullptr;
    TouchProbe* probe = nullptr;
};

TEST_F(PointerFrameTest, DownIsHandledBeforeThatFramesUpdate) {
    es.PressPath("/Canvas/Fire");
    EXPECT_FALSE(probe->held);  // only queued
    EXPECT_EQ(es.QueuedCount(), 1u);
    world.Step();
    EXPECT_EQ(probe->seen.back(), Frame(" pressed held"));  // the Update of the frame of the down saw it
    EXPECT_FALSE(probe->pressed);                           // reset at the end of that frame
    world.Step();
    EXPECT_EQ(probe->seen.back(), Frame(" held"));
    es.Release();
    world.Step();
    EXPECT_EQ(probe->seen.back(), Frame(""));
    EXPECT_EQ(world.log.ErrorCount(), 0);
}

TEST_F(PointerFrameTest, TapWithinOneFrameIsPressedButNotHeld) {
    es.ClickPath("/Canvas/Fire");
    world.Step();
    EXPECT_EQ(probe->seen.back(), Frame(" pressed"));
    world.Step();
    EXPECT_EQ(probe->seen.back(), Frame(""));
}

TEST_F(PointerFrameTest, HidingAHeldWidgetReleasesItOnce) {
    es.PressPath("/Canvas/Fire");
    world.Step();
    ASSERT_TRUE(probe->held);
    fire->gameObject().SetActive(false);
    EXPECT_FALSE(probe->held);  // at once, not when the finger lifts
    int ups = 0;
    fire->onPointerUp.AddListener([&] { ++ups; });
    fire->gameObject().SetActive(true);
    es.Release();
    world.Step();
    EXPECT_EQ(ups, 0);
    EXPECT_FALSE(fire->IsPressed());
}

TEST_F(PointerFrameTest, EventsQueuedByHandlersWaitForTheNextFrame) {
    int downs = 0;
    fire->onPointerDown.AddListener([&] {
        if (++downs == 1) es.ClickPath("/Canvas/Fire");
    });
    es.ClickPath("/Canvas/Fire");
    world.Step();
    EXPECT_EQ(downs, 1);
    EXPECT_EQ(es.QueuedCount(), 2u);
    world.Step();
    EXPECT_EQ(downs, 2);
}

TEST_F(PointerFrameTest, PathPressesReportWhatTheyCannotReach) {
    es.ClickPath("/Canvas/Missing");
    world.Step();
    EXPECT_TRUE(world.log.Contains("press on \"/Canvas/Missing\": no active object there", true));
    EXPECT_TRUE(probe->seen.back() == Frame(""));

    fire->gameObject().SetActive(false);
    es.ClickPath("/Canvas/Fire");
    world.Step();
    EXPECT_EQ(world.log.ErrorCount(), 2);
    fire->gameObject().SetActive(true);

    // Covered: the press lands on the cover as a finger's would, and a line says so.
    world.log.ClearEntries();
    MakePanel("Popup", &fire->gameObject().transform().Parent()->gameObject(), {0, 0}, {600, 600});
    es.ClickPath("/Canvas/Fire");
    world.Step();
    EXPECT_TRUE(world.log.Contains("lands on /Canvas/Popup"));
    EXPECT_EQ(world.log.ErrorCount(), 0);
    EXPECT_EQ(probe->seen.back(), Frame(""));
}

TEST_F(PointerFrameTest, RefusedInput) {
    for (int id = 0; id < int(ui::EventSystem::kMaxPointers) + 1; ++id) es.PointerDown({5, 5}, id);
    world.Step();
    EXPECT_TRUE(world.log.Contains("pointers down at once", true));
    EXPECT_FALSE(es.IsPointerDown(int(ui::EventSystem::kMaxPointers)));
    for (std::size_t i = 0; i < ui::EventSystem::kMaxQueued + 5; ++i) es.PointerMove({1, 1});
    EXPECT_EQ(es.QueuedCount(), ui::EventSystem::kMaxQueued);
    EXPECT_TRUE(world.log.Contains("pointer events before the next frame", true));
    es.PointerUp({5, 5}, 99);  // nothing went down for it: ignored
    world.Step();
    EXPECT_EQ(es.QueuedCount(), 0u);
}

}  // namespace
}  // namespace uitest
