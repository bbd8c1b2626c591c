/*
 * Queues pointer input and turns it into press, drag and click calls on widgets once per frame.
 * The public calls only enqueue; a hook in the Input phase runs Dispatch, which handles the batch
 * in arrival order. A down hit-tests the draw list, climbs from the hit object to a press receiver
 * and a drag receiver, and remembers both under the pointer's id. Later moves and the up go to
 * those remembered objects, whatever lies under the pointer by then.
 */
#include "platform/ui/EventSystem.h"

#include <cmath>

#include "platform/engine/GameObject.h"
#include "platform/engine/Reflect.h"
#include "platform/math/NumberText.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Layout.h"
#include "platform/ui/PointerTarget.h"

namespace ui {

namespace {
std::string PointText(const math::Vector2& p) {
    return "(" + math::NumberText(p.x) + ", " + math::NumberText(p.y) + ")";
}
}  // namespace

EventSystem::EventSystem(engine::World& w) : world(w) {
    inputHook = world.AddFrameHook(engine::FramePhase::Input, [this] { Dispatch(); });
}

// The hook's lambda holds `this`, so it must not outlive the service.
EventSystem::~EventSystem() {
    world.RemoveFrameHook(inputHook);
}

EventSystem& EventSystem::Of(engine::World& world) {
    if (EventSystem* es = world.GetService<EventSystem>()) return *es;
    return world.SetService(std::make_unique<EventSystem>(world));
}

// Sizes below 1 are refused and the old one kept, so Canvas does not divide by a zero scale
// because of the screen.
bool EventSystem::SetScreenSize(int width, int height) {
    if (width < 1 || height < 1) {
        world.log.Error("EventSystem: refused the screen size " + std::to_string(width) + " x " +
                        std::to_string(height) + "; it stays " + std::to_string(screenWidth) + " x " +
                        std::to_string(screenHeight));
        return false;
    }
    screenWidth = width;
    screenHeight = height;
    world.input.tap.Report(
        {engine::TappedInput::Source::Screen, 0, 0, float(width), float(height), {}, false});
    return true;
}

// Zero is allowed and makes the first move after a press start a drag, since no distance is below
// it.
void EventSystem::SetDragThreshold(float pixels) {
    if (!std::isfinite(pixels) || pixels < 0.0f) {
        world.log.Error("EventSystem: refused the drag threshold " + math::NumberText(pixels) +
                        "; it stays " + math::NumberText(dragThreshold));
        return;
    }
    dragThreshold = pixels;
}

// ---------------------------------------------------------------- queue

void EventSystem::Enqueue(Queued e) {
    // The overflow is logged once per frame, as Dispatch clears the flag. A dropped event returns
    // before the tap, so the tap reports only events that were queued.
    if (queue.size() >= kMaxQueued) {
        if (!overflowReported)
            world.log.Error("EventSystem: more than " + std::to_string(kMaxQueued) +
                            " pointer events before the next frame; the rest are dropped");
        overflowReported = true;
        return;
    }
    world.input.tap.Report(
        {engine::TappedInput::Source::Pointer, int(e.kind), e.pointerId, e.point.x, e.point.y, e.path, true});
    queue.push_back(std::move(e));
}

void EventSystem::PointerDown(const math::Vector2& p, int id) {
    Enqueue({Kind::Down, p, {}, id});
}
void EventSystem::PointerUp(const math::Vector2& p, int id) {
    Enqueue({Kind::Up, p, {}, id});
}
void EventSystem::PointerMove(const math::Vector2& p, int id) {
    Enqueue({Kind::Move, p, {}, id});
}
void EventSystem::Click(const math::Vector2& p, int id) {
    Enqueue({Kind::Down, p, {}, id});
    Enqueue({Kind::Up, p, {}, id});
}
// Carries no point: Dispatch lifts the pointer at its last known position and does nothing if it
// isn't down.
void EventSystem::Release(int id) {
    Enqueue({Kind::Release, {}, {}, id});
}
void EventSystem::PressPath(const std::string& path, int id) {
    Enqueue({Kind::DownAtPath, {}, path, id});
}
// The centre is worked out only when the press is dispatched, so the second event is a Release,
// which reuses that position, rather than an Up, which would need a point now.
void EventSystem::ClickPath(const std::string& path, int id) {
    Enqueue({Kind::DownAtPath, {}, path, id});
    Enqueue({Kind::Release, {}, {}, id});
}

void EventSystem::Dispatch() {
    overflowReported = false;
    if (queue.empty()) return;
    std::vector<Queued> batch;
    batch.swap(queue);  // what the handlers queue now waits for the next frame
    // What the handlers pass on (a button's bound method pressing a touch button) follows from these
    // events and is not input of its own.
    engine::InputTap::Mute mute(world.input.tap);
    for (const Queued& e : batch) {
        switch (e.kind) {
            case Kind::Down:
                DoDown(e.point, e.pointerId);
                break;
            case Kind::Up:
                DoUp(e.point, e.pointerId);
                break;
            case Kind::Move:
                DoMove(e.point, e.pointerId);
                break;
            case Kind::Release: {
                const auto it = pointers.find(e.pointerId);
                if (it != pointers.end() && it->second.down) DoUp(it->second.position, e.pointerId);
                break;
            }
            case Kind::DownAtPath:
                DoDownAtPath(e.path, e.pointerId);
                break;
        }
    }
}

// ---------------------------------------------------------------- hit testing

engine::GameObject* EventSystem::HitTest(const math::Vector2& p) const {
    const std::vector<DrawItem> items = CollectDrawList(world);
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        if (!it->rect.Contains(p) || !it->clip.Contains(p)) continue;
        if (it->graphic->TakesPointerAt(p)) return &it->graphic->gameObject();
    }
    return nullptr;
}

std::optional<math::Vector2> EventSystem::ScreenCenterOf(const std::string& path) const {
    const engine::GameObject* go = world.Find(path);
    if (!go) return std::nullopt;
    const detail::Frame f = detail::FrameOf(*go);
    if (!f.canvas) return std::nullopt;
    return f.Screen().Center();
}

bool EventSystem::IsPointerDown(int id) const {
    const auto it = pointers.find(id);
    return it != pointers.end() && it->second.down;
}

// `kinds` is a bit mask, and a target that handles any one of the bits is included.
std::vector<PointerTarget*> EventSystem::TargetsOn(engine::GameObject& go, unsigned kinds) {
    std::vector<PointerTarget*> out;
    for (const auto& c : go.Components()) {
        auto* t = dynamic_cast<PointerTarget*>(c.get());
        if (t && !t->IsDestroyed() && t->IsActiveAndEnabled() && (t->HandledEvents() & kinds) != 0)
            out.push_back(t);
    }
    return out;
}

// Stops at the nearest object, starting with the hit itself, that has a live target of these
// kinds. Objects above it are not told of the event.
engine::GameObject* EventSystem::FindReceiver(engine::GameObject* hit, unsigned kinds) const {
    for (engine::Transform* t = hit ? &hit->transform() : nullptr; t; t = t->Parent())
        if (!TargetsOn(t->gameObject(), kinds).empty()) return &t->gameObject();
    return nullptr;
}

PointerEvent EventSystem::MakeEvent(const Pointer& ptr, int id, const math::Vector2& delta) {
    PointerEvent e;
    e.pointerId = id;
    e.position = ptr.position;
    e.pressPosition = ptr.pressPosition;
    e.delta = delta;
    return e;
}

// ---------------------------------------------------------------- dispatch
// Receivers are raw pointers for the length of one event: a handler may destroy components, whose
// memory stays until the end of the frame, so each is asked whether it still lives before its call.

void EventSystem::DoDown(math::Vector2 p, int id) {
    // Entries are erased on up, so the size counts pointers that are down. A known id gets through
    // at the limit because it replaces its own entry.
    if (pointers.size() >= kMaxPointers && pointers.find(id) == pointers.end()) {
        world.log.Error("EventSystem: more than " + std::to_string(kMaxPointers) +
                        " pointers down at once; pointer " + std::to_string(id) + " is ignored");
        return;
    }
    if (const auto it = pointers.find(id); it != pointers.end() && it->second.down)
        DoUp(it->second.position, id);  // a second down without its up: finish the first press
    // Looked up afresh because DoUp has erased the old entry and `it` with it.
    Pointer& ptr = pointers[id];
    ptr = Pointer{};
    ptr.down = true;
    ptr.position = p;
    ptr.pressPosition = p;
    engine::GameObject* hit = HitTest(p);
    // Press and drag receivers are sought separately, so a press can go to a button while a drag
    // goes to a draggable object above it.
    engine::GameObject* press = FindReceiver(hit, PointerTarget::kPress | PointerTarget::kClick);
    ptr.pressObject = press;
    ptr.dragObject = FindReceiver(hit, PointerTarget::kDrag);
    ptr.clickEligible = press != nullptr;
    if (!press) return;
    const PointerEvent e = MakeEvent(ptr, id, {0.0f, 0.0f});
    for (PointerTarget* t : TargetsOn(*press, PointerTarget::kPress | PointerTarget::kClick))
        if (!t->IsDestroyed() && t->IsActiveAndEnabled()) t->OnPointerDown(e);
}

// Delivers the up at most once per press: the press object is cleared before the handlers run, so
// after a drag has taken over, the later call from DoUp finds nothing to send.
void EventSystem::SendUp(Pointer& ptr, int id) {
    engine::GameObject* press = ptr.pressObject.Get();
    ptr.pressObject.Reset();
    if (!press) return;
    const PointerEvent e = MakeEvent(ptr, id, {0.0f, 0.0f});
    for (PointerTarget* t : TargetsOn(*press, PointerTarget::kPress | PointerTarget::kClick))
        if (!t->IsDestroyed() && t->IsActiveAndEnabled()) t->OnPointerUp(e);
}

void EventSystem::DoUp(math::Vector2 p, int id) {
    const auto it = pointers.find(id);
    if (it == pointers.end() || !it->second.down) return;  // nothing went down: nothing to release
    // Works on a copy with the entry already erased, so IsPointerDown answers false while the up
    // and click handlers run.
    Pointer ptr = it->second;
    pointers.erase(it);
    ptr.position = p;
    // The click is decided before the up is delivered: the up itself ends the button's press.
    std::vector<PointerTarget*> clickers;
    engine::GameObject* press = ptr.pressObject.Get();
    // The point of the up must lead to the same receiver, not the same graphic: going down on a
    // button's label and up on its background still clicks, if neither has a press target of its
    // own.
    if (ptr.clickEligible && press && press->IsActiveInHierarchy() &&
        FindReceiver(HitTest(p), PointerTarget::kPress | PointerTarget::kClick) == press)
        for (PointerTarget* t : TargetsOn(*press, PointerTarget::kClick))
            if (t->WantsClick(id)) clickers.push_back(t);
    SendUp(ptr, id);
    const PointerEvent e = MakeEvent(ptr, id, {0.0f, 0.0f});
    for (PointerTarget* t : clickers)
        if (!t->IsDestroyed() && t->IsActiveAndEnabled()) t->OnPointerClick(e);
}

// With a threshold of 10, a press at (100, 100) that moves to (106, 100) sends nothing. Moving on
// to (112, 100) starts the drag with delta (12, 0), and (115, 100) then sends (3, 0).
void EventSystem::DoMove(math::Vector2 p, int id) {
    const auto it = pointers.find(id);
    if (it == pointers.end() || !it->second.down) return;  // hovering: no widget listens to it
    Pointer& ptr = it->second;
    math::Vector2 delta = p - ptr.position;
    ptr.position = p;
    if (!ptr.dragging) {
        // The distance is taken from the press point, not the last position, so many small moves
        // add up to a drag.
        if (!ptr.dragObject || math::Magnitude(math::Vector3(p - ptr.pressPosition, 0.0f)) < dragThreshold)
            return;
        ptr.dragging = true;
        // The first drag step covers the way from the press point, so the content stays under the finger.
        delta = p - ptr.pressPosition;
        // When another object takes the drag, the pressed one gets its up now and the click is
        // lost. If one object is both, its press goes on and may still end in a click.
        if (ptr.dragObject.Get() != ptr.pressObject.Get()) {
            ptr.clickEligible = false;
            SendUp(ptr, id);
        }
    }
    // Fetched again at each move, after any up handlers, because the object may have gone since
    // the press.
    engine::GameObject* drag = ptr.dragObject.Get();
    if (!drag) return;
    const PointerEvent e = MakeEvent(ptr, id, delta);
    for (PointerTarget* t : TargetsOn(*drag, PointerTarget::kDrag))
        if (!t->IsDestroyed() && t->IsActiveAndEnabled()) t->OnDrag(e);
}

// Presses the centre of the object's rectangle through the ordinary hit test. Each early return
// leaves the pointer untouched, so the Release that ClickPath queued then does nothing, unless
// that id was already down.
void EventSystem::DoDownAtPath(const std::string& path, int id) {
    engine::GameObject* go = world.Find(path);
    if (!go) {
        world.log.Error("EventSystem: press on \"" + path + "\": no active object there");
        return;
    }
    const detail::Frame f = detail::FrameOf(*go);
    if (!f.canvas) {
        world.log.Error("EventSystem: press on \"" + path + "\": " + go->Path() + " is under no canvas");
        return;
    }
    const Rect r = f.Screen();
    // The negated test also refuses NaN sizes.
    if (!(r.width > 0.0f && r.height > 0.0f)) {
        world.log.Error("EventSystem: press on \"" + path + "\": " + go->Path() + " has an empty rectangle");
        return;
    }
    const math::Vector2 p = r.Center();
    engine::GameObject* hit = HitTest(p);
    // This only logs. The press still goes ahead and reaches whatever lies on top at that point,
    // as a real pointer would.
    if (!hit || !hit->transform().IsChildOf(go->transform()))
        world.log.Line("EventSystem: press on \"" + path + "\": the point " + PointText(p) +
                       " at its centre lands on " +
                       (hit ? hit->Path() : std::string("nothing that takes the pointer")));
    DoDown(p, id);
}

}  // namespace ui
