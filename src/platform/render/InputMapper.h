#pragma once
#include <cstdint>
#include <map>
#include <set>

#include "platform/engine/Input.h"
#include "platform/kit/InputLocks.h"
#include "platform/math/Math.h"
#include "platform/render/LookDelta.h"

union SDL_Event;
struct _SDL_GameController;

namespace engine {
class World;
}

namespace render {

/// Tuning of the window's input.
struct InputSettings {
    /// Look units per pixel of mouse or touch drag over the 3D view.
    float lookUnitsPerPixel = 0.25f;
    /// Look units per second with a controller's right stick pushed all the way.
    float stickLookRate = 160.0f;
    /// Share of a stick's travel, 0..1, that counts as centred.
    float stickDeadZone = 0.25f;
};

/// Turns the window's SDL events into the game's input:
///
/// - Keys go to the world's keyboard state (`World::input` Press/Release) through `KeyForScancode`;
///   a key held on two sources (a key and a controller button) goes up when the last lets go.
///   Repeats are ignored. When the window loses the focus every held key is released.
/// - The left mouse button and every finger are pointers of the world's `ui::EventSystem`: down,
///   move and up at the screen point (pixels from the lower-left corner; window coordinates are
///   scaled to drawable pixels first). The mouse is pointer 0, fingers get ids 1 to 15 in the order
///   they touch (a further finger is ignored while 15 are down). A pointer that went down on no
///   widget (the 3D view) also looks: its drags add to the look delta, right and up positive. A
///   pointer that went down on a widget drags only the widget, unless the widget's PointerHandler
///   has `dragLooks` (the fire button): then its drags also look, so one thumb fires and aims.
/// - The right mouse button holds Z (aim down the sights).
/// - A game controller, opened when plugged in (one at a time; when it is unplugged another one
///   still plugged in takes over): A Space (jump), X R (reload),
///   Y Q (next weapon), B, Back and Start Escape, right shoulder and right trigger F (fire), left
///   shoulder and left trigger Z (aim), left stick press LeftShift (sprint), right stick press E (use), the
///   pad the arrow keys, the left stick W/A/S/D past the dead zone, the right stick the look delta (in
///   `Poll`).
/// - The window's close button or a quit request from the system ends the run (`IsQuitRequested`).
class InputMapper {
public:
    InputMapper() = default;
    ~InputMapper();
    InputMapper(const InputMapper&) = delete;
    InputMapper& operator=(const InputMapper&) = delete;

    InputSettings settings;

    /// The window's size in window coordinates (as events report positions) and in drawable pixels.
    void SetWindowSize(int windowWidth, int windowHeight, int pixelWidth, int pixelHeight);

    /// Handles one event.
    void Handle(const SDL_Event& event, engine::World& world);
    /// Reads the controller's sticks and triggers; `seconds` of real time since the last call.
    void Poll(engine::World& world, float seconds);
    /// Lets go of every key and pointer (the window lost the focus, or closes).
    void ReleaseAll(engine::World& world);

    bool IsQuitRequested() const { return quitRequested; }
    /// Look input from `source` (mouse, touch or pad) gathered since the last call; zero afterwards.
    LookDelta TakeLookDelta(kit::LookSource source) { return look[int(source)].Take(); }
    /// True while a game controller is open.
    bool HasController() const { return controller != nullptr; }

    /// The screen point (drawable pixels, lower-left origin) of a window position.
    math::Vector2 ToScreen(float windowX, float windowY) const;

private:
    // Who holds a key: a keyboard scancode (0 and up), the right mouse button, a controller button
    // or axis. A key is up once no holder is left.
    static constexpr int kMouseRight = 100000;
    static constexpr int kControllerButton = 200000;
    static constexpr int kControllerAxis = 300000;
    struct Pointer {
        bool looks = false;
        math::Vector2 last{0.0f, 0.0f};
    };

    void SetHeld(int holder, engine::Key key, bool held, engine::World& world);
    void PointerDown(int id, const math::Vector2& p, engine::World& world);
    void PointerMove(int id, const math::Vector2& p, engine::World& world);
    void PointerUp(int id, const math::Vector2& p, engine::World& world);
    int FingerId(std::int64_t finger, bool allocate);
    void OpenController(int deviceIndex, engine::World& world);
    void CloseController(engine::World& world);

    int windowWidth = 1, windowHeight = 1, pixelWidth = 1, pixelHeight = 1;
    bool quitRequested = false;
    LookDelta look[kit::kLookSources];
    std::map<engine::Key, std::set<int>> held;
    std::map<int, Pointer> pointers;
    std::map<std::int64_t, int> fingers;
    _SDL_GameController* controller = nullptr;
    std::int32_t controllerInstance = -1;
};

}  // namespace render
