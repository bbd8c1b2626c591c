#pragma once
#include "platform/ui/Graphic.h"

namespace engine {
class Asset;
class TypeRegistry;
}  // namespace engine

namespace ui {

/// A widget that shows a texture as it is (downloaded pictures of the cross-promotion box): the
/// texture stretched over the rectangle and tinted by `color`. Any picture asset serves: a sprite
/// from the content, or a texture made from downloaded bytes. The renderer draws what it can decode
/// and a plain rectangle otherwise.
class RawImage : public Graphic {
public:
    /// The picture, owned by the world's resources (or by whoever made it, for as long as it is
    /// shown); nullptr for none.
    const engine::Asset* texture = nullptr;

    /// Registers "RawImage": texture (a resource path), color, raycastTarget.
    static void Register(engine::TypeRegistry& types);
};

}  // namespace ui
