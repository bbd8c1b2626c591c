#pragma once
#include <functional>

#include "platform/engine/World.h"

namespace engine {
class Component;
}

namespace menus {

/// The back key: Escape, a phone's back key, a game pad's B or Start. One press acts once, on the
/// top-most thing on the screen that answers it, as a phone's back key does: a popup answers before
/// the pause overlay's screen, the pause overlay before the HUD, a panel before its menu.
///
/// Whatever answers the key offers its action in its `Update` while the key is pressed (`Pressed`),
/// with the layer it is drawn on (`LayerOf`: its canvas's sorting order). After the frame's updates
/// the offer on the highest layer runs, the last one offered among equals; the others are dropped.
/// A world service (`Of`).
class BackKey : public engine::Service {
public:
    explicit BackKey(engine::World& world);
    ~BackKey() override;
    BackKey(const BackKey&) = delete;
    BackKey& operator=(const BackKey&) = delete;

    /// The world's back key, added on first use.
    static BackKey& Of(engine::World& world);
    /// True in a frame in which back was pressed (the device's back key, or Escape without a device).
    static bool Pressed(const engine::World& world);
    /// The sorting order of the outermost canvas above `c` (its own object's included); 0 without one.
    static int LayerOf(const engine::Component& c);
    /// Offers `action` for this frame's press on `layer`.
    void Offer(int layer, std::function<void()> action);
    /// Offers `action` on `c`'s layer when back is pressed this frame; the common call.
    static void OfferFrom(engine::Component& c, std::function<void()> action);

private:
    void Decide();

    engine::World& world;
    int hook = -1;
    bool offered = false;
    int topLayer = 0;
    std::function<void()> top;
};

}  // namespace menus
