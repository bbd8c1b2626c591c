#pragma once
// Numbers in messages, written as scene data would write them.
#include <cstdio>
#include <string>

#include "platform/math/Math.h"

namespace math {

/// "0.5", "-1", "1e+06", "nan": six significant digits, no trailing zeros.
inline std::string NumberText(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(v));
    return text;
}

/// A time in messages: "2.5 s", "3600 s" (six significant digits).
inline std::string SecondsText(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%g s", seconds);
    return text;
}

/// "[0.5, -1, 2]".
inline std::string VectorText(const Vector3& v) {
    return "[" + NumberText(v.x) + ", " + NumberText(v.y) + ", " + NumberText(v.z) + "]";
}

}  // namespace math
