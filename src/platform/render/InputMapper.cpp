/*
 * Turns SDL events and controller state into key presses, UI pointers and look deltas. Handle
 * takes events one at a time, while Poll samples sticks and triggers and has to be called
 * regularly, since a stick held still sends no events. Both pass keys through SetHeld, whose sets
 * of holders decide when the world sees a press or a release. Pointer positions go through
 * ToScreen first, so SetWindowSize has to follow each change of the window's size.
 */
#include "platform/render/InputMapper.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "platform/engine/World.h"
#include "platform/render/KeyMap.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/PointerHandler.h"

namespace render {

namespace {

constexpr int kMaxFingers = 15;

float Axis(_SDL_GameController* c, SDL_GameControllerAxis axis) {
    return float(SDL_GameControllerGetAxis(c, axis)) / 32767.0f;
}

}  // namespace

InputMapper::~InputMapper() {
    if (controller) SDL_GameControllerClose(controller);
}

// Clamped to 1 because ToScreen divides by the window size.
void InputMapper::SetWindowSize(int ww, int wh, int pw, int ph) {
    windowWidth = std::max(1, ww);
    windowHeight = std::max(1, wh);
    pixelWidth = std::max(1, pw);
    pixelHeight = std::max(1, ph);
}

// SDL counts y down from the top, so y is flipped after scaling. With an 800x600 window of
// 1600x1200 pixels, (200, 150) scales to (400, 300) and becomes (400, 900).
math::Vector2 InputMapper::ToScreen(float wx, float wy) const {
    const float px = wx * float(pixelWidth) / float(windowWidth);
    const float py = wy * float(pixelHeight) / float(windowHeight);
    return {px, float(pixelHeight) - py};
}

// Only the change from no holder to one, or from one to none, reaches the world. If the space bar
// and the controller's A are both down, letting go of one shrinks the set from 2 to 1 and nothing
// is released. Repeating a call with the same state does nothing, which lets Poll report the
// sticks every time.
void InputMapper::SetHeld(int holder, engine::Key key, bool on, engine::World& world) {
    if (key == engine::Key::Unknown) return;
    std::set<int>& sources = held[key];
    const bool wasHeld = !sources.empty();
    if (on)
        sources.insert(holder);
    else
        sources.erase(holder);
    const bool isHeld = !sources.empty();
    if (isHeld && !wasHeld) world.input.Press(key);
    if (!isHeld && wasHeld) world.input.Release(key);
}

void InputMapper::PointerDown(int id, const math::Vector2& p, engine::World& world) {
    ui::EventSystem& es = ui::EventSystem::Of(world);
    Pointer& ptr = pointers[id];
    // Answered now, dispatched next frame: the widget under the point decides whether this pointer
    // looks around or works the widget (or both, the fire button).
    const engine::GameObject* hit = es.HitTest(p);
    const ui::PointerHandler* handler = hit ? hit->GetComponentInParent<ui::PointerHandler>() : nullptr;
    ptr.looks = !hit || (handler && handler->dragLooks);
    ptr.last = p;
    es.PointerDown(p, id);
}

// A mouse that moves without its left button down has no entry in pointers, so hovering is dropped
// here.
void InputMapper::PointerMove(int id, const math::Vector2& p, engine::World& world) {
    auto it = pointers.find(id);
    if (it == pointers.end()) return;
    if (it->second.looks) {
        const math::Vector2 d = p - it->second.last;
        // The mouse is pointer 0; fingers have ids from 1.
        const kit::LookSource source = id == 0 ? kit::LookSource::Mouse : kit::LookSource::Touch;
        look[int(source)].Add(d.x * settings.lookUnitsPerPixel, d.y * settings.lookUnitsPerPixel);
    }
    it->second.last = p;
    ui::EventSystem::Of(world).PointerMove(p, id);
}

// An up without a matching down is ignored, as when ReleaseAll has already ended the pointer.
void InputMapper::PointerUp(int id, const math::Vector2& p, engine::World& world) {
    if (!pointers.erase(id)) return;
    ui::EventSystem::Of(world).PointerUp(p, id);
}

// Gives the lowest free id: with fingers 1, 2 and 3 down, lifting 2 makes the next touch 2 again.
// Without allocate an unknown finger gets -1, so a move or lift that arrives after ReleaseAll
// starts nothing.
int InputMapper::FingerId(std::int64_t finger, bool allocate) {
    if (auto it = fingers.find(finger); it != fingers.end()) return it->second;
    if (!allocate) return -1;
    for (int id = 1; id <= kMaxFingers; ++id) {
        const bool taken =
            std::any_of(fingers.begin(), fingers.end(), [&](const auto& f) { return f.second == id; });
        if (!taken) {
            fingers[finger] = id;
            return id;
        }
    }
    return -1;
}

void InputMapper::Handle(const SDL_Event& e, engine::World& world) {
    switch (e.type) {
        case SDL_QUIT:
            quitRequested = true;
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) quitRequested = true;
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) ReleaseAll(world);
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            if (e.key.repeat) break;
            SetHeld(int(e.key.keysym.scancode), KeyForScancode(e.key.keysym.scancode), e.type == SDL_KEYDOWN,
                    world);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID) break;  // fingers come as finger events
            const bool down = e.type == SDL_MOUSEBUTTONDOWN;
            if (e.button.button == SDL_BUTTON_RIGHT) SetHeld(kMouseRight, engine::Key::Z, down, world);
            if (e.button.button != SDL_BUTTON_LEFT) break;
            const math::Vector2 p = ToScreen(float(e.button.x), float(e.button.y));
            if (down)
                PointerDown(0, p, world);
            else
                PointerUp(0, p, world);
            break;
        }
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
            PointerMove(0, ToScreen(float(e.motion.x), float(e.motion.y)), world);
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            const int id = FingerId(e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
            if (id < 0) break;
            // SDL gives finger positions as shares of the window, 0..1, so they are turned into
            // window coordinates for ToScreen.
            const math::Vector2 p =
                ToScreen(e.tfinger.x * float(windowWidth), e.tfinger.y * float(windowHeight));
            if (e.type == SDL_FINGERDOWN)
                PointerDown(id, p, world);
            else if (e.type == SDL_FINGERMOTION)
                PointerMove(id, p, world);
            else {
                PointerUp(id, p, world);
                fingers.erase(e.tfinger.fingerId);
            }
            break;
        }
        case SDL_CONTROLLERDEVICEADDED:
            // In an added event `which` is a device index, but in removed and button events it is
            // an instance id. That is why OpenController stores the instance id.
            if (!controller) OpenController(e.cdevice.which, world);
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            if (controller && e.cdevice.which == controllerInstance) CloseController(world);
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            if (e.cbutton.which != controllerInstance) break;
            SetHeld(kControllerButton + e.cbutton.button, KeyForControllerButton(e.cbutton.button),
                    e.type == SDL_CONTROLLERBUTTONDOWN, world);
            break;
        default:
            break;
    }
}

void InputMapper::Poll(engine::World& world, float seconds) {
    if (!controller) return;
    // Capped at 0.95 so that the division by 1 - dead below stays finite.
    const float dead = std::clamp(settings.stickDeadZone, 0.0f, 0.95f);
    // Rescales what lies past the dead zone, so the look speed starts from 0 at its edge and not
    // with a jump. With a dead zone of 0.25, 0.625 gives 0.375 / 0.75 = 0.5, and 1 still gives 1.
    auto beyond = [&](float v) {
        return std::fabs(v) > dead ? (v - std::copysign(dead, v)) / (1.0f - dead) : 0.0f;
    };
    const float lx = Axis(controller, SDL_CONTROLLER_AXIS_LEFTX),
                ly = Axis(controller, SDL_CONTROLLER_AXIS_LEFTY);
    const int stickX = kControllerAxis + SDL_CONTROLLER_AXIS_LEFTX,
              stickY = kControllerAxis + SDL_CONTROLLER_AXIS_LEFTY;
    // SDL's stick y is negative when pushed up. W and S can share one holder number because each
    // key has its own set of holders.
    SetHeld(stickY, engine::Key::W, ly < -dead, world);
    SetHeld(stickY, engine::Key::S, ly > dead, world);
    SetHeld(stickX, engine::Key::A, lx < -dead, world);
    SetHeld(stickX, engine::Key::D, lx > dead, world);
    // The triggers hold the same keys as the shoulders.
    SetHeld(kControllerAxis + SDL_CONTROLLER_AXIS_TRIGGERRIGHT, engine::Key::F,
            Axis(controller, SDL_CONTROLLER_AXIS_TRIGGERRIGHT) > 0.5f, world);
    SetHeld(kControllerAxis + SDL_CONTROLLER_AXIS_TRIGGERLEFT, engine::Key::Z,
            Axis(controller, SDL_CONTROLLER_AXIS_TRIGGERLEFT) > 0.5f, world);
    if (std::isfinite(seconds) && seconds > 0.0f) {
        const float rx = beyond(Axis(controller, SDL_CONTROLLER_AXIS_RIGHTX));
        const float ry = beyond(Axis(controller, SDL_CONTROLLER_AXIS_RIGHTY));
        // Scaled by time so that the turn rate does not depend on the frame rate: a full push for
        // 0.02 s at 160 units a second adds 3.2. y is negated because a look delta counts up as
        // positive.
        look[int(kit::LookSource::Pad)].Add(rx * settings.stickLookRate * seconds,
                                            -ry * settings.stickLookRate * seconds);
    }
}

// Forgetting the fingers as well means that one still down has to lift and touch again before it
// counts.
void InputMapper::ReleaseAll(engine::World& world) {
    for (auto& [key, sources] : held)
        if (!sources.empty()) {
            sources.clear();
            world.input.Release(key);
        }
    for (auto& [id, ptr] : pointers) ui::EventSystem::Of(world).Release(id);
    pointers.clear();
    fingers.clear();
}

void InputMapper::OpenController(int deviceIndex, engine::World& world) {
    if (!SDL_IsGameController(deviceIndex)) return;
    controller = SDL_GameControllerOpen(deviceIndex);
    if (!controller) {
        world.log.Error(std::string("render: the game controller could not be opened: ") + SDL_GetError());
        return;
    }
    controllerInstance = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
    const char* name = SDL_GameControllerName(controller);
    world.log.Line(std::string("render: game controller ") + (name ? name : "(unnamed)") + " plugged in");
}

void InputMapper::CloseController(engine::World& world) {
    for (auto& [key, sources] : held) {
        const bool wasHeld = !sources.empty();
        // Controller buttons and axes are numbered above the keyboard and mouse holders, so this
        // drops only what the controller held. A key also held on the keyboard stays down.
        std::erase_if(sources, [](int holder) { return holder >= kControllerButton; });
        if (wasHeld && sources.empty()) world.input.Release(key);
    }
    SDL_GameControllerClose(controller);
    controller = nullptr;
    controllerInstance = -1;
    world.log.Line("render: game controller unplugged");
    // Another one still plugged in takes over.
    for (int i = 0; i < SDL_NumJoysticks() && !controller; ++i)
        if (SDL_IsGameController(i)) OpenController(i, world);
}

}  // namespace render
