/*
 * Feeds hand-made SDL events to the input mapper and checks what comes out: game keys in the
 * world, pointers for the canvas, and look movement. An event goes in through Send(), but keys and
 * widgets change only at the next world.Step(), while look movement can be taken at once and is
 * emptied by taking it. Three spaces are involved: window points counted from the top, fingers as
 * fractions of the window, and drawable pixels counted from the bottom. The key tables are also
 * checked on their own, without a world.
 */
#include <SDL.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>

#include "RenderTestSupport.h"
#include "platform/kit/InputLocks.h"
#include "platform/render/InputMapper.h"
#include "platform/render/KeyMap.h"
#include "platform/ui/PointerHandler.h"

namespace {

using engine::Key;
using rendertest::WorldFixture;

SDL_Event KeyEvent(SDL_Scancode code, bool down, bool repeat = false) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.scancode = code;
    e.key.repeat = repeat ? 1 : 0;
    return e;
}

SDL_Event MouseButton(int x, int y, bool down, Uint8 button = SDL_BUTTON_LEFT) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    return e;
}

// Leaves the relative motion at zero, so the look movement expected below has to come from the
// difference between positions.
SDL_Event MouseMove(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

// SDL gives touch positions as fractions of the window from its top left, so y = 0.9 is near the
// bottom.
SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

TEST(KeyMap, ScancodesGiveTheGamesKeys) {
    const struct {
        SDL_Scancode code;
        Key key;
    } cases[] = {
        {SDL_SCANCODE_W, Key::W},
        {SDL_SCANCODE_A, Key::A},
        {SDL_SCANCODE_Z, Key::Z},
        {SDL_SCANCODE_1, Key::Num1},
        {SDL_SCANCODE_9, Key::Num9},
        {SDL_SCANCODE_0, Key::Num0},
        {SDL_SCANCODE_ESCAPE, Key::Escape},
        {SDL_SCANCODE_AC_BACK, Key::Escape},
        {SDL_SCANCODE_SPACE, Key::Space},
        {SDL_SCANCODE_KP_ENTER, Key::Enter},
        {SDL_SCANCODE_F4, Key::F4},
        {SDL_SCANCODE_RSHIFT, Key::LeftShift},
        {SDL_SCANCODE_LEFT, Key::Left},
        {SDL_SCANCODE_F12, Key::Unknown},
        {SDL_SCANCODE_CAPSLOCK, Key::Unknown},
    };
    // The table includes keys that share a game key, such as the Android back key with Escape and
    // right shift with left shift, and keys that must stay unmapped.
    for (const auto& c : cases)
        EXPECT_EQ(render::KeyForScancode(c.code), c.key) << SDL_GetScancodeName(c.code);
}

TEST(KeyMap, ThePadButtonsListedWithEachActionHoldItsKey) {
    // The pause screen names pad controls by these labels; the triggers and sticks are axes (Poll).
    const std::map<std::string, int> buttons = {
        {"A", SDL_CONTROLLER_BUTTON_A},
        {"B", SDL_CONTROLLER_BUTTON_B},
        {"X", SDL_CONTROLLER_BUTTON_X},
        {"Y", SDL_CONTROLLER_BUTTON_Y},
        {"START", SDL_CONTROLLER_BUTTON_START},
        {"RB", SDL_CONTROLLER_BUTTON_RIGHTSHOULDER},
        {"LB", SDL_CONTROLLER_BUTTON_LEFTSHOULDER},
        {"L3", SDL_CONTROLLER_BUTTON_LEFTSTICK},
        {"R3", SDL_CONTROLLER_BUTTON_RIGHTSTICK},
    };
    const std::set<std::string> axes = {"RT", "LT", "LEFT STICK", "RIGHT STICK", "D-PAD"};
    int named = 0;
    for (const kit::Binding& b : kit::Bindings()) {
        std::string label = b.pad;
        // Splits labels such as "A / RT" at the separator. There the first part ends at 1, the
        // next starts at 4, and min() turns the failed search into the end of the label, after
        // which from is past the end and the loop stops.
        for (std::size_t from = 0; from <= label.size();) {
            const std::size_t to = std::min(label.find(" / ", from), label.size());
            const std::string part = label.substr(from, to - from);
            from = to + 3;
            SCOPED_TRACE(std::string(b.action) + ": " + part);
            // These controls have no button to look up, so they are left out of the count.
            if (axes.count(part)) continue;
            const auto button = buttons.find(part);
            ASSERT_NE(button, buttons.end()) << "a pad control with no known button";
            EXPECT_EQ(render::KeyForControllerButton(button->second), b.key);
            ++named;
        }
    }
    // Guards against passing without checking anything, should the labels be emptied or all become
    // axes.
    EXPECT_GE(named, 7);
}

class InputMapperTest : public WorldFixture {
protected:
    render::InputMapper input;
    ui::EventSystem* es = nullptr;

    void SetUp() override {
        WorldFixture::SetUp();
        es = &ui::EventSystem::Of(world);
        // Must agree with the drawable size given to the mapper below, or clicks would land beside
        // the widgets.
        es->SetScreenSize(640, 360);
        // A window of 320 x 180 points on a 640 x 360 pixel drawable (a high-density screen).
        input.SetWindowSize(320, 180, 640, 360);
        world.Step();
    }
    void Send(const SDL_Event& e) { input.Handle(e, world); }

    /// A fire button, held while pressed, in the lower-left 200 x 100 pixels; `dragLooks` as given.
    ui::PointerHandler* MakeFire(bool dragLooks) {
        engine::GameObject* go = Widget(Canvas(), "Fire", {0, 0}, {400, 200});
        go->AddComponent<ui::Image>();
        auto* fire = go->AddComponent<ui::PointerHandler>();
        fire->dragLooks = dragLooks;
        return fire;
    }

    /// A button filling the lower-left 200 x 100 pixels of the screen (canvas scale 0.5 at 640 x 360).
    ui::Button* MakeButton(int& clicks) {
        engine::GameObject* canvas = Canvas();
        engine::GameObject* go = Widget(canvas, "Fire", {0, 0}, {400, 200});
        go->AddComponent<ui::Image>();
        auto* button = go->AddComponent<ui::Button>();
        button->onClick.AddListener([&clicks] { ++clicks; });
        return button;
    }
};

TEST_F(InputMapperTest, KeysReachTheWorldOnceWhateverHoldsThem) {
    Send(KeyEvent(SDL_SCANCODE_W, true));
    Send(KeyEvent(SDL_SCANCODE_W, true, true));  // a repeat changes nothing
    world.Step();
    // GetKeyDown is true for one step only, as the check after the next step shows, while GetKey
    // lasts as long as the key is held.
    EXPECT_TRUE(world.input.GetKeyDown(Key::W));
    world.Step();
    EXPECT_TRUE(world.input.GetKey(Key::W));
    EXPECT_FALSE(world.input.GetKeyDown(Key::W));

    // Both shift keys are one game key: it goes up when the last one does.
    Send(KeyEvent(SDL_SCANCODE_LSHIFT, true));
    Send(KeyEvent(SDL_SCANCODE_RSHIFT, true));
    Send(KeyEvent(SDL_SCANCODE_LSHIFT, false));
    world.Step();
    // Left shift was let go but right shift still holds the key.
    EXPECT_TRUE(world.input.GetKey(Key::LeftShift));

    // Right mouse holds Z (aim).
    Send(MouseButton(10, 10, true, SDL_BUTTON_RIGHT));
    world.Step();
    EXPECT_TRUE(world.input.GetKey(Key::Z));

    // Losing the focus lets go of everything, so no key stays stuck.
    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    Send(focus);
    world.Step();
    EXPECT_FALSE(world.input.GetKey(Key::W));
    EXPECT_FALSE(world.input.GetKey(Key::LeftShift));
    EXPECT_FALSE(world.input.GetKey(Key::Z));
    // The forced release is seen by the game like an ordinary one, so code waiting for the key to
    // go up still runs.
    EXPECT_TRUE(world.input.GetKeyUp(Key::W));

    EXPECT_FALSE(input.IsQuitRequested());
    SDL_Event close{};
    close.type = SDL_WINDOWEVENT;
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    Send(close);
    EXPECT_TRUE(input.IsQuitRequested());
}

TEST_F(InputMapperTest, AClickOnAWidgetClicksItAndDoesNotLook) {
    int clicks = 0;
    MakeButton(clicks);
    // Window point (50, 160) is pixel (100, 320) from the top: (100, 40) from the bottom, on the button.
    EXPECT_EQ(input.ToScreen(50, 160), (math::Vector2{100.0f, 40.0f}));
    Send(MouseButton(50, 160, true));
    // Point (60, 150) is pixel (120, 60) from the bottom, still within the 200 x 100 button, so
    // the release counts as a click.
    Send(MouseMove(60, 150));
    Send(MouseButton(60, 150, false));
    world.Step();
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(input.TakeLookDelta(kit::LookSource::Mouse).IsZero())
        << "a drag that starts on a widget works the widget only";
}

TEST_F(InputMapperTest, ADragOverTheViewLooksRightAndUp) {
    int clicks = 0;
    MakeButton(clicks);
    input.settings.lookUnitsPerPixel = 0.5f;
    // Starts at pixel (400, 160), clear of the button, so the drag belongs to the view.
    Send(MouseButton(200, 100, true));
    Send(MouseMove(210, 95));  // 20 pixels right, 10 up
    Send(MouseMove(220, 95));
    Send(MouseButton(220, 95, false));
    Send(MouseMove(300, 20));  // the button is up: moving does not look
    EXPECT_TRUE(input.TakeLookDelta(kit::LookSource::Touch).IsZero()) << "the mouse is not a finger";
    const render::LookDelta look = input.TakeLookDelta(kit::LookSource::Mouse);
    // 20 points are 40 pixels, times 0.5 gives 20 units; the 5 points upwards are 10 pixels and
    // give 5.
    EXPECT_FLOAT_EQ(look.x, 20.0f);
    EXPECT_FLOAT_EQ(look.y, 5.0f);
    EXPECT_TRUE(input.TakeLookDelta(kit::LookSource::Mouse).IsZero());
    world.Step();
    EXPECT_EQ(clicks, 0);
}

TEST_F(InputMapperTest, FingersArePointersOfTheirOwn) {
    int clicks = 0;
    ui::Button* button = MakeButton(clicks);
    // One finger looks around on the right while another taps the button on the left.
    Send(Finger(SDL_FINGERDOWN, 777, 0.8f, 0.5f));
    Send(Finger(SDL_FINGERDOWN, 42, 0.1f, 0.9f));
    world.Step();
    EXPECT_TRUE(button->IsPressed());
    // Pointers are numbered in the order the fingers land and not by SDL's ids: finger 777 is 1
    // and finger 42 is 2. The mouse is pointer 0.
    EXPECT_TRUE(es->IsPointerDown(1));
    EXPECT_TRUE(es->IsPointerDown(2));
    Send(Finger(SDL_FINGERMOTION, 777, 0.9f, 0.5f));
    Send(Finger(SDL_FINGERUP, 42, 0.1f, 0.9f));
    world.Step();
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(input.TakeLookDelta(kit::LookSource::Mouse).IsZero()) << "a finger is not the mouse";
    EXPECT_GT(input.TakeLookDelta(kit::LookSource::Touch).x, 0.0f);
    Send(Finger(SDL_FINGERUP, 777, 0.9f, 0.5f));
    world.Step();
    EXPECT_FALSE(es->IsPointerDown(1));

    // Mouse events that SDL makes up from fingers are not a second pointer.
    SDL_Event fake = MouseButton(10, 170, true);
    // SDL marks mouse events it makes from touches with this id. Taken at face value, the press
    // would put pointer 0 down as well.
    fake.button.which = SDL_TOUCH_MOUSEID;
    Send(fake);
    world.Step();
    EXPECT_FALSE(es->IsPointerDown(0));
}

TEST_F(InputMapperTest, AThumbOnFireHoldsItAndItsDragAlsoLooksWhileAnotherFingerLooksToo) {
    for (const bool dragLooks : {true, false}) {
        SCOPED_TRACE(dragLooks ? "fire drags look" : "a plain button");
        ui::PointerHandler* fire = MakeFire(dragLooks);
        Send(Finger(SDL_FINGERDOWN, 5, 0.1f, 0.9f));  // on FIRE
        world.Step();
        EXPECT_TRUE(fire->IsPressed());
        Send(Finger(SDL_FINGERMOTION, 5, 0.2f, 0.8f));  // the thumb slides right and up, off the button
        const render::LookDelta thumb = input.TakeLookDelta(kit::LookSource::Touch);
        // A slide of 0.1 of the window is 64 pixels across and 36 down the screen, at 0.25 units a
        // pixel: 16 and 9 units. Moving up the screen counts as positive.
        EXPECT_FLOAT_EQ(thumb.x, dragLooks ? 0.25f * 64.0f : 0.0f);
        EXPECT_FLOAT_EQ(thumb.y, dragLooks ? 0.25f * 36.0f : 0.0f);
        world.Step();
        EXPECT_TRUE(fire->IsPressed()) << "held wherever the finger goes";

        // A second finger on the view looks while the first still holds FIRE.
        Send(Finger(SDL_FINGERDOWN, 9, 0.7f, 0.5f));
        Send(Finger(SDL_FINGERMOTION, 9, 0.6f, 0.5f));
        world.Step();
        // The earlier movement was already taken, so only the second finger's 64 pixels to the
        // left are left in the sum.
        EXPECT_FLOAT_EQ(input.TakeLookDelta(kit::LookSource::Touch).x, -0.25f * 64.0f);
        EXPECT_TRUE(fire->IsPressed());
        Send(Finger(SDL_FINGERUP, 5, 0.2f, 0.8f));
        Send(Finger(SDL_FINGERUP, 9, 0.6f, 0.5f));
        world.Step();
        EXPECT_FALSE(fire->IsPressed());
        // Removes the canvas with its button, so the next round's button does not lie on top of
        // this one.
        world.DestroyImmediate(world.Find("Canvas"));
    }
}

}  // namespace
