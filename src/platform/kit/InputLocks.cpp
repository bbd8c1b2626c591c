/*
 * Gathers keyboard, touch and fed look input into per-frame flags and axes that other components
 * read. FeedLook adds up look movement between frames; Update publishes the sum, adds the arrow
 * keys and empties the feed, so each movement counts once. The look, move and fire locks zero
 * their outputs when set, and Update respects them from then on. Fire, reload, switch, jump and
 * use are also held back while the time scale is 0.
 */
#include "platform/kit/InputLocks.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Reflect.h"
#include "platform/kit/TouchButtons.h"

namespace kit {

namespace {

// Describes the controls but does not drive them: Update tests its keys directly, so a key changed
// here must be changed there too. Rows that cover several keys carry Key::Unknown.
constexpr Binding kBindings[] = {
    {"FIRE", engine::Key::F, "F", "RT / RB"},
    {"AIM", engine::Key::Z, "Z / RIGHT CLICK", "LT / LB"},
    {"RELOAD", engine::Key::R, "R", "X"},
    {"SWITCH WEAPON", engine::Key::Q, "Q", "Y"},
    {"USE / ORDER", engine::Key::E, "E", "R3"},
    {"JUMP", engine::Key::Space, "SPACE", "A"},
    {"SPRINT", engine::Key::LeftShift, "SHIFT", "L3"},
    {"MOVE", engine::Key::Unknown, "W A S D", "LEFT STICK"},
    {"LOOK", engine::Key::Unknown, "MOUSE DRAG / ARROWS", "RIGHT STICK / D-PAD"},
    {"PAUSE / BACK", engine::Key::Escape, "ESC", "START / B"},
};

}  // namespace

// The span views a constant static array, so it stays valid for the whole run and callers need not
// copy it.
std::span<const Binding> Bindings() {
    return kBindings;
}

void InputLocks::Register(engine::TypeRegistry& types) {
    engine::RegisterComponent<InputLocks>(types, "InputLocks")
        .Field("keyLookRate", &InputLocks::keyLookRate)
        .Field("readKeyboard", &InputLocks::readKeyboard)
        .Field("lookLocked", &InputLocks::lookLocked)
        .Field("moveLocked", &InputLocks::moveLocked)
        .Field("fireLocked", &InputLocks::fireLocked)
        .Method("LockLook", &InputLocks::LockLook)
        .Method("UnlockLook", &InputLocks::UnlockLook)
        .Method("LockMove", &InputLocks::LockMove)
        .Method("UnlockMove", &InputLocks::UnlockMove)
        .Method("LockFire", &InputLocks::LockFire)
        .Method("UnlockFire", &InputLocks::UnlockFire);
}

void InputLocks::FeedLook(float dx, float dy, LookSource source) {
    // One NaN added to the sums would spoil every later feed of the frame, so the whole movement
    // is dropped.
    if (!std::isfinite(dx) || !std::isfinite(dy)) return;
    // Keeps an out-of-range source from indexing past the per-source arrays; it is counted under
    // the nearest valid one.
    const int s = std::clamp(int(source), 0, kLookSources - 1);
    world().input.tap.Report({engine::TappedInput::Source::Look, s, 0, dx, dy, gameObject().Path(), false});
    // Feeds add up within a frame: 3 from one source and -1 from another give 2 in total, while
    // feedBySource keeps the two apart.
    lookDeltaFeed.x += dx;
    lookDeltaFeed.y += dy;
    feedBySource[s].x += dx;
    feedBySource[s].y += dy;
}

void InputLocks::ClearLook() {
    lookX = lookY = 0.0f;
    lookDeltaFeed = {0.0f, 0.0f};
    for (int i = 0; i < kLookSources; ++i) lookBySource[i] = feedBySource[i] = {0.0f, 0.0f};
}

void InputLocks::LockLook() {
    lookLocked = true;
    // Clears pending feeds as well as the published values, so the view stops at once instead of
    // at the next Update.
    ClearLook();
}

void InputLocks::LockMove() {
    moveLocked = true;
    // Update leaves both axes alone while the lock is on, so without this the player would keep
    // walking with the last input.
    moveForward = moveSideways = 0.0f;
}

void InputLocks::LockFire() {
    fireLocked = true;
    // Update skips both flags while locked, so a trigger held at this moment would otherwise stay
    // held until the unlock.
    fireHold = firePress = false;
}

ITouchButtons* InputLocks::TouchButtons() const {
    // Null when no touch buttons were found or the component has since gone; Update then relies on
    // the keyboard alone.
    return dynamic_cast<ITouchButtons*>(touch.Get());
}

void InputLocks::FindTouchButtons() {
    touch.Reset();
    // ITouchButtons is looked for by cast on every component, and the first match wins. This scans
    // the whole world, so it belongs in Start rather than in Update.
    for (engine::Component* c : world().FindObjectsOfType<engine::Component>())
        if (dynamic_cast<ITouchButtons*>(c)) {
            touch = c;
            return;
        }
}

void InputLocks::OnEnable() {
    ClearLook();
}

void InputLocks::Start() {
    FindTouchButtons();
}

void InputLocks::Update() {
    const ITouchButtons* buttons = TouchButtons();
    const engine::Input& keys = world().input;
    const bool kb = readKeyboard;

    // While game time stands still (paused, or a message is up) the player acts on nothing: a key
    // or pad button would otherwise fire, reload or switch behind the overlay.
    const bool acts = world().time.TimeScale() > 0.0f;
    if (!fireLocked) {
        fireHold = acts && ((buttons && buttons->FireBtnHeld()) || (kb && keys.GetKey(engine::Key::F)));
        firePress =
            acts && ((buttons && buttons->FireBtnPressed()) || (kb && keys.GetKeyDown(engine::Key::F)));
    }
    reloadPress =
        acts && ((buttons && buttons->ReloadBtnPressed()) || (kb && keys.GetKeyDown(engine::Key::R)));
    nextWeaponPress =
        acts && ((buttons && buttons->SwitchBtnPressed()) || (kb && keys.GetKeyDown(engine::Key::Q)));
    // Unlike the actions around it, this ignores acts, as does sprintKey, so both keep showing the
    // held key while time stands still.
    zoomHold = kb && keys.GetKey(engine::Key::Z);
    jumpPress = acts && kb && keys.GetKeyDown(engine::Key::Space);
    usePress = acts && ((buttons && buttons->UseBtnPressed()) || (kb && keys.GetKeyDown(engine::Key::E)));
    sprintKey = kb && keys.GetKey(engine::Key::LeftShift);

    if (!moveLocked) {
        float f = 0.0f, s = 0.0f;
        if (kb) {
            // Opposite keys cancel: W alone gives 1, S alone -1, both together 0.
            f = (keys.GetKey(engine::Key::W) ? 1.0f : 0.0f) - (keys.GetKey(engine::Key::S) ? 1.0f : 0.0f);
            s = (keys.GetKey(engine::Key::D) ? 1.0f : 0.0f) - (keys.GetKey(engine::Key::A) ? 1.0f : 0.0f);
        }
        moveForward = f;
        moveSideways = s;
    }

    if (lookLocked) {
        // Movement fed during the lock is thrown away, so the view does not jump when it is
        // released.
        ClearLook();
    } else {
        lookX = lookDeltaFeed.x;
        lookY = lookDeltaFeed.y;
        for (int i = 0; i < kLookSources; ++i) lookBySource[i] = feedBySource[i];
        if (kb) {
            // Scaled time: held keys do not turn the view while the game is paused.
            const float step = keyLookRate * world().time.DeltaTime();
            // With keyLookRate 100 and a frame of 0.02 seconds, step is 2, so a held Right key
            // adds 2 to lookX.
            const float kx = (keys.GetKey(engine::Key::Right) ? step : 0.0f) -
                             (keys.GetKey(engine::Key::Left) ? step : 0.0f);
            const float ky =
                (keys.GetKey(engine::Key::Up) ? step : 0.0f) - (keys.GetKey(engine::Key::Down) ? step : 0.0f);
            lookX += kx;
            lookY += ky;
            // Key turning is booked under Script, so the per-source values still add up to lookX
            // and lookY.
            lookBySource[int(LookSource::Script)].x += kx;
            lookBySource[int(LookSource::Script)].y += ky;
        }
    }
    // Emptied after publishing; otherwise the same movement would be applied again next frame.
    lookDeltaFeed = {0.0f, 0.0f};
    for (math::Vector2& f : feedBySource) f = {0.0f, 0.0f};
}

void InputLocks::OnDisable() {
    fireHold = firePress = false;
    reloadPress = nextWeaponPress = false;
    zoomHold = jumpPress = sprintKey = usePress = false;
    ClearLook();
    // While movement is locked the axes are left as they stand, just as in Update, so a value set
    // under the lock survives disabling.
    if (!moveLocked) moveForward = moveSideways = 0.0f;
}

}  // namespace kit
