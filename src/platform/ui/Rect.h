#pragma once
#include <algorithm>

#include "platform/math/Math.h"

namespace ui {

/// An axis-aligned rectangle: a corner (x, y) and a size, in pixels or canvas units.
///
/// Two spaces use it. Screen space (widget rectangles, pointer positions) has its origin at the
/// lower-left corner of the screen, x right and y up, so (x, y) is the lower-left corner. GUI space
/// (immediate-mode labels) has its origin at the upper-left corner, y down, so (x, y) is the
/// upper-left corner there. A negative size never comes out of the layout: rectangles are normalised.
struct Rect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;

    float XMax() const { return x + width; }
    float YMax() const { return y + height; }
    math::Vector2 Min() const { return {x, y}; }
    math::Vector2 Max() const { return {x + width, y + height}; }
    math::Vector2 Size() const { return {width, height}; }
    math::Vector2 Center() const { return {x + width * 0.5f, y + height * 0.5f}; }

    /// True when `p` lies inside: the minimum edges belong to the rectangle, the maximum edges do
    /// not, so two rectangles sharing an edge never both contain a point. An empty rectangle (zero
    /// width or height) contains nothing.
    bool Contains(const math::Vector2& p) const {
        return width > 0.0f && height > 0.0f && p.x >= x && p.x < x + width && p.y >= y && p.y < y + height;
    }

    /// The rectangle spanned by two corners given in any order.
    static Rect FromCorners(const math::Vector2& a, const math::Vector2& b) {
        const float x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
        return {x0, y0, std::max(a.x, b.x) - x0, std::max(a.y, b.y) - y0};
    }
    /// The overlap of two rectangles; empty (zero size) when they do not overlap.
    Rect Intersect(const Rect& o) const {
        const float x0 = std::max(x, o.x), y0 = std::max(y, o.y);
        const float x1 = std::min(XMax(), o.XMax()), y1 = std::min(YMax(), o.YMax());
        return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
    }

    friend bool operator==(const Rect& a, const Rect& b) {
        return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
    }
};

}  // namespace ui
