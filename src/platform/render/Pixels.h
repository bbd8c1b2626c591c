#pragma once
#include <cstdint>
#include <vector>

#include "platform/math/Math.h"

namespace render {

/// A picture read back from the renderer: `width` x `height` pixels, red, green, blue, alpha bytes,
/// top row first.
struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;

    bool IsEmpty() const { return width <= 0 || height <= 0; }
    /// The colour at (x, y) counted from the top-left corner, 0..1 per channel; transparent black
    /// outside the picture.
    math::Vector4 At(int x, int y) const {
        if (x < 0 || y < 0 || x >= width || y >= height) return {0.0f, 0.0f, 0.0f, 0.0f};
        const std::uint8_t* p = &rgba[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4u];
        return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
    }
    /// The colour at a screen point (x, y) counted from the lower-left corner, as the canvas
    /// places its widgets.
    math::Vector4 AtScreen(int x, int y) const { return At(x, height - 1 - y); }
};

}  // namespace render
