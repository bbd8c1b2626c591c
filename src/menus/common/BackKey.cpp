/*
 * Settles one back press per frame: components hand in actions during their updates, each with a
 * layer, and a frame hook later runs the one that is left. `OfferFrom` is the usual way in and
 * goes through `Pressed`, `LayerOf` and `Offer`. `Decide` empties the slot as it runs the action,
 * so an offer does not linger until a later press.
 */
#include "menus/common/BackKey.h"

#include <memory>
#include <utility>

#include "platform/device/Device.h"
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/ui/Canvas.h"

namespace menus {

BackKey::BackKey(engine::World& w) : world(w) {
    // After the updates that offer, before the late updates: what it does is seen in this frame.
    hook = world.AddFrameHook(engine::FramePhase::Navigation, [this] { Decide(); });
}

// The hook's lambda holds `this`, so the hook must not outlive the object.
BackKey::~BackKey() {
    world.RemoveFrameHook(hook);
}

BackKey& BackKey::Of(engine::World& world) {
    if (auto* b = world.GetService<BackKey>()) return *b;
    return world.SetService(std::make_unique<BackKey>(world));
}

bool BackKey::Pressed(const engine::World& world) {
    const device::Device* dev = world.GetService<device::Device>();
    return dev ? dev->IsBackPressed() : world.input.GetKeyDown(engine::Key::Escape);
}

int BackKey::LayerOf(const engine::Component& c) {
    int layer = 0;
    // Each canvas met on the way up overwrites the one before, so a canvas of order 5 inside one
    // of order 20 gives 20.
    for (const engine::Transform* t = &c.transform(); t; t = t->Parent())
        if (const ui::Canvas* canvas = t->gameObject().GetComponent<ui::Canvas>())
            layer = canvas->sortingOrder;
    return layer;
}

void BackKey::Offer(int layer, std::function<void()> action) {
    if (!action) return;
    // Equal layers pass, so offers on 10, 5 and 10 leave the third.
    if (offered && layer < topLayer) return;
    offered = true;
    topLayer = layer;
    top = std::move(action);
}

void BackKey::OfferFrom(engine::Component& c, std::function<void()> action) {
    if (!Pressed(c.world())) return;
    // Nothing runs for a component destroyed before the decision.
    const engine::Ref<engine::Component> self(&c);
    Of(c.world()).Offer(LayerOf(c), [self, action = std::move(action)] {
        if (self && self->IsActiveAndEnabled()) action();
    });
}

void BackKey::Decide() {
    if (!offered) return;
    // The slot is emptied before the action runs, so an offer made from inside the action is kept
    // for the next decision instead of being wiped.
    std::function<void()> action = std::move(top);
    offered = false;
    top = nullptr;
    action();
}

}  // namespace menus
