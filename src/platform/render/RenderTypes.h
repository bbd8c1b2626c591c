#pragma once

namespace engine {
class World;
}

namespace render {

/// Registers the renderer's scene-data components (Camera, ShapeColor, SceneLook, HeldModel) after the types
/// of the modules it draws. A second call adds nothing. Nothing else of the renderer needs registering: a
/// world without a window never needs more (scenes that name a Camera must load headless too).
void RegisterTypes(engine::World& world);

}  // namespace render
