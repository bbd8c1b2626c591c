#pragma once

namespace engine {
class World;
}

namespace ads {

/// Registers the advert module's scene-data component (ConsentButton) after the widget types. A second
/// call adds nothing.
void RegisterTypes(engine::World& world);

}  // namespace ads
