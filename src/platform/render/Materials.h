#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Reflect.h"

// The surface materials level geometry, props and figures are drawn with. Each is a tiling pattern
// made here from fixed numbers (no picture files) and multiplied by the object's colour, so a
// material gives the grain and the colour the hue.
namespace render {

enum class Material : std::uint8_t { Plain, Concrete, Brick, Wood, Metal, Ground, Sand, Cloth };

inline constexpr int kMaterialCount = 8;

/// "plain", "concrete", "brick", "wood", "metal", "ground", "sand", "cloth".
const char* MaterialName(Material m);
/// The material of a name as above (case ignored), or nothing.
std::optional<Material> MaterialByName(std::string_view name);
/// The known names, comma separated, for messages.
std::string MaterialNames();

/// The material of an object that names none: by the words of its name first ("Floor", "Ground",
/// "Road" ground; "Sand", "Dune" sand; "Sandbag" cloth; "Crate", "Box", "Plank" wood; "Barrel",
/// "Container", "Metal", "Pipe", "Drone", "Tank" metal; "Brick", "House", "Building" brick; "Wall",
/// "Pillar", "Lintel", "Bunker", "Concrete", "Block" concrete), then by its layer (10 ground,
/// 0 concrete), else plain.
Material DefaultMaterial(int layer, std::string_view objectName);

/// Metres one repeat of the pattern covers on a surface.
float MaterialTileMetres(Material m);

/// Edge of the square pattern pictures, pixels.
inline constexpr int kMaterialTextureSize = 64;

/// The pattern of `m` as RGBA bytes, `kMaterialTextureSize` square, top row first; it tiles without
/// a seam. The same material gives the same bytes every run.
std::vector<std::uint8_t> MaterialTexture(Material m);

}  // namespace render

namespace engine {
/// Scene data names a material by its name ("wood"); null leaves it to the default.
template <>
struct FieldCodec<std::optional<render::Material>> {
    static bool Decode(const nlohmann::json& j, std::optional<render::Material>& out, LoadContext& ctx);
};
}  // namespace engine
