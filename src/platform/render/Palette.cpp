/*
 * Picks fixed colours by layer or faction number; a layer colour is also shaded by a hash of the
 * object's name.
 */
#include "platform/render/Palette.h"

#include <cstdint>

namespace render::palette {

math::Vector4 ForLayer(int layer, std::string_view objectName) {
    math::Vector3 base{0.62f, 0.62f, 0.60f};
    if (layer == 0) base = {0.55f, 0.55f, 0.53f};
    if (layer == 10) base = {0.50f, 0.42f, 0.32f};
    // FNV-1a of the name: a stable shade step in -3..3.
    std::uint32_t h = 2166136261u;
    // The cast matters: where char is signed, bytes from 0x80 up would sign-extend and change the
    // hash between platforms.
    for (char c : objectName) h = (h ^ std::uint8_t(c)) * 16777619u;
    // Steps of 3.5 percent, from 0.895 to 1.105; the brightest base, 0.62, stays below 1 at 0.685.
    const float shade = 1.0f + 0.035f * (float(h % 7u) - 3.0f);
    return {base * shade, 1.0f};
}

math::Vector4 ForFaction(int faction) {
    switch (faction) {
        case 1:
            return {0.20f, 0.42f, 0.88f, 1.0f};
        case 2:
            return {0.84f, 0.18f, 0.14f, 1.0f};
        case 3:
            return {0.92f, 0.64f, 0.10f, 1.0f};
        default:
            return {0.55f, 0.55f, 0.55f, 1.0f};
    }
}

}  // namespace render::palette
