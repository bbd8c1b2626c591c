// Button clicks: listener order, the clickable state, and where pointer-ups go.
#include <map>

#include "UiTestSupport.h"

namespace uitest {
namespace {

// Drives real buttons with simulated pointer input and compares the order of the lines that
// listeners append to a shared log. A test builds widgets under the fixture's canvas or one of its
// own, queues pointer events on the event system, then calls world.Step(), which is when the
// handlers run. Checks on clicks and pressed state therefore follow a Step. The log keeps growing
// through a test unless cleared, so later expectations count the earlier entries too.
class ButtonTest : public UiTest {
protected:
    ButtonTest() : canvas(MakeCanvas()) {}
    engine::GameObject* canvas;
    std::vector<std::string> log;
};

TEST_F(ButtonTest, ClickRunsListenersInTheOrderAdded) {
    ui::Button* b = MakeButton("Play", canvas);
    for (const char* name : {"first", "second", "third"})
        b->onClick.AddListener([this, name] { log.push_back(name); });
    // A listener added while the click runs waits for the next click.
    b->onClick.AddListener([this, b] { b->onClick.AddListener([this] { log.push_back("late"); }); });
    // Clicking by path queues a press and a release, and nothing reaches the log until the Step
    // below.
    es.ClickPath("/Canvas/Play");
    world.Step();
    EXPECT_EQ(log, (std::vector<std::string>{"first", "second", "third"}));

    // This also drops the listener that the first click added, so the second click must leave the
    // log at its three entries.
    b->onClick.RemoveAllListeners();
    es.ClickPath("/Canvas/Play");
    world.Step();
    EXPECT_EQ(log.size(), 3u);
    EXPECT_EQ(b->onClick.Count(), 0u);
}

TEST_F(ButtonTest, NonInteractableButtonIgnoresAndCovers) {
    // Created before Buy and 400 units square, so it lies beneath Buy and also contains the centre
    // point. A click that leaked through Buy would log "under".
    ui::Button* under = MakeButton("Under", canvas, {0, 0}, {400, 400});
    ui::Button* buy = MakeButton("Buy", canvas);
    under->onClick.AddListener([this] { log.push_back("under"); });
    buy->onClick.AddListener([this] { log.push_back("buy"); });

    buy->interactable = false;
    es.Click(Centre());
    world.Step();
    EXPECT_TRUE(log.empty());  // neither the greyed button nor the one it covers
    EXPECT_FALSE(buy->IsPressed());

    buy->interactable = true;
    es.Click(Centre());
    world.Step();
    EXPECT_EQ(log, (std::vector<std::string>{"buy"}));

    // Switched off between down and up: no click.
    es.PointerDown(Centre());
    world.Step();
    EXPECT_TRUE(buy->IsPressed());
    buy->interactable = false;
    es.PointerUp(Centre());
    world.Step();
    // The single entry is the "buy" of the earlier click.
    EXPECT_EQ(log.size(), 1u);
    EXPECT_FALSE(buy->IsPressed());
}

TEST_F(ButtonTest, UpGoesToTheWidgetThatGotTheDown) {
    ui::Button* a = MakeButton("A", canvas, {-300, 0});
    ui::Button* b = MakeButton("B", canvas, {300, 0});
    // Sits on the same object as the button, so the log shows the raw down and up even where the
    // button makes no click.
    auto* handler = a->gameObject().AddComponent<ui::PointerHandler>();
    a->onClick.AddListener([this] { log.push_back("click A"); });
    b->onClick.AddListener([this] { log.push_back("click B"); });
    handler->onPointerDown.AddListener([this] { log.push_back("down A"); });
    handler->onPointerUp.AddListener([this] { log.push_back("up A"); });

    es.PointerDown(Centre() + math::Vector2(-300, 0));
    es.PointerUp(Centre() + math::Vector2(300, 0));  // released over B: no click anywhere
    world.Step();
    EXPECT_EQ(log, (std::vector<std::string>{"down A", "up A"}));
    EXPECT_FALSE(a->IsPressed());

    // A button hidden while held loses the press, even when it is back before the release.
    log.clear();
    es.PointerDown(Centre() + math::Vector2(-300, 0));
    world.Step();
    // Hiding runs the up listener at once. By the time the queued release is handled the press is
    // gone, so there is neither a second "up A" nor a click, although the release is over A again.
    a->gameObject().SetActive(false);
    a->gameObject().SetActive(true);
    es.PointerUp(Centre() + math::Vector2(-300, 0));
    world.Step();
    EXPECT_EQ(log, (std::vector<std::string>{"down A", "up A"}));  // the up ran when it was hidden
}

TEST_F(ButtonTest, FingersAreFollowedOnTheirOwn) {
    ui::Button* fire = MakeButton("Fire", canvas, {-300, 0});
    auto* fireHandler = fire->gameObject().AddComponent<ui::PointerHandler>();
    ui::Button* reload = MakeButton("Reload", canvas, {300, 0});
    reload->onClick.AddListener([this] { log.push_back("reload"); });
    fireHandler->onPointerUp.AddListener([this] { log.push_back("fire up"); });

    es.PressPath("/Canvas/Fire", 0);
    // Pointer 1 goes down and up within one frame while pointer 0 stays on Fire. Its release must
    // not end the other finger's press.
    es.ClickPath("/Canvas/Reload", 1);
    world.Step();
    EXPECT_EQ(log, (std::vector<std::string>{"reload"}));
    EXPECT_TRUE(fireHandler->IsPressed());
    EXPECT_TRUE(es.IsPointerDown(0));
    EXPECT_FALSE(es.IsPointerDown(1));

    es.Release(0);
    world.Step();
    EXPECT_EQ(log, (std::vector<std::string>{"reload", "fire up"}));
    EXPECT_FALSE(fireHandler->IsPressed());
}

TEST_F(ButtonTest, DisabledAndPressedButtonsAreDrawnDifferentlyWithTheirLabels) {
    engine::GameObject* canvas = MakeCanvas();
    ui::Button* buy = MakeButton("Buy", canvas);
    MakeRect("Label", &buy->gameObject(), {0, 0}, {100, 50})->gameObject().AddComponent<ui::Text>();
    MakePanel("Plain", canvas, {0, 300}, {100, 100});
    // Builds the draw list afresh on each call, so a change to interactable shows without a Step.
    // The map is keyed by object name, so names drawn here must differ or the later item replaces
    // the earlier one.
    auto tints = [&] {
        std::map<std::string, math::Vector4> out;
        for (const ui::DrawItem& item : es.DrawList()) out[item.graphic->gameObject().Name()] = item.tint;
        return out;
    };
    const math::Vector4 white(1.0f);
    EXPECT_EQ(tints()["Buy"], white);
    EXPECT_EQ(tints()["Label"], white);

    buy->interactable = false;
    EXPECT_EQ(tints()["Buy"], ui::Button::kDisabledTint);
    EXPECT_EQ(tints()["Label"], ui::Button::kDisabledTint) << "the label greys with its button";
    EXPECT_EQ(tints()["Plain"], white);
    // Without this, a disabled tint equal to white would let the checks above pass with no visible
    // change.
    EXPECT_NE(ui::Button::kDisabledTint, white);

    buy->interactable = true;
    es.PointerDown(Centre());
    world.Step();
    ASSERT_TRUE(buy->IsPressed());
    EXPECT_EQ(tints()["Buy"], ui::Button::kPressedTint);
    EXPECT_EQ(tints()["Label"], ui::Button::kPressedTint);
    EXPECT_NE(ui::Button::kPressedTint, white);
    es.PointerUp(Centre());
    world.Step();
    EXPECT_EQ(tints()["Buy"], white);
}

}  // namespace
}  // namespace uitest
