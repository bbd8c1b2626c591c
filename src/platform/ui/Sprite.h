#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/Asset.h"
#include "platform/engine/Result.h"

namespace engine {
class Resources;
}

namespace ui {

/// A picture shipped with the game (PNG or JPEG): its encoded bytes and its size in pixels. The
/// renderer decodes it when it first draws it; headless code only needs the size.
class Sprite : public engine::Asset {
public:
    int Width() const { return width; }
    int Height() const { return height; }
    const std::vector<std::uint8_t>& Bytes() const { return bytes; }

    /// Reads the size from PNG or JPEG bytes; refused, saying why, for anything else or a size of 0.
    /// A refused picture leaves the sprite as it was.
    engine::Result<void> SetEncoded(std::vector<std::uint8_t> data);

    /// Registers the ".png", ".jpg" and ".jpeg" loaders.
    static void RegisterLoaders(engine::Resources& resources);

private:
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> bytes;
};

}  // namespace ui
