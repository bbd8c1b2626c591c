#pragma once

namespace engine {
class TypeRegistry;
}

namespace render {

/// Registers the renderer's scene-data components: Camera and ShapeColor. A second call adds
/// nothing. Nothing else of the renderer needs registering; a world without a window never needs
/// more than this (scenes that name a Camera must load headless too).
void RegisterRender(engine::TypeRegistry& types);

}  // namespace render
