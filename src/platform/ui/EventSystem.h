#pragma once
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/Ref.h"
#include "platform/engine/World.h"
#include "platform/math/Math.h"
#include "platform/ui/DrawList.h"
#include "platform/ui/PointerTarget.h"

namespace engine {
class GameObject;
}

namespace ui {

/// The pointer side of the widgets, one per world (`Of`): the screen size, the queue of pointer
/// events, hit testing and dispatch.
///
/// Timing. Every call below only queues. The queue is dispatched, in the order queued, in the input
/// step of the next frame (`FramePhase::Input`), after the keyboard state and before any `Start` or
/// `Update`. So a test that calls `ClickPath("/Canvas/Play")` and then `world.Step()` finds, when
/// Step returns, that the button's click list has run, and every component's Update in that same
/// frame has seen its effects. Events queued by a handler while the queue is dispatched wait for the
/// next frame. A down and an up queued for the same frame (a tap) both happen in that frame, down
/// first.
///
/// Hit testing. A point hits the top-most graphic that contains it: the last in drawing order (see
/// CollectDrawList: higher canvas sortingOrder, then later siblings and deeper children win),
/// among enabled graphics with `raycastTarget` on active objects, inside the clip of any scroll view
/// above them and outside their `raycastHoles`. Inactive objects, disabled components and raycastTarget-false
/// graphics are passed over; what lies beneath them is hit instead. A point on no such graphic hits nothing.
///
/// Who receives what. From the object hit, the nearest object on its parent chain (itself first)
/// that carries an enabled Button, Slider or PointerHandler receives the press: each of those on it
/// gets the pointer-down. The nearest object with an enabled Slider or ScrollRect receives drags.
/// The pointer-up goes to the object that received the down, wherever the pointer is by then. A
/// click follows the up when the point of the up leads to that same object and the pointer has not
/// been taken over by a drag. Graphics that lead to no receiver swallow the event: nothing beneath
/// them hears of it. A drag starts when the pointer has moved `DragThreshold()` pixels from where it
/// went down; when the drag receiver is another object than the press receiver (a scroll view
/// around a button), the press receiver gets its pointer-up then and no click follows.
///
/// Each pointer id (finger) is followed on its own, so one finger can hold the fire button while
/// another taps reload.
class EventSystem : public engine::Service {
public:
    /// Pointer ids followed at once; a down for a further id is refused with an error line.
    static constexpr std::size_t kMaxPointers = 16;
    /// Events kept in the queue; further ones before the next frame are dropped with an error line.
    static constexpr std::size_t kMaxQueued = 1024;

    explicit EventSystem(engine::World& world);
    ~EventSystem() override;
    EventSystem(const EventSystem&) = delete;
    EventSystem& operator=(const EventSystem&) = delete;

    /// The world's event system, added (with its input hook) on first use.
    static EventSystem& Of(engine::World& world);

    // ---- screen ----

    int ScreenWidth() const { return screenWidth; }
    int ScreenHeight() const { return screenHeight; }
    /// Called by the window (or the device) whenever the screen size changes; 1920 x 1080 until
    /// then. Sizes below 1 pixel are refused with an error line and the size stays.
    bool SetScreenSize(int width, int height);
    /// A window position (pixels from the upper-left corner, y down, as windows report them) in
    /// screen space (from the lower-left corner, y up).
    math::Vector2 FromWindow(const math::Vector2& windowPixel) const {
        return {windowPixel.x, float(screenHeight) - windowPixel.y};
    }

    // ---- queued events (screen space: pixels from the lower-left corner, y up) ----

    /// A down for a pointer that is down already first ends its earlier press (an up where it is).
    void PointerDown(const math::Vector2& screenPoint, int pointerId = 0);
    /// An up for a pointer that is not down is ignored.
    void PointerUp(const math::Vector2& screenPoint, int pointerId = 0);
    /// Moves a pointer; it drags while the pointer is down, and does nothing else otherwise.
    void PointerMove(const math::Vector2& screenPoint, int pointerId = 0);
    /// A tap: down and up at the same point.
    void Click(const math::Vector2& screenPoint, int pointerId = 0);
    /// Up at the pointer's last position (ends a `PressPath`).
    void Release(int pointerId = 0);

    /// Down at the centre of the object at `path` ("/Canvas/Play") or with that name, found when
    /// the event is dispatched, and held until `Release` or `PointerUp`. The point is hit tested
    /// as a finger would be: when something else covers the centre, that receives the press and a
    /// plain log line names the cover. A path with no active object, or an object under no canvas
    /// or with an empty rectangle, sends nothing and writes an error line.
    void PressPath(const std::string& path, int pointerId = 0);
    /// PressPath, then the up at the same point in the same frame: a tap on the object.
    void ClickPath(const std::string& path, int pointerId = 0);

    /// Kinds of pointer event as reported to the world's input tap (`code` of a Pointer input, with the
    /// pointer id, the screen point and, for a press by path, the path): each is replayed through the
    /// call of the same name. The tap also hears every accepted screen size (a Screen input).
    enum class TapCode { Down = 0, Up = 1, Move = 2, Release = 3, PressPath = 4 };

    /// Events waiting for the next frame.
    std::size_t QueuedCount() const { return queue.size(); }

    // ---- queries, answered at once ----

    /// The object of the graphic the point hits now, or nullptr.
    engine::GameObject* HitTest(const math::Vector2& screenPoint) const;
    /// The centre of an object's rectangle on the screen, when the object is active and under a canvas.
    std::optional<math::Vector2> ScreenCenterOf(const std::string& path) const;
    /// The draw list (CollectDrawList) of the world.
    std::vector<DrawItem> DrawList() const { return CollectDrawList(world); }
    /// True while the pointer is down.
    bool IsPointerDown(int pointerId = 0) const;

    /// Pixels the pointer must move from where it went down before it drags (default 10).
    float DragThreshold() const { return dragThreshold; }
    /// Negative or non-finite values are refused with an error line.
    void SetDragThreshold(float pixels);

private:
    enum class Kind {
        Down = int(TapCode::Down),
        Up = int(TapCode::Up),
        Move = int(TapCode::Move),
        Release = int(TapCode::Release),
        DownAtPath = int(TapCode::PressPath)
    };
    struct Queued {
        Kind kind;
        math::Vector2 point{0.0f, 0.0f};
        std::string path;
        int pointerId = 0;
    };
    struct Pointer {
        bool down = false;
        math::Vector2 position{0.0f, 0.0f};
        math::Vector2 pressPosition{0.0f, 0.0f};
        engine::Ref<engine::GameObject> pressObject;
        engine::Ref<engine::GameObject> dragObject;
        bool dragging = false;
        bool clickEligible = false;
    };

    void Enqueue(Queued e);
    void Dispatch();
    // Points by value: callers pass positions held in `pointers`, which these calls change.
    void DoDown(math::Vector2 p, int id);
    void DoUp(math::Vector2 p, int id);
    void DoMove(math::Vector2 p, int id);
    void DoDownAtPath(const std::string& path, int id);
    /// Up to the press receivers of `ptr` (cancelled or released).
    void SendUp(Pointer& ptr, int id);
    engine::GameObject* FindReceiver(engine::GameObject* hit, unsigned kinds) const;
    static std::vector<PointerTarget*> TargetsOn(engine::GameObject& go, unsigned kinds);
    static PointerEvent MakeEvent(const Pointer& ptr, int id, const math::Vector2& delta);

    engine::World& world;
    int inputHook = 0;
    int screenWidth = 1920;
    int screenHeight = 1080;
    float dragThreshold = 10.0f;
    bool overflowReported = false;
    std::vector<Queued> queue;
    std::map<int, Pointer> pointers;
};

}  // namespace ui
